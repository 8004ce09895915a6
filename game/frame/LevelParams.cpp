/*
 * Holds the constant table of per-level settings and looks a row up by level number. A row names
 * just the fields that differ from the struct's defaults, so changing a default also changes the
 * rows that leave it out.
 */
#include "game/frame/LevelParams.h"

namespace game {

namespace {
using Fit = LevelParams::BackgroundFit;

// Rows must stand in level order, because the lookup goes by position and does not read .number.
// Designated initialisers also have to follow the order in which LevelParams declares its fields.
constexpr LevelParams kLevels[kLevelCount] = {
    {.number = 1,
     .music = "sounds/bg1.mp3",
     .uiLayerZ = 4,
     .hudRootZ = 10,
     .backgroundFit = Fit::Uniform,
     .pauseIgnoresPanel = true,
     .hidePanelAfterClose = true},
    {.number = 2,
     .music = "sounds/bg2.mp3",
     .musicLoops = false,
     .layout = "level/2/level2_1.ExportJson",
     .levelRootZ = 0,
     .backgroundFit = Fit::Uniform,
     .closeButtonTag = 0,
     .pauseIgnoresPanel = true,
     .hidePanelAfterClose = true},
    {.number = 3, .music = "sounds/bg3.mp3", .layout = "level/3/level3_1.ExportJson"},
    {.number = 4, .music = "sounds/bg4.mp3", .layout = "level4_1.ExportJson", .closeButtonTag = 0},
    {.number = 5, .layout = "level/5/NewUi_1.ExportJson"},
    {.number = 6, .music = "sounds/bg6.mp3", .layout = "level/6/level6_1.ExportJson"},
    {.number = 7, .music = "sounds/bg3.mp3", .layout = "level/7/level7_1.ExportJson"},
    {.number = 8,
     .music = "sounds/bg8.mp3",
     .musicLoops = false,
     .layout = "level/8/level8_1.ExportJson"},
    {.number = 9, .layout = "level/9/level9_1.ExportJson", .closeButtonTag = 0},
    {.number = 10, .music = "sounds/bg10.mp3", .layout = "level/10/level10_1.ExportJson"},
    {.number = 11, .layout = "level/11/level11_1.ExportJson"},
    {.number = 12,
     .music = "sounds/bg12.mp3",
     .layout = "level/12/level12_1.ExportJson",
     .multiTouch = true},
    {.number = 13, .layout = "level/13/level13_1.ExportJson"},
    {.number = 14, .music = "sounds/bg14.mp3", .layout = "level/14/level14_1.ExportJson"},
    {.number = 15, .music = "sounds/bg15.mp3", .layout = "level/15/level15_1.ExportJson"},
    {.number = 16, .layout = "level/16/level16_1.ExportJson"},
};
}  // namespace

// Level 1 is index 0, so n is tested before 1 is taken off; 0 and kLevelCount + 1 both give null.
// The table is static, so a returned pointer stays valid for the whole run.
const LevelParams* levelParams(int n) {
    return n >= 1 && n <= kLevelCount ? &kLevels[n - 1] : nullptr;
}

}  // namespace game
