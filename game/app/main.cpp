// The native entry point: one debug line, then the one application object.
#include <algorithm>
#include <memory>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/sdl/DesktopMain.h"
#include "game/app/AppDelegate.h"
#include "game/app/ProgramInfo.h"
#include "game/automation/CommandLine.h"

int main(int argc, char** argv) {
    // Debug lines reach the console only when asked for; the trace and scripts see them all.
    bool verbose = std::find_if(argv + 1, argv + argc, [](const char* a) {
                       return std::string_view(a) == "--verbose";
                   }) != argv + argc;
    qb::log::setStderrLevel(verbose ? qb::LogLevel::Debug : qb::LogLevel::Info);
    qb::log::write(qb::LogLevel::Debug, "main", "Quibbleton native side starting");
    // Scripts, shots, the demo and recording drive the game themselves.
    if (auto code = game::automation::runAutomationFromArgs(argc, argv)) {
        return *code;
    }
    return qb::runDesktop(
        argc, argv, game::programInfo(), game::automation::automationCommandLine(),
        [](const qb::CommandLine&) { return std::make_unique<game::AppDelegate>(); });
}
