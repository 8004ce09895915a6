// The native entry point: one debug line, then the one application object.
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/sdl/DesktopMain.h"
#include "game/app/AppDelegate.h"
#include "game/app/ProgramInfo.h"
#include "game/automation/CommandLine.h"

int main(int argc, char** argv) {
    qb::log::write(qb::LogLevel::Debug, "main", "Quibbleton native side starting");
    // Scripts, shots, the demo and recording drive the game themselves.
    if (auto code = game::automation::runAutomationFromArgs(argc, argv)) {
        return *code;
    }
    return qb::runDesktop(
        argc, argv, game::programInfo(), game::automation::automationCommandLine(),
        [](const qb::CommandLine&) { return std::make_unique<game::AppDelegate>(); });
}
