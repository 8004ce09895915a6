/*
 * Keeps the state the screens share in one instance, made on first use. The constructor gets its
 * values from reset(), so a later reset() brings back the same starting state, hints included.
 */
#include "game/common/Global.h"

namespace game {

namespace {
// The spaces before line breaks and at the end belong to the texts.
constexpr const char* kHints[16] = {
    "Reduce the number of \npeople to cross the \nbridge.",
    "Open.",
    "Close Shot.",
    "First:remove warning\n sign,second:shake\n the phone.",
    "Prevent flower \nwithered.",
    "Stop him snoring.",
    "Eliminate two balls.",
    "Put out the fire with \nwater.",
    "Holder for shore bow.",
    "Avoid contact with\n zombies by stele.",
    "Let the car stop,wait \nfor the bomb blast \nand then start the car. ",
    "Make girl beautiful to \nattract all eyes",
    "Prevent the car moveing forward.",
    "Find the real sword.",
    "Gather together 4 \npeople",
    "Rescue him by stone",
};
}  // namespace

Global::Global() {
    reset();
}

Global* Global::getGlobalInstance() {
    static Global* instance = new Global();  // lives as long as the process
    return instance;
}

void Global::reset() {
    currentLevel = 1;
    exitDialogOpen = false;
    soundOn = true;
    for (int i = 0; i < kSlots; ++i) {
        // The table has 16 texts for 24 slots, so indices 16 to 23 become empty strings.
        hintTexts[i] = i < 16 ? kHints[i] : "";
    }
}

// n = 1 reads index 0 and n = 24 index 23; the static string gives other values something lasting
// to refer to.
const std::string& Global::hintText(int n) const {
    static const std::string empty;
    return n >= 1 && n <= kSlots ? hintTexts[n - 1] : empty;
}

}  // namespace game
