// The browser's walkthrough player (the page's ?script=NAME): plays one of the walkthroughs
// shipped with the site at real speed on the automation's driver, as --demo does in a window,
// and tells the page how it ended. Only names of shipped walkthroughs are taken: the page's
// query never reaches a path.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/PreviewWindow.h"
#include "engine/platform/web/WebMain.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Stage.h"
#include "game/automation/Driver.h"
#include "game/automation/Script.h"
#include "game/automation/ScriptRunner.h"

namespace {

using game::automation::Driver;

EM_JS(void, qb_page_script_done, (const char* name, int ok, const char* message, int frames), {
    var detail =
        {name : UTF8ToString(name), ok : ok != 0, message : UTF8ToString(message), frames : frames};
    console.log("walkthrough " + detail.name + ": " + (detail.ok ? "passed" : "failed") + " (" +
                frames + " frames)" + (detail.message ? "\n" + detail.message : ""));
    window.dispatchEvent(new CustomEvent("scriptdone", {detail : detail}));
});

bool shippedName(const std::string& name) {
    if (name.empty() || name.size() > 64) {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// A ring where a finger is (filled while it is down), so the viewer sees the touches.
void drawMarker(qb::Image& image, qb::Vec2 at, bool down) {
    const int r = down ? 16 : 11;
    for (int y = -r - 2; y <= r + 2; ++y) {
        for (int x = -r - 2; x <= r + 2; ++x) {
            float d = std::hypot(static_cast<float>(x), static_cast<float>(y));
            if (d > r + 2 || (d < r - 3 && !down)) {
                continue;
            }
            int px = static_cast<int>(at.x) + x, py = static_cast<int>(at.y) + y;
            qb::Color4 c = image.at(px, py);
            qb::Color4 ink = d <= r ? qb::Color4{230, 60, 60, 255} : qb::Color4{40, 20, 20, 255};
            float a = d < r - 3 ? 0.35f : 1.0f;
            auto mix = [a](uint8_t from, uint8_t to) {
                return static_cast<uint8_t>(from + (to - from) * a);
            };
            image.set(px, py, {mix(c.r, ink.r), mix(c.g, ink.g), mix(c.b, ink.b), 255});
        }
    }
}

void finish(const std::string& name, bool ok, const std::string& message, uint64_t frames) {
    qb_page_script_done(name.c_str(), ok ? 1 : 0, message.c_str(), static_cast<int>(frames));
}

}  // namespace

int main(int argc, char** argv) {
    qb::logToConsole(false);
    std::string name = argc > 1 ? argv[1] : "";
    if (!shippedName(name)) {
        finish(name, false, "no walkthrough of that name ships with the site", 0);
        return 1;
    }
    std::string error;
    auto script = game::automation::Script::load("/walkthroughs/" + name + ".qbs", error);
    if (!script) {
        finish(name, false, error.empty() ? "no such walkthrough" : error, 0);
        return 1;
    }
    qb::assets::setRoot("/assets");

    game::automation::DriverOptions options;
    options.softwareRenderer = true;
    for (const auto& c : script->commands()) {
        if (c.kind == game::automation::Command::Kind::Size) {
            options.framePixels = c.size;
            break;
        }
    }
    // Lives with the page, so that the last frame stays in sight after the end.
    static qb::PreviewWindow window;
    if (!window.open(name, options.framePixels)) {
        finish(name, false, "the canvas could not be opened", 0);
        return 1;
    }
    Driver driver(options);
    double next = 0;
    bool shown = false;
    driver.setTickListener([&] {
        if (driver.host()) {
            qb::Stage& stage = driver.host()->stage();
            qb::Image image = stage.renderer().readPixels();
            float scale = stage.contentScale();
            for (const auto& mark : driver.fingerMarks()) {
                qb::Vec2 px{mark.at.x * scale,
                            static_cast<float>(image.height()) - mark.at.y * scale};
                drawMarker(image, px, mark.down);
            }
            window.show(image);
            if (!shown) {
                shown = true;
                EM_ASM({
                    if (Module.qbFirstFrame)
                        Module.qbFirstFrame();
                });
            }
        }
        // Real speed, and the browser gets the frame shown even when drawing falls behind.
        double now = emscripten_get_now();
        next = next == 0 || now > next + 250 ? now + 1000.0 / 60 : next + 1000.0 / 60;
        emscripten_sleep(static_cast<unsigned>(std::max(0.0, next - now)));
    });
    game::automation::ScriptRunner runner(driver, {});
    game::automation::ScriptRunner::Report report = runner.run(*script);
    finish(name, report.ok && !report.skipped, report.message, driver.frame());
    return report.ok ? 0 : 1;
}
