#pragma once

namespace game {

// The clicks every screen plays, and the one check of the sound setting before an effect.
class UiSounds {
public:
    // Any effect, when sound is on (the levels' own effects go through here).
    static void effect(const char* path);
    static constexpr const char* kButton = "sounds/btn.mp3";
    static constexpr const char* kKeyClick = "sounds/btnclick.ogg";

    // A button's click, when sound is on.
    static void buttonClick();
    // A button's click whatever the setting (the main menu's): silent only through the volume.
    static void buttonClickUnchecked();
    // The click of a key release, and of the exit dialog's items: never checks the setting.
    static void keyClick();
};

}  // namespace game
