/*
 * Gives each event kind a fixed text name; with no default case in the switch, compilers can warn
 * when a new kind is left out.
 */
#include "engine/audio/AudioEvent.h"

namespace qb {

const char* AudioEvent::kindName(Kind kind) {
    switch (kind) {
        case Kind::MusicPreload:
            return "musicPreload";
        case Kind::MusicPlay:
            return "musicPlay";
        case Kind::MusicStop:
            return "musicStop";
        case Kind::MusicVolume:
            return "musicVolume";
        case Kind::EffectPreload:
            return "effectPreload";
        case Kind::EffectPlay:
            return "effectPlay";
        case Kind::EffectStop:
            return "effectStop";
        case Kind::EffectStopAll:
            return "effectStopAll";
        case Kind::EffectVolume:
            return "effectVolume";
    }
    // Reached only by a value that is none of the enumerators.
    return "unknown";
}

}  // namespace qb
