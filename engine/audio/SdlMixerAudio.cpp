#include "engine/audio/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/audio/VolumeClamp.h"
#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"

namespace qb {

namespace {

constexpr int kChannels = 32;

void audioLog(const std::string& line) {
    log::write(LogLevel::Warning, "audio", line);
}

int mixVolume(float v) {
    return static_cast<int>(clampVolume(v) * MIX_MAX_VOLUME + 0.5f);
}

// Touches no state of the backend, so the worker and the caller's thread may both run it.
Mix_Chunk* decodeEffect(const std::string& file, std::string& error) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!c) {
        // SDL keeps its error text per thread.
        error = Mix_GetError();
    }
    return c;
}

}  // namespace

struct SdlMixerAudio::Impl {
    // --- the caller's thread only ---
    std::map<std::string, Mix_Music*> music;
    // Paths that failed once: logged then, silently skipped afterwards.
    std::set<std::string> broken;
    std::string currentMusic;
    // Which handle each channel plays now (0: none) and the gain it was started with.
    std::vector<int> channelHandle = std::vector<int>(kChannels, 0);
    std::vector<float> channelGain = std::vector<float>(kChannels, 1);
    int nextHandle = 1;

    // --- shared with the worker, under `mutex` ---
    struct Effect {
        enum class State { Queued, Decoding, Ready, Failed };
        State state = State::Queued;
        std::string file;
        Mix_Chunk* chunk = nullptr;
        std::string error;  // why it failed
        bool reported = false;
    };
    std::mutex mutex;
    std::condition_variable wake;     // to the worker: work queued, or stop
    std::condition_variable decoded;  // from either thread: an effect is done
    // Entries are added by the caller's thread only and never removed before the worker is
    // joined, so a reference to one stays good across an unlock.
    std::map<std::string, Effect> effects;
    std::deque<std::string> queue;
    bool workerBusy = false;
    bool unreported = false;
    bool stopping = false;
    // An SDL thread rather than a std::thread: SDL frees what it keeps per thread (its error
    // text) only for threads of its own.
    SDL_Thread* worker = nullptr;

