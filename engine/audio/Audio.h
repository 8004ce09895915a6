#pragma once

#include <string>

namespace qb {

// The audio engine as the game uses it: one music track at a time, streamed, and short effects
// that may overlap. Paths are asset paths (resolved inside the asset root). Volumes are 0..1 and
// apply to everything of their kind, playing or not; they start at 1.
//
// Failures never reach the caller: a missing or damaged file, or no audio device at all, logs one
// line and the call plays nothing.
class Audio {
public:
    virtual ~Audio() = default;

    // --- music ---
    virtual void preloadMusic(const std::string& path) = 0;
    // Replaces whatever music is playing.
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    // False once music played without looping has come to its end.
    virtual bool isMusicPlaying() const = 0;
    // The path last given to playMusic while it still plays; empty otherwise.
    virtual std::string currentMusic() const = 0;
    virtual float musicVolume() const = 0;
    virtual void setMusicVolume(float volume) = 0;

    // --- effects ---
    virtual void preloadEffect(const std::string& path) = 0;
    // Returns a handle (> 0) for stopEffect, or 0 when nothing was started. pitch is a playback
    // rate factor, pan -1 (left) .. 1 (right), gain 0..1 on top of the effect volume.
    virtual int playEffect(const std::string& path, bool loop = false, float pitch = 1,
                           float pan = 0, float gain = 1) = 0;
    // Unknown or finished handles are ignored.
    virtual void stopEffect(int handle) = 0;
    virtual void stopAllEffects() = 0;
    virtual float effectsVolume() const = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

}  // namespace qb
