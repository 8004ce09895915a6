#pragma once

#include <optional>

#include "engine/platform/CommandLine.h"

namespace game::automation {

// The host's options and the automation's:
//   --script FILE       play a script (headless unless --demo)
//   --trace FILE        write the run's events as JSON lines
//   --shots DIR         save the scripts' screenshots in DIR (every walkthrough without --script)
//   --size WxH          the window in pixels, over the scripts' own `size`
//   --renderer KIND     null or software
//   --walkthroughs DIR  where --shots and --demo find the walkthroughs (default: walkthroughs)
//   --demo              play the walkthroughs in a window at real speed
//   --record FILE       play in a window and write the input as a script
qb::CommandLine automationCommandLine();

// Handles a command line that asks for automation and returns the exit code: 0 when every
// expectation held, 1 when one failed or the game could not start, 2 for a bad command line or
// a bad script line. Nothing when the command line asks for none of it (or cannot be parsed;
// the host then says why), so the caller runs the game as usual with automationCommandLine().
std::optional<int> runAutomationFromArgs(int argc, const char* const* argv);

}  // namespace game::automation
