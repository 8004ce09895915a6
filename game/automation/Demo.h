#pragma once

#include <string>
#include <vector>

#include "game/automation/Driver.h"
#include "game/automation/Script.h"
#include "game/automation/ScriptRunner.h"

namespace game::automation {

// Plays the scripts one after another in a window at real speed, with a marker where each
// finger touches. Closing the window stops the demo. Returns the exit code.
int playDemo(const std::vector<Script>& scripts, const DriverOptions& driver,
             const ScriptRunner::Options& run);

// Boots the game in a window, plays it with the mouse (the finger) and Escape (the back key),
// and when the window is closed or the game ends saves the session as a script at `path`.
int recordSession(const DriverOptions& driver, const std::string& path);

}  // namespace game::automation
