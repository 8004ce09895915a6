#pragma once

#include <string>

namespace qb {

// One call made on the audio engine, as the recording backend keeps it.
struct AudioEvent {
    enum class Kind {
        MusicPreload,
        MusicPlay,
        MusicStop,
        MusicVolume,
        EffectPreload,
        EffectPlay,
        EffectStop,
        EffectStopAll,
        EffectVolume,
    };

    Kind kind = Kind::MusicPlay;
    std::string path;  // music and effect calls that name a file
    bool loop = false;
    int handle = 0;  // EffectPlay: the handle given out; EffectStop: the handle asked for
    float pitch = 1;
    float pan = 0;
    float gain = 1;
    float volume = 0;  // MusicVolume, EffectVolume (after clamping to 0..1)

    // A short stable name for traces: "musicPlay", "effectStopAll", ...
    static const char* kindName(Kind kind);
};

}  // namespace qb
