/*
 * Stores both volumes through clampVolume, so the getters return the clamped value.
 */
#include "engine/audio/NullAudio.h"

#include "engine/audio/VolumeClamp.h"

namespace qb {

void NullAudio::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
}

void NullAudio::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
}

}  // namespace qb
