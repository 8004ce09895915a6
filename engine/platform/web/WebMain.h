#pragma once

#include "engine/platform/sdl/DesktopMain.h"

namespace qb {

// Sends the log to the browser's console, by level (debug lines only when `verbose`).
void logToConsole(bool verbose);

// The whole of a program's main in the browser: the log to the console, the asset root at the
// page's packaged "/assets", then the application on the browser host. Returns at once with the
// frame loop handed to the browser, or 1 when the host or the game cannot start (the page is
// told). The application and the host live as long as the page.
int runWeb(const ProgramInfo& program, const ApplicationFactory& makeApp);

}  // namespace qb
