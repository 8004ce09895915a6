#pragma once

#include <string>

namespace game {

// The clicks every screen plays, and the one check of the sound setting before an effect.
class UiSounds {
public:
    // Any effect, when sound is on (the levels' own effects go through here). The paths are
    // strings made once, as the audio takes them: a literal would be copied at every play.
    static void effect(const std::string& path);
    static inline const std::string kButton{"sounds/btn.mp3"};
    static inline const std::string kKeyClick{"sounds/btnclick.ogg"};

    // A button's click, when sound is on.
    static void buttonClick();
    // A button's click whatever the setting (the main menu's): silent only through the volume.
    static void buttonClickUnchecked();
    // The click of a key release, and of the exit dialog's items: never checks the setting.
    static void keyClick();
};

}  // namespace game
