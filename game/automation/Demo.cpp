/*
 * Plays or records the game in a preview window at real speed. In a demo, each driver tick calls
 * back to copy the rendered frame, draw the finger marks, show it and wait out the step; closing
 * the window is carried out of the running script as an exception. Recording turns the loop
 * around: window events are queued and fed to the driver one per tick, and the recorder's script
 * is saved at the end. Both force the software renderer, because the picture is read back from it.
 */
#include "game/automation/Demo.h"

#include <cmath>
#include <cstdio>
#include <deque>

#include "engine/platform/sdl/PreviewWindow.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Stage.h"
#include "game/automation/Recorder.h"

namespace game::automation {

namespace {

// Thrown from the tick listener to leave a script in the middle of a run. It carries no data, as
// only the fact that the window closed matters.
struct WindowClosed {};

// A ring with a soft middle, so the spot under it stays readable.
void drawMarker(qb::Image& image, qb::Vec2 at, bool down) {
    // A pressed finger is drawn larger than one just lifted. For a lifted one, with r = 11, the
    // soft middle reaches to 8 pixels, the red ring to 11 and the dark rim to 13, which is why the
    // loops go 2 beyond r.
    const int r = down ? 16 : 11;
    const int cx = static_cast<int>(at.x), cy = static_cast<int>(at.y);
    for (int y = -r - 2; y <= r + 2; ++y) {
        for (int x = -r - 2; x <= r + 2; ++x) {
            float d = std::hypot(static_cast<float>(x), static_cast<float>(y));
            qb::Color4 c = image.at(cx + x, cy + y);
            auto mix = [&](qb::Color4 ink, float alpha) {
                auto blend = [&](uint8_t a, uint8_t b) {
                    // At alpha 0.45 an underlying 100 mixed with 255 gives 169: 45% of the way,
                    // with the fraction dropped.
                    return static_cast<uint8_t>(a + (b - a) * alpha);
                };
                c = {blend(c.r, ink.r), blend(c.g, ink.g), blend(c.b, ink.b), 255};
            };
            if (d <= r - 3) {
                mix({255, 255, 255, 255}, 0.45f);
            } else if (d <= r) {
                mix({230, 60, 60, 255}, 1.0f);
            } else if (d <= r + 2) {
                mix({40, 20, 20, 255}, 0.8f);
            } else {
                // The corners of the square lie outside the rim and keep their pixels.
                continue;
            }
            image.set(cx + x, cy + y, c);
        }
    }
}

// What the driver's window shows now, with the fingers on it.
void present(qb::PreviewWindow& window, Driver& driver) {
    // The driver ticks, and calls its listener, even when no host runs, and then there is no
    // picture to show.
    if (!driver.host()) {
        return;
    }
    qb::Stage& stage = driver.host()->stage();
    qb::Image image = stage.renderer().readPixels();
    float scale = stage.contentScale();
    for (const auto& mark : driver.fingerMarks()) {
        // Marks are in stage units with y upwards, while image rows run downwards. At scale 2 in
        // an image 640 high, a mark at y = 100 lands on row 440.
        qb::Vec2 px{mark.at.x * scale, static_cast<float>(image.height()) - mark.at.y * scale};
        drawMarker(image, px, mark.down);
    }
    window.show(image);
    for (const auto& e : window.poll()) {
        if (e.kind == qb::PreviewWindow::Event::Kind::Quit) {
            throw WindowClosed{};
        }
    }
    window.pace(Driver::kStep);
}

}  // namespace

// The window is opened once and outlives every Driver, so the listener's references stay valid and
// the picture doesn't flicker between scripts.
int playDemo(const std::vector<Script>& scripts, const DriverOptions& driverOptions,
             const ScriptRunner::Options& run) {
    qb::PreviewWindow window;
    qb::Size px = run.size ? *run.size : driverOptions.framePixels;
    if (!window.open("Quibbleton demo", px)) {
        return 1;
    }
    int failed = 0;
    for (const Script& script : scripts) {
        DriverOptions options = driverOptions;
        options.softwareRenderer = true;
        Driver driver(std::move(options));
        // The listener runs at the end of each tick, so the window also paces the script: the next
        // tick waits until this frame has been shown.
        driver.setTickListener([&] { present(window, driver); });
        ScriptRunner runner(driver, run);
        try {
            ScriptRunner::Report report = runner.run(script);
            if (!report.ok) {
                std::fprintf(stderr, "%s", report.message.c_str());
                ++failed;
            }
        } catch (const WindowClosed&) {
            // The script that was cut short counts neither way. The exit code depends only on the
            // scripts that finished before it.
            return failed ? 1 : 0;
        }
    }
    return failed ? 1 : 0;
}

int recordSession(const DriverOptions& driverOptions, const std::string& path) {
    DriverOptions options = driverOptions;
    options.softwareRenderer = true;
    Driver driver(std::move(options));
    qb::PreviewWindow window;
    if (!window.open("Quibbleton (recording)", driver.framePixels())) {
        return 1;
    }
    // The game must boot before the loop, which uses the host's stage for coordinates and
    // pictures.
    if (Check c = driver.boot(); !c.ok) {
        std::fprintf(stderr, "quibbleton: expected %s, got %s\n", c.expected.c_str(),
                     c.actual.c_str());
        return 1;
    }
    Recorder recorder(driver, "boot");
    // Holds events that arrive faster than one per tick, in their order. A move replaces only a
    // move directly before it, so press, move, release is never reordered or merged.
    std::deque<qb::PreviewWindow::Event> queue;
    bool closed = false;
    while (!closed && !driver.ended()) {
        for (const auto& e : window.poll()) {
            // Only the newest of a run of moves matters.
            if (e.kind == qb::PreviewWindow::Event::Kind::Move && !queue.empty() &&
                queue.back().kind == qb::PreviewWindow::Event::Kind::Move) {
                queue.back() = e;
            } else {
                queue.push_back(e);
            }
        }
        // One event a tick, so that every tick of the session is one line of the script.
        if (queue.empty()) {
            driver.frames(1);
        } else {
            qb::PreviewWindow::Event e = queue.front();
            queue.pop_front();
            qb::Size win = driver.host()->stage().winSize();
            // Window positions are fractions from the top left, and the stage measures from the
            // bottom. In a stage 320 high, a y of 0.25 becomes 240.
            Target at = point(e.at.x * win.width, (1 - e.at.y) * win.height);
            using K = qb::PreviewWindow::Event::Kind;
            switch (e.kind) {
                case K::Quit:
                    // A quit waits its turn in the queue, so input made before it is still played.
                    // The continue belongs to the outer loop and goes straight to its test,
                    // without another tick or picture.
                    closed = true;
                    continue;
                case K::Press:
                    driver.down(0, at);
                    break;
                case K::Move:
                    driver.move(0, at);
                    break;
                case K::Release:
                    driver.up(0, at);
                    break;
                case K::Key:
                    driver.key(e.key);
                    break;
            }
        }
        // Each branch above except quit has run exactly one tick, so one picture is shown and one
        // step waited per tick.
        qb::Image image = driver.host()->stage().renderer().readPixels();
        window.show(image);
        window.pace(Driver::kStep);
    }
    std::string error;
    // Reached both when the window was closed and when the game ended by itself, so either way the
    // session is kept.
    if (!recorder.save(path, error)) {
        std::fprintf(stderr, "quibbleton: %s\n", error.c_str());
        return 1;
    }
    std::printf("recorded %llu frames to %s\n", static_cast<unsigned long long>(driver.frame()),
                path.c_str());
    return 0;
}

}  // namespace game::automation
