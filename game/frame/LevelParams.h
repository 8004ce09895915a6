#pragma once

#include "game/common/LevelFactory.h"

namespace game {

// How one level's frame departs from the common one. Every level's row lives in one table
// (LevelParams.cpp), so the shell has one code path for all sixteen.
struct LevelParams {
    enum class BackgroundFit {
        StretchWidth,  // narrower than the window: stretched horizontally only
        Uniform,       // narrower than the window: scaled on both axes
    };

    int number = 0;
    const char* music = nullptr;  // none: whatever is playing keeps playing
    bool musicLoops = true;
    const char* layout = nullptr;  // none: the level is built from sprites
    int uiLayerZ = 2;
    int levelRootZ = 1;
    int hudRootZ = 2;
    BackgroundFit backgroundFit = BackgroundFit::StretchWidth;
    int closeButtonTag = 5;
    bool pauseIgnoresPanel = false;  // the pause button works while the hint box is open
    bool hidePanelAfterClose = false;
    bool multiTouch = false;  // a multi-touch listener instead of the single-touch one
};

// The row of level n (1..16); null outside.
const LevelParams* levelParams(int n);

}  // namespace game
