#pragma once

#include <deque>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace qb {

// The browser has no threads, so SDL_mixer decodes a preloaded effect the moment it is asked
// to, and a screen that preloads every sound as it is made would hold back its first frame by
// all of them. This audio keeps the preloads of effects and hands them to the real audio one
// at a time, between frames (idle()); an effect played before its turn is decoded when played,
// as the mixer does for one never preloaded. Everything else goes straight through.
class IdleAudio : public Audio {
public:
    explicit IdleAudio(std::unique_ptr<Audio> inner) : inner_(std::move(inner)) {}

    // Decodes the oldest waiting effect, if any; true when one was decoded.
    bool idle();
    size_t waiting() const { return waiting_.size(); }

    void preloadMusic(const std::string& path) override { inner_->preloadMusic(path); }
    void playMusic(const std::string& path, bool loop) override { inner_->playMusic(path, loop); }
    void stopMusic() override { inner_->stopMusic(); }
    bool isMusicPlaying() const override { return inner_->isMusicPlaying(); }
    std::string currentMusic() const override { return inner_->currentMusic(); }
    float musicVolume() const override { return inner_->musicVolume(); }
    void setMusicVolume(float volume) override { inner_->setMusicVolume(volume); }

    void preloadEffect(const std::string& path) override;
    int playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0,
                   float gain = 1) override;
    void stopEffect(int handle) override { inner_->stopEffect(handle); }
    void stopAllEffects() override { inner_->stopAllEffects(); }
    float effectsVolume() const override { return inner_->effectsVolume(); }
    void setEffectsVolume(float volume) override { inner_->setEffectsVolume(volume); }

private:
    std::unique_ptr<Audio> inner_;
    std::deque<std::string> waiting_;
};

}  // namespace qb
