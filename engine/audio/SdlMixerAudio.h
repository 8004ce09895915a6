#pragma once

#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace qb {

// The desktop audio engine over SDL2_mixer. Music is streamed from its file (never decoded
// whole); effects are decoded once into memory and kept. When the audio device cannot be opened
// (no sound card, no driver) it logs one line and stays silent; volumes and the music state are
// still tracked so the game behaves the same.
class SdlMixerAudio : public Audio {
public:
    SdlMixerAudio();
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    // Whether a device is open (false: silent).
    bool isOpen() const { return open_; }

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

private:
    struct Impl;

    bool open_ = false;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qb
