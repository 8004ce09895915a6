#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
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
class RecordingAudio : public Audio {
public:
    using Listener = std::function<void(const AudioEvent&)>;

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
    const std::vector<AudioEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    // Every event is also handed to the listener as it happens.
    void setListener(Listener listener) { listener_ = std::move(listener); }

    bool musicLooping() const { return musicLoop_; }
    bool isEffectPlaying(int handle) const { return effects_.count(handle) != 0; }
    int playingEffectCount() const { return static_cast<int>(effects_.size()); }
    const std::set<std::string>& preloadedMusic() const { return preloadedMusic_; }
    const std::set<std::string>& preloadedEffects() const { return preloadedEffects_; }
    // How many times `kind` was recorded (for `path` when one is given).
    int count(AudioEvent::Kind kind, const std::string& path = {}) const;

    void setMusicDuration(const std::string& path, double seconds);
    void setEffectDuration(const std::string& path, double seconds);
    void advance(double seconds);

private:
    struct PlayingEffect {
        std::string path;
        double left = -1;  // seconds; negative: until stopped
    };

    void record(AudioEvent e);

    std::vector<AudioEvent> events_;
    Listener listener_;
    std::string music_;
    bool musicLoop_ = false;
    double musicLeft_ = -1;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    int nextHandle_ = 1;
    std::map<int, PlayingEffect> effects_;
    std::map<std::string, double> musicDurations_;
    std::map<std::string, double> effectDurations_;
    std::set<std::string> preloadedMusic_;
    std::set<std::string> preloadedEffects_;
};

}  // namespace qb
