#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioEvent.h"

namespace qb {

// Plays nothing and keeps every call, for tests and the game's trace.
//
// Music played once has no length of its own here: it counts as playing until it is stopped or
// replaced, unless a duration was given for its path with setMusicDuration; then advance() (the
// headless host calls it every frame) lets it end after that many seconds. Effects likewise count
// as playing until stopped (or, with setEffectDuration and not looping, until their time is up).
//
// Events are kept in room reserved when the recorder is made, each naming its file by its place
// in a table of the files seen (never emptied), so that playing an effect allocates nothing
// while there is room (the bench counts every allocation of a frame); events() reads them back
// when asked.
class RecordingAudio : public Audio {
public:
    using Listener = std::function<void(const AudioEvent&)>;

    // Room kept from the start: events, distinct files (and their names' bytes), effects playing
    // at once.
    static constexpr size_t kRoomEvents = 1024;
    static constexpr size_t kRoomFiles = 64;
    static constexpr size_t kRoomFileBytes = 4096;
    static constexpr size_t kRoomEffects = 64;

    RecordingAudio();

    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    bool isMusicPlaying() const override;
    std::string currentMusic() const override;
    float musicVolume() const override { return musicVolume_; }
    void setMusicVolume(float volume) override;

    void preloadEffect(const std::string& path) override;
    int playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0,
                   float gain = 1) override;
    void stopEffect(int handle) override;
    void stopAllEffects() override;
    float effectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;

    // --- for tests and the trace ---
    // Every event so far, read back now: a list got earlier is not brought up to date by later
    // calls until events() is asked again.
    const std::vector<AudioEvent>& events() const;
    void clearEvents();
    // Every event is also handed to the listener as it happens.
    void setListener(Listener listener) { listener_ = std::move(listener); }

    bool musicLooping() const { return musicLoop_; }
    bool isEffectPlaying(int handle) const { return playing(handle) != effects_.end(); }
    int playingEffectCount() const { return static_cast<int>(effects_.size()); }
    const std::set<std::string>& preloadedMusic() const { return preloadedMusic_; }
    const std::set<std::string>& preloadedEffects() const { return preloadedEffects_; }
    // How many times `kind` was recorded (for `path` when one is given).
    int count(AudioEvent::Kind kind, std::string_view path = {}) const;

    void setMusicDuration(const std::string& path, double seconds);
    void setEffectDuration(const std::string& path, double seconds);
    void advance(double seconds);

private:
    static constexpr int kNoFile = -1;

    // An event as kept: its path left empty, its file by its place in files_.
    struct Kept {
        AudioEvent event;
        int file = kNoFile;
    };
    struct File {
        size_t at;
        size_t size;
    };
    struct PlayingEffect {
        int handle;
        int file;
        double left = -1;  // seconds; negative: until stopped
    };

    // `e` with its path left empty: the file is given by its place in files_.
    void record(const AudioEvent& e, int file = kNoFile);
    void record(AudioEvent::Kind kind, int file = kNoFile);
    // The file's place in files_, added when first seen.
    int fileOf(std::string_view path);
    std::string_view path(int file) const;
    AudioEvent event(const Kept& e) const;
    std::vector<PlayingEffect>::const_iterator playing(int handle) const;

    std::vector<Kept> kept_;
    std::vector<File> files_;
    std::vector<char> fileBytes_;
    // The events read back so far, in order.
    mutable std::vector<AudioEvent> read_;
    Listener listener_;
    std::string music_;
    bool musicLoop_ = false;
    double musicLeft_ = -1;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    int nextHandle_ = 1;
    std::vector<PlayingEffect> effects_;  // in the order they were played, so by handle
    std::map<std::string, double> musicDurations_;
    std::map<std::string, double> effectDurations_;
    std::set<std::string> preloadedMusic_;
    std::set<std::string> preloadedEffects_;
};

}  // namespace qb
