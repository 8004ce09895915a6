#pragma once

#include <string>

namespace game {

// The saved settings' keys. Slot keys are made by StorixFileUtils::levelKey.
namespace keys {
inline constexpr const char* kMenuInitialised = "_IS_LOCKED_MAINMENU";  // boolean
inline constexpr const char* kSound = "Sound";
inline constexpr const char* kSlotsInitialised = "_IS_LOCKed";  // boolean
inline constexpr const char* kPage = "Page";
}  // namespace keys

// Text values in the engine's key-value store. Every write is flushed at once, so a setting
// survives the process however it ends.
class StorixFileUtils {
public:
    static void saveStringDataToSD(const std::string& key, const std::string& value);
    // The stored text, or `fallback` when the key holds none.
    static std::string getDataFromSD(const std::string& key, const std::string& fallback);

    // "Level<n>", the key of level slot n.
    static std::string levelKey(int slot);
    // The saved sound setting: on when "Sound" is absent, off when it reads as 0.
    static bool savedSoundOn();
    // The leading decimal number of `text` (after blanks, with an optional sign); 0 when there
    // is none or it does not fit an int, so a damaged value reads as "off" / "locked".
    static int toNumber(const std::string& text);
};

}  // namespace game
