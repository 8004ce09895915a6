#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/CommandLine.h"

namespace qb {

// Who the program is; the engine knows no game of its own.
struct ProgramInfo {
    std::string name;   // the command, as messages name it
    std::string title;  // the window's title
    std::string version;
    std::string organisation;  // with saveFolder: the user's folder for the saved settings
    std::string saveFolder;
    std::string assetsVariable;  // the environment variable that may point at the assets
};

using ApplicationFactory = std::function<std::unique_ptr<Application>(const CommandLine&)>;

// The options both hosts understand: the standard ones and
//   --frames N                stop after N frames
//   --screenshot-after N FILE save the picture of frame N as a PNG
CommandLine hostCommandLine();

// The whole of a program's main: parses the command line (the game may add options to `cli`
// first; it sees them in the factory), points the asset root at the program's assets variable or
// the "assets" folder beside the executable, then runs the application in a window or, with
// --headless, on the fixed-step host. Returns the exit code: 0, 1 when the host or the game cannot
// start, 2 for a bad command line.
int runDesktop(int argc, const char* const* argv, const ProgramInfo& program, CommandLine cli,
               const ApplicationFactory& makeApp);

}  // namespace qb
