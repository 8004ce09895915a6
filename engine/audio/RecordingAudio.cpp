/*
 * Turns calls that start, stop or adjust sound into a change of simulated state and a kept event,
 * which a listener, if set, gets at once. File names are stored once and referred to by index;
 * events with their paths filled in are built only for the listener and for events(). A duration
 * must be set before the play call it is meant for, since the time left is fixed there and
 * advance() only counts it down.
 */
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
    // Entries hold offsets, not pointers, so they survive a reallocation of fileBytes_. After
    // "a.ogg" as the first file, "bc.ogg" gets offset 5 and size 6.
    files_.push_back({fileBytes_.size(), path.size()});
    fileBytes_.insert(fileBytes_.end(), path.begin(), path.end());
    return static_cast<int>(files_.size() - 1);
}

// The view points into fileBytes_, so it holds only until a new file name makes that buffer grow.
std::string_view RecordingAudio::path(int file) const {
    if (file == kNoFile) {
        return {};
    }
    const File& f = files_[static_cast<size_t>(file)];
    return {fileBytes_.data() + f.at, f.size};
}

AudioEvent RecordingAudio::event(const Kept& k) const {
    AudioEvent e = k.event;
    e.path = path(k.file);
    return e;
}

void RecordingAudio::record(const AudioEvent& e, int file) {
    kept_.push_back({e, file});
    if (listener_) {
        listener_(event(kept_.back()));
    }
}

void RecordingAudio::record(AudioEvent::Kind kind, int file) {
    AudioEvent e;
    e.kind = kind;
    record(e, file);
}

const std::vector<AudioEvent>& RecordingAudio::events() const {
    // read_ mirrors the front of kept_, so only newer events are built: with 3 read and 5 kept, i
    // takes 3 and 4.
    for (size_t i = read_.size(); i < kept_.size(); ++i) {
        read_.push_back(event(kept_[i]));
    }
    return read_;
}

void RecordingAudio::clearEvents() {
    // Both lists go together: a leftover read_ would make events() return old entries and skip as
    // many new ones.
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
    record(AudioEvent::Kind::MusicPreload, fileOf(path));
}

void RecordingAudio::playMusic(const std::string& path, bool loop) {
    music_ = path;
    musicLoop_ = loop;
    auto d = musicDurations_.find(path);
    // -1 means no end of its own, for looping music or a path without a duration.
    musicLeft_ = (!loop && d != musicDurations_.end()) ? d->second : -1;
    AudioEvent e;
    e.kind = AudioEvent::Kind::MusicPlay;
    e.loop = loop;
    record(e, fileOf(path));
}

void RecordingAudio::stopMusic() {
    // Looked up before music_ is cleared, so that the event can name what was stopped.
    int file = music_.empty() ? kNoFile : fileOf(music_);
    music_.clear();
    musicLoop_ = false;
    musicLeft_ = -1;
    record(AudioEvent::Kind::MusicStop, file);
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
    record(e);
}

void RecordingAudio::preloadEffect(const std::string& path) {
    preloadedEffects_.insert(path);
    record(AudioEvent::Kind::EffectPreload, fileOf(path));
}

int RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                               float gain) {
    // Handles count up, so one kept after its effect ended does not match a later effect.
    int handle = nextHandle_++;
    int file = fileOf(path);
    auto d = effectDurations_.find(path);
    effects_.push_back({handle, file, (!loop && d != effectDurations_.end()) ? d->second : -1});
    AudioEvent e;
    e.kind = AudioEvent::Kind::EffectPlay;
    e.loop = loop;
    e.handle = handle;
    e.pitch = pitch;
    e.pan = pan;
    e.gain = gain;
    record(e, file);
    return handle;
}

void RecordingAudio::stopEffect(int handle) {
    // An unknown handle is still recorded, with an empty path.
    int file = kNoFile;
    if (auto it = playing(handle); it != effects_.end()) {
        file = it->file;
        effects_.erase(it);
    }
    AudioEvent e;
    e.kind = AudioEvent::Kind::EffectStop;
    e.handle = handle;
    record(e, file);
}

void RecordingAudio::stopAllEffects() {
    effects_.clear();
    record(AudioEvent::Kind::EffectStopAll);
}

void RecordingAudio::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    AudioEvent e;
    e.kind = AudioEvent::Kind::EffectVolume;
    e.volume = effectsVolume_;
    record(e);
}

int RecordingAudio::count(AudioEvent::Kind kind, std::string_view path) const {
    return static_cast<int>(std::count_if(kept_.begin(), kept_.end(), [&](const Kept& e) {
        return e.event.kind == kind && (path.empty() || this->path(e.file) == path);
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
        // With 1.5 seconds left, advance(1) leaves 0.5 and a second one ends the music.
        if (musicLeft_ <= 0) {
            music_.clear();
            musicLeft_ = -1;
        }
    }
    for (auto it = effects_.begin(); it != effects_.end();) {
        if (it->left >= 0) {
            it->left -= seconds;
            if (it->left <= 0) {
                // erase returns the following effect, so stepping on as well would pass over it.
                it = effects_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

}  // namespace qb
