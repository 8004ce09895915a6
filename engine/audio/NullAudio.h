#pragma once

#include "engine/audio/Audio.h"

namespace qb {

// Silence that still answers like an audio engine (volumes kept, music state tracked), for hosts
// that want no sound and keep no record.
class NullAudio : public Audio {
public:
    void preloadMusic(const std::string&) override {}
    void playMusic(const std::string& path, bool) override { music_ = path; }
    void stopMusic() override { music_.clear(); }
    bool isMusicPlaying() const override { return !music_.empty(); }
    std::string currentMusic() const override { return music_; }
    float musicVolume() const override { return musicVolume_; }
    void setMusicVolume(float volume) override;

    void preloadEffect(const std::string&) override {}
    int playEffect(const std::string&, bool = false, float = 1, float = 0, float = 1) override {
        return 0;
    }
    void stopEffect(int) override {}
    void stopAllEffects() override {}
    float effectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;

private:
    std::string music_;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
};

}  // namespace qb