    void stopWorker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            queue.clear();
        }
        wake.notify_all();
        if (worker) {
            SDL_WaitThread(worker, nullptr);
            worker = nullptr;
        }
    }

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (stopping) {
                return;
            }
            Effect& e = effects.at(queue.front());
            queue.pop_front();
            e.state = Effect::State::Decoding;
            workerBusy = true;
            decode(e, lock);
            workerBusy = false;
            decoded.notify_all();
        }
    }

    // Called with `lock` held on an entry marked Decoding by this thread; holds it again after.
    void decode(Effect& e, std::unique_lock<std::mutex>& lock) {
        std::string file = e.file;
        lock.unlock();
        std::string error;
        Mix_Chunk* c = decodeEffect(file, error);
        lock.lock();
        e.chunk = c;
        e.state = c ? Effect::State::Ready : Effect::State::Failed;
        if (!c) {
            e.error = error.empty() ? "cannot decode it" : error;
            unreported = true;
        }
    }

    // Logs (on the caller's thread, as the log wants) the effects that failed on the worker.
    void reportFailures() {
        std::vector<std::pair<std::string, std::string>> lines;
        {
            std::lock_guard lock(mutex);
            if (!unreported) {
                return;
            }
            unreported = false;
            for (auto& [path, e] : effects) {
                if (e.state == Effect::State::Failed && !e.reported) {
                    e.reported = true;
                    lines.emplace_back(path, e.error);
                }
            }
        }
        for (const auto& [path, error] : lines) {
            broken.insert(path);
            audioLog("cannot load effect " + path + ": " + error);
        }
    }

    // The file behind an asset path, or nothing (logged once) when it leaves the root.
    std::optional<std::string> file(const std::string& path) {
        reportFailures();
        if (broken.count(path)) {
            return std::nullopt;
        }
        auto full = assets::resolve(path);
        if (!full) {
            broken.insert(path);
            audioLog("sound path \"" + path + "\" is outside the asset folder; not played");
        }
        return full;
    }

    Mix_Music* loadMusic(const std::string& path) {
        if (auto it = music.find(path); it != music.end()) {
            return it->second;
        }
        auto full = file(path);
        if (!full) {
            return nullptr;
        }
        Mix_Music* m = Mix_LoadMUS(full->c_str());
        if (!m) {
            broken.insert(path);
            audioLog("cannot load music " + path + ": " + Mix_GetError());
            return nullptr;
        }
        music[path] = m;
        return m;
    }

    void queueEffect(const std::string& path) {
        {
            std::lock_guard lock(mutex);
            if (effects.count(path)) {
                return;
            }
        }
        auto full = file(path);
        if (!full) {
            return;
        }
        {
            std::lock_guard lock(mutex);
            effects[path].file = *full;
            queue.push_back(path);
        }
        if (!worker) {
            worker = SDL_CreateThread(
                [](void* impl) {
                    static_cast<Impl*>(impl)->work();
                    return 0;
                },
                "qb-effects", this);
        }
        if (!worker) {
            // No thread to be had: decoded here and now, as it would be when played.
            effect(path);
            return;
        }
        wake.notify_one();
    }

    Mix_Chunk* effect(const std::string& path) {
        std::unique_lock lock(mutex);
        auto it = effects.find(path);
        if (it == effects.end()) {
            lock.unlock();
            auto full = file(path);
            if (!full) {
                return nullptr;
            }
            lock.lock();
            it = effects.emplace(path, Effect{}).first;
            it->second.state = Effect::State::Decoding;
            it->second.file = *full;
            decode(it->second, lock);
        } else if (it->second.state == Effect::State::Queued) {
            if (auto q = std::find(queue.begin(), queue.end(), path); q != queue.end()) {
                queue.erase(q);
            }
            it->second.state = Effect::State::Decoding;
            decode(it->second, lock);
        } else {
            decoded.wait(lock, [&] { return it->second.state != Effect::State::Decoding; });
        }
        Mix_Chunk* c = it->second.chunk;
        lock.unlock();
        reportFailures();
        return c;
    }

    void waitForPreloads() {
        {
            std::unique_lock lock(mutex);
            decoded.wait(lock, [&] { return queue.empty() && !workerBusy; });
        }
        reportFailures();
    }

    // After the worker has stopped.
    void freeAll() {
        for (auto& [path, e] : effects) {
            if (e.chunk) {
                Mix_FreeChunk(e.chunk);
            }
        }
        effects.clear();
        for (auto& [path, m] : music) {
            Mix_FreeMusic(m);
        }
        music.clear();
    }
};

namespace {
// The sound libraries below SDL report a missing device with lines of their own on stderr; while
// the device opens they go nowhere unless debug lines were asked for, and the one line that says
// the game stays silent is ours.
class QuietStderr {
public:
    QuietStderr() {
#if defined(__unix__)
        if (log::stderrLevel() == LogLevel::Debug) {
            return;
        }
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) {
            dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            close(null);
        }
#endif
    }
    ~QuietStderr() {
#if defined(__unix__)
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};
}  // namespace

namespace {

// SDL picks its sample converters the first time it is asked to convert, and that first time is
// not guarded against two threads: the effects' worker and a play on this thread (an effect
// wanted before the worker reached it) may both be first, and one of them then fails ("No
// conversion from source format to float available"). One small conversion here, before the
// worker starts, makes the choice on this thread.
void chooseConvertersNow() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0) {
        return;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, 22050, format, static_cast<Uint8>(channels),
                          rate) <= 0) {
        return;
    }
    constexpr int kBytes = 256;
    std::vector<Uint8> samples(static_cast<size_t>(kBytes) * std::max(cvt.len_mult, 1), 0);
    cvt.len = kBytes;
    cvt.buf = samples.data();
    SDL_ConvertAudio(&cvt);
}

}  // namespace

SdlMixerAudio::SdlMixerAudio() : impl_(std::make_unique<Impl>()) {
    std::optional<QuietStderr> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        audioLog(std::string("no audio device (") + SDL_GetError() + "); the game stays silent");
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        quiet.reset();
        audioLog(std::string("cannot open the audio device (") + Mix_GetError() +
                 "); the game stays silent");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    chooseConvertersNow();
    open_ = true;
}

