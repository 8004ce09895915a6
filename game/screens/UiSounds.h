#pragma once

namespace game {

// The clicks every screen plays.
class UiSounds {
public:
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
