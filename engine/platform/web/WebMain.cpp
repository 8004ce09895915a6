/*
 * Starts a program in the browser and sends log lines to its console. runWeb sets the asset root
 * before the application is made, then starts the host on that application; if either step fails,
 * the page's hook is called and 1 is returned. Both objects are statics, so they outlive the
 * return from runWeb.
 */
#include "engine/platform/web/WebMain.h"

#include <emscripten.h>

#include <string>

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/platform/web/WebHost.h"

namespace qb {

namespace {

EM_JS(void, qb_console, (int level, const char* text), {
    var line = UTF8ToString(text);
    if (level >= 3) {
        console.error(line);
    } else if (level == 2) {
        console.warn(line);
    } else {
        console.log(line);
    }
});

EM_JS(void, qb_page_failed, (), {
    if (Module.qbFailed)
        Module.qbFailed();
});

}  // namespace

void logToConsole(bool verbose) {
    log::setSink([verbose](LogLevel level, std::string_view tag, std::string_view line) {
        if (level == LogLevel::Debug && !verbose) {
            return;
        }
        // A string_view need not end in a zero byte, which UTF8ToString looks for, so the line is
        // built in a string first.
        std::string text(tag);
        text += ": ";
        text.append(line);
        qb_console(static_cast<int>(level), text.c_str());
    });
}

int runWeb(const ProgramInfo& program, const ApplicationFactory& makeApp) {
    assets::setRoot("/assets");
    CommandLine cli = hostCommandLine();
    // Both live as long as the page: the browser calls the host's frames after main returns.
    static std::unique_ptr<Application> app;
    static std::unique_ptr<WebHost> host;
    app = makeApp(cli);
    if (!app) {
        log::error("the game could not be made");
        qb_page_failed();
        return 1;
    }
    WebHostOptions options;
    options.title = program.title;
    host = std::make_unique<WebHost>(std::move(options));
    if (!host->start(*app)) {
        qb_page_failed();
        return 1;
    }
    return 0;
}

}  // namespace qb
