#pragma once

#include "engine/platform/sdl/DesktopMain.h"

namespace game {

// The game's name, window title, save folder and assets variable, for the desktop host. The
// save folder keeps the saved settings of every earlier version.
inline qb::ProgramInfo programInfo() {
    return {.name = "quibbleton",
            .title = "Quibbleton",
            .version = QB_VERSION,
            .organisation = "Quibbleton",
            .saveFolder = "Quibbleton",
            .assetsVariable = "QB_ASSETS"};
}

}  // namespace game
