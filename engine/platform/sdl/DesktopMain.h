#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/CommandLine.h"

namespace qb {

using ApplicationFactory = std::function<std::unique_ptr<Application>(const CommandLine&)>;

// The options both hosts understand: the standard ones and
//   --frames N                stop after N frames
//   --screenshot-after N FILE save the picture of frame N as a PNG
CommandLine hostCommandLine();

// The whole of a program's main: parses the command line (the game may add options to `cli`
// first; it sees them in the factory), points the asset root at QB_ASSETS or the "assets" folder
// beside the executable, then runs the application in a window or, with --headless, on the
// fixed-step host. Returns the exit code: 0, 1 when the host or the game cannot start, 2 for a
// bad command line.
int runDesktop(int argc, const char* const* argv, const std::string& version, CommandLine cli,
               const ApplicationFactory& makeApp);

}  // namespace qb
