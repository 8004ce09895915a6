// The native entry point: one debug line, then the one application object.
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/sdl/DesktopMain.h"
#include "game/app/AppDelegate.h"

int main(int argc, char** argv) {
    qb::log::write(qb::LogLevel::Debug, "main", "Quibbleton native side starting");
    return qb::runDesktop(
        argc, argv, QB_VERSION, qb::hostCommandLine(),
        [](const qb::CommandLine&) { return std::make_unique<game::AppDelegate>(); });
}
