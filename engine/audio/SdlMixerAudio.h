#pragma once

#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace qb {

// The desktop audio engine over SDL2_mixer. Music is streamed from its file (never decoded
// whole); effects are decoded once into memory and kept. When the audio device cannot be opened
// (no sound card, no driver) it logs one line and stays silent; volumes and the music state are
// still tracked so the game behaves the same.
//
// Preloaded effects are decoded by a worker thread of the backend's own, in the order given, so
// the loading screen keeps drawing while they decode; everything else, and every call, stays on
// the caller's thread. An effect played before the worker has reached it is decoded at once on
// the caller's thread (it is needed now, not after the rest of the queue); one the worker is
// decoding at that moment is waited for, as that decode is already under way. Lines about files
// that fail on the worker are logged by the next call that loads a sound (or waitForPreloads).
class SdlMixerAudio : public Audio {
public:
    SdlMixerAudio();
    // Drops the effects not yet decoded and waits for the one being decoded.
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

    // Returns once every effect preloaded so far is decoded or has failed (and been logged).
    // The game never needs it; tests and benchmarks that look at the result do.
    void waitForPreloads();

private:
    struct Impl;

    bool open_ = false;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qb
