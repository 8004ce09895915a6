#include "engine/audio/RecordingAudio.h"

#include <algorithm>

#include "engine/audio/VolumeClamp.h"

namespace qb {

RecordingAudio::RecordingAudio() {
    kept_.reserve(kRoomEvents);
    files_.reserve(kRoomFiles);
    fileBytes_.reserve(kRoomFileBytes);
    effects_.reserve(kRoomEffects);
}

int RecordingAudio::fileOf(std::string_view path) {
    for (size_t i = 0; i < files_.size(); ++i) {
        if (this->path(static_cast<int>(i)) == path) {
            return static_cast<int>(i);
        }
    }
    files_.push_back({fileBytes_.size(), path.size()});
    fileBytes_.insert(fileBytes_.end(), path.begin(), path.end());
    return static_cast<int>(files_.size() - 1);
}

std::string_view RecordingAudio::path(int file) const {
    if (file == kNoFile) {
        return {};
    }
    const File& f = files_[static_cast<size_t>(file)];
    return {fileBytes_.data() + f.at, f.size};
}

AudioEvent RecordingAudio::event(const Kept& k) const {
    AudioEvent e;
    e.kind = k.kind;
    e.path = std::string(path(k.file));
    e.loop = k.loop;
    e.handle = k.handle;
    e.pitch = k.pitch;
    e.pan = k.pan;
    e.gain = k.gain;
    e.volume = k.volume;
    return e;
}

void RecordingAudio::record(const Kept& e) {
    kept_.push_back(e);
    if (listener_) {
        listener_(event(e));
    }
}

const std::vector<AudioEvent>& RecordingAudio::events() const {
    for (size_t i = read_.size(); i < kept_.size(); ++i) {
        read_.push_back(event(kept_[i]));
    }
    return read_;
}

void RecordingAudio::clearEvents() {
    kept_.clear();
    read_.clear();
}

std::vector<RecordingAudio::PlayingEffect>::const_iterator RecordingAudio::playing(
    int handle) const {
    return std::find_if(effects_.begin(), effects_.end(),
                        [&](const PlayingEffect& p) { return p.handle == handle; });
}

void RecordingAudio::preloadMusic(const std::string& path) {
    preloadedMusic_.insert(path);
    record({.kind = AudioEvent::Kind::MusicPreload, .file = fileOf(path)});
}

void RecordingAudio::playMusic(const std::string& path, bool loop) {
    music_ = path;
    musicLoop_ = loop;
    auto d = musicDurations_.find(path);
    musicLeft_ = (!loop && d != musicDurations_.end()) ? d->second : -1;
    record({.kind = AudioEvent::Kind::MusicPlay, .file = fileOf(path), .loop = loop});
}

void RecordingAudio::stopMusic() {
    Kept e{.kind = AudioEvent::Kind::MusicStop, .file = music_.empty() ? kNoFile : fileOf(music_)};
    music_.clear();
    musicLoop_ = false;
    musicLeft_ = -1;
    record(e);
}

bool RecordingAudio::isMusicPlaying() const {
    return !music_.empty();
}

std::string RecordingAudio::currentMusic() const {
    return music_;
}

void RecordingAudio::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    record({.kind = AudioEvent::Kind::MusicVolume, .volume = musicVolume_});
}

void RecordingAudio::preloadEffect(const std::string& path) {
    preloadedEffects_.insert(path);
    record({.kind = AudioEvent::Kind::EffectPreload, .file = fileOf(path)});
}

int RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                               float gain) {
    int handle = nextHandle_++;
    int file = fileOf(path);
    auto d = effectDurations_.find(path);
    effects_.push_back({handle, file, (!loop && d != effectDurations_.end()) ? d->second : -1});
    record({.kind = AudioEvent::Kind::EffectPlay,
            .file = file,
            .loop = loop,
            .handle = handle,
            .pitch = pitch,
            .pan = pan,
            .gain = gain});
    return handle;
}

void RecordingAudio::stopEffect(int handle) {
    Kept e{.kind = AudioEvent::Kind::EffectStop, .handle = handle};
    if (auto it = playing(handle); it != effects_.end()) {
        e.file = it->file;
        effects_.erase(it);
    }
    record(e);
}

void RecordingAudio::stopAllEffects() {
    effects_.clear();
    record({.kind = AudioEvent::Kind::EffectStopAll});
}

void RecordingAudio::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    record({.kind = AudioEvent::Kind::EffectVolume, .volume = effectsVolume_});
}

int RecordingAudio::count(AudioEvent::Kind kind, std::string_view path) const {
    return static_cast<int>(std::count_if(kept_.begin(), kept_.end(), [&](const Kept& e) {
        return e.kind == kind && (path.empty() || this->path(e.file) == path);
    }));
}

void RecordingAudio::setMusicDuration(const std::string& path, double seconds) {
    musicDurations_[path] = seconds;
}

void RecordingAudio::setEffectDuration(const std::string& path, double seconds) {
    effectDurations_[path] = seconds;
}

void RecordingAudio::advance(double seconds) {
    // Music and effects that run out end quietly: no event, as a real device reports none.
    if (musicLeft_ >= 0) {
        musicLeft_ -= seconds;
        if (musicLeft_ <= 0) {
            music_.clear();
            musicLeft_ = -1;
        }
    }
    for (auto it = effects_.begin(); it != effects_.end();) {
        if (it->left >= 0) {
            it->left -= seconds;
            if (it->left <= 0) {
                it = effects_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

}  // namespace qb
