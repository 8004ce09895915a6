#include "engine/audio/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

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

}  // namespace

struct SdlMixerAudio::Impl {
    std::map<std::string, Mix_Music*> music;
    std::map<std::string, Mix_Chunk*> chunks;
    // Paths that failed once: logged then, silently skipped afterwards.
    std::set<std::string> broken;
    std::string currentMusic;
    bool musicOnce = false;
    // Which handle each channel plays now (0: none) and the gain it was started with.
    std::vector<int> channelHandle = std::vector<int>(kChannels, 0);
    std::vector<float> channelGain = std::vector<float>(kChannels, 1);
    int nextHandle = 1;

    // The file behind an asset path, or nothing (logged once) when it leaves the root.
    std::optional<std::string> file(const std::string& path) {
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

    void failed(const std::string& path, const char* what) {
        broken.insert(path);
        audioLog("cannot load " + std::string(what) + " " + path + ": " + Mix_GetError());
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
            failed(path, "music");
            return nullptr;
        }
        music[path] = m;
        return m;
    }

    Mix_Chunk* loadChunk(const std::string& path) {
        if (auto it = chunks.find(path); it != chunks.end()) {
            return it->second;
        }
        auto full = file(path);
        if (!full) {
            return nullptr;
        }
        SDL_RWops* rw = SDL_RWFromFile(full->c_str(), "rb");
        Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!c) {
            failed(path, "effect");
            return nullptr;
        }
        chunks[path] = c;
        return c;
    }
};

SdlMixerAudio::SdlMixerAudio() : impl_(std::make_unique<Impl>()) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audioLog(std::string("no audio device (") + SDL_GetError() + "); the game stays silent");
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        audioLog(std::string("cannot open the audio device (") + Mix_GetError() +
                 "); the game stays silent");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

SdlMixerAudio::~SdlMixerAudio() {
    if (!open_) {
        return;
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, c] : impl_->chunks) {
        Mix_FreeChunk(c);
    }
    for (auto& [path, m] : impl_->music) {
        Mix_FreeMusic(m);
    }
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
        impl_->loadChunk(path);
    }
}

int SdlMixerAudio::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan,
                              float gain) {
    // SDL_mixer has no rate change; effects play at their own pitch on the desktop.
    if (!open_) {
        return 0;
    }
    Mix_Chunk* c = impl_->loadChunk(path);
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
    auto left = static_cast<Uint8>(255 * (p > 0 ? 1 - p : 1));
    auto right = static_cast<Uint8>(255 * (p < 0 ? 1 + p : 1));
    Mix_SetPanning(channel, left, right);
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
