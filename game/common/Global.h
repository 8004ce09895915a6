#pragma once

#include <array>
#include <string>

namespace game {

// The one game-wide state the screens share while the game runs. Nothing here is saved: the
// sound flag comes from the saved settings through the main menu, and which levels are open
// lives only in the saved settings.
class Global {
public:
    static constexpr int kSlots = 24;

    static Global* getGlobalInstance();

    int getCurrentLevel() const { return currentLevel; }
    void setCurrentLevel(int level) { currentLevel = level; }
    void currentLevelPlusOne() { ++currentLevel; }
    // The hint of level slot n (1-based); empty outside 1..24.
    const std::string& hintText(int n) const;

    int currentLevel = 1;
    bool exitDialogOpen = false;
    bool soundOn = true;
    std::array<std::string, kSlots> hintTexts;

    // Back to the state of a fresh process (tests and headless runs that boot the game again).
    void reset();

private:
    Global();
};

}  // namespace game
