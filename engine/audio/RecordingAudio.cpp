#include "engine/audio/RecordingAudio.h"

#include <algorithm>

#include "engine/audio/VolumeClamp.h"

namespace qb {

void RecordingAudio::record(AudioEvent e) {
    events_.push_back(e);
    if (listener_) {
        listener_(events_.back());
    }
}

void RecordingAudio::preloadMusic(const std::string& path) {
    preloadedMusic_.insert(path);
    AudioEvent e;
    e.kind = AudioEvent::Kind::MusicPreload;
    e.path = path;
    record(std::move(e));
}

void RecordingAudio::playMusic(const std::string& path, bool loop) {
    music_ = path;
    musicLoop_ = loop;
    auto d = musicDurations_.find(path);
    musicLeft_ = (!loop && d != musicDurations_.end()) ? d->second : -1;
    AudioEvent e;
    e.kind = AudioEvent::Kind::MusicPlay;
    e.path = path;
    e.loop = loop;
    record(std::move(e));
}

void RecordingAudio::stopMusic() {
    AudioEvent e;
    e.kind = AudioEvent::Kind::MusicStop;
    e.path = music_;
    music_.clear();
    musicLoop_ = false;
    musicLeft_ = -1;
    record(std::move(e));
}

bool RecordingAudio::isMusicPlaying() const {
    return !music_.empty();
}

std::string RecordingAudio::currentMusic() const {
    return music_;
}

void RecordingAudio::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    AudioEvent e;
    e.kind = AudioEvent::Kind::MusicVolume;
    e.volume = musicVolume_;
    record(std::move(e));
}

void RecordingAudio::preloadEffect(const std::string& path) {
    preloadedEffects_.insert(path);
    AudioEvent e;
    e.kind = AudioEvent::Kind::EffectPreload;
    e.path = path;
    record(std::move(e));
}

int RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                               float gain) {
    int handle = nextHandle_++;
    auto d = effectDurations_.find(path);
    effects_[handle] = {path, (!loop && d != effectDurations_.end()) ? d->second : -1};
    AudioEvent e;
    e.kind = AudioEvent::Kind::EffectPlay;
    e.path = path;
    e.loop = loop;
    e.handle = handle;
    e.pitch = pitch;
    e.pan = pan;
    e.gain = gain;
    record(std::move(e));
    return handle;
}

void RecordingAudio::stopEffect(int handle) {
    AudioEvent e;
    e.kind = AudioEvent::Kind::EffectStop;
    e.handle = handle;
    if (auto it = effects_.find(handle); it != effects_.end()) {
        e.path = it->second.path;
        effects_.erase(it);
    }
    record(std::move(e));
}

void RecordingAudio::stopAllEffects() {
    effects_.clear();
    AudioEvent e;
    e.kind = AudioEvent::Kind::EffectStopAll;
    record(std::move(e));
}

void RecordingAudio::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    AudioEvent e;
    e.kind = AudioEvent::Kind::EffectVolume;
    e.volume = effectsVolume_;
    record(std::move(e));
}

int RecordingAudio::count(AudioEvent::Kind kind, const std::string& path) const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const AudioEvent& e) {
        return e.kind == kind && (path.empty() || e.path == path);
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
        if (it->second.left >= 0) {
            it->second.left -= seconds;
            if (it->second.left <= 0) {
                it = effects_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

}  // namespace qb