SdlMixerAudio::~SdlMixerAudio() {
    impl_->stopWorker();
    if (!open_) {
        return;
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    impl_->freeAll();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerAudio::preloadMusic(const std::string& path) {
    if (open_) {
        impl_->loadMusic(path);
    }
}

void SdlMixerAudio::playMusic(const std::string& path, bool loop) {
    impl_->currentMusic.clear();
    if (!open_) {
        // Silent, but the game still sees its music as playing.
        impl_->currentMusic = path;
        return;
    }
    Mix_HaltMusic();
    Mix_Music* m = impl_->loadMusic(path);
    if (!m) {
        return;
    }
    if (Mix_PlayMusic(m, loop ? -1 : 0) != 0) {
        audioLog("cannot play music " + path + ": " + Mix_GetError());
        return;
    }
    Mix_VolumeMusic(mixVolume(musicVolume_));
    impl_->currentMusic = path;
}

void SdlMixerAudio::stopMusic() {
    impl_->currentMusic.clear();
    if (open_) {
        Mix_HaltMusic();
    }
}

bool SdlMixerAudio::isMusicPlaying() const {
    if (impl_->currentMusic.empty()) {
        return false;
    }
    return !open_ || Mix_PlayingMusic() != 0;
}

std::string SdlMixerAudio::currentMusic() const {
    return isMusicPlaying() ? impl_->currentMusic : std::string();
}

void SdlMixerAudio::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    if (open_) {
        Mix_VolumeMusic(mixVolume(musicVolume_));
    }
}

void SdlMixerAudio::preloadEffect(const std::string& path) {
    if (open_) {
        impl_->queueEffect(path);
    }
}

void SdlMixerAudio::waitForPreloads() {
    impl_->waitForPreloads();
}

int SdlMixerAudio::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan,
                              float gain) {
    // SDL_mixer has no rate change; effects play at their own pitch on the desktop.
    if (!open_) {
        return 0;
    }
    Mix_Chunk* c = impl_->effect(path);
    if (!c) {
        return 0;
    }
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) {
        return 0;  // every channel busy: the effect is dropped, as mixers do
    }
    gain = clampVolume(gain);
    Mix_Volume(channel, mixVolume(effectsVolume_ * gain));
    float p = std::clamp(std::isnan(pan) ? 0.0f : pan, -1.0f, 1.0f);
    // A centred effect needs no panning call: SDL_mixer resets a channel's effects when its chunk
    // ends, and the call allocates the channel's panning state (a panned one, each time).
    if (p != 0) {
        auto left = static_cast<Uint8>(255 * (p > 0 ? 1 - p : 1));
        auto right = static_cast<Uint8>(255 * (p < 0 ? 1 + p : 1));
        Mix_SetPanning(channel, left, right);
    }
    int handle = impl_->nextHandle++;
    impl_->channelHandle[channel] = handle;
    impl_->channelGain[channel] = gain;
    return handle;
}

void SdlMixerAudio::stopEffect(int handle) {
    if (!open_ || handle <= 0) {
        return;
    }
    auto& handles = impl_->channelHandle;
    auto it = std::find(handles.begin(), handles.end(), handle);
    if (it == handles.end()) {
        return;
    }
    int channel = static_cast<int>(it - handles.begin());
    // The channel may have finished and moved on to another effect since.
    if (Mix_Playing(channel)) {
        Mix_HaltChannel(channel);
    }
    *it = 0;
}

void SdlMixerAudio::stopAllEffects() {
    if (open_) {
        Mix_HaltChannel(-1);
    }
    std::fill(impl_->channelHandle.begin(), impl_->channelHandle.end(), 0);
}

void SdlMixerAudio::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    if (!open_) {
        return;
    }
    for (int ch = 0; ch < kChannels; ++ch) {
        Mix_Volume(ch, mixVolume(effectsVolume_ * impl_->channelGain[ch]));
    }
}

}  // namespace qb
