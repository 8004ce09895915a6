/*
 * Plays a parsed script by turning its commands into calls on a driver. run() first looks for a
 * size line that rules the script out, then hands the commands in order to step(), which picks the
 * driver call and returns its Check. The first failed Check ends the run, and the newest trace
 * events go into the report. The driver is held by reference, so it must outlive the runner, and
 * run() does not reset it.
 */
#include "game/automation/ScriptRunner.h"

#include <filesystem>
#include <string>

namespace game::automation {

ScriptRunner::ScriptRunner(Driver& driver, Options options)
    : driver_(driver), options_(std::move(options)) {}

ScriptRunner::Report ScriptRunner::run(const Script& script) {
    Report report;
    for (const Command& c : script.commands()) {
        // This pass comes before any command is played, so a skipped script leaves the driver
        // untouched wherever its size line stands. With an override of 800x600, an "only" line for
        // 1024x768 skips the script, while one for 800x600 lets it run.
        if (c.kind == Command::Kind::Size && c.flag && options_.size && *options_.size != c.size) {
            auto px = [](qb::Size s) {
                return std::to_string(static_cast<int>(s.width)) + "x" +
                       std::to_string(static_cast<int>(s.height));
            };
            // ok stays true here, so a caller has to read skipped to tell this from a script that
            // passed.
            report.skipped = true;
            report.message = script.file() + ": skipped at " + px(*options_.size) +
                             " (its outcome depends on the window's shape; written for " +
                             px(c.size) + ")\n";
            return report;
        }
    }
    for (const Command& c : script.commands()) {
        if (lineListener_) {
            lineListener_(c);
        }
        Check result = step(c, report);
        if (!result.ok) {
            report.ok = false;
            report.message = script.file() + ":" + std::to_string(c.line) + ": " + c.text +
                             ": expected " + result.expected + ", got " + result.actual +
                             "\nlast events:\n" + driver_.trace().tail(options_.tailEvents);
            return report;
        }
    }
    return report;
}

Check ScriptRunner::step(const Command& c, Report& report) {
    using K = Command::Kind;
    using N = Driver::InputNote::Kind;
    Driver& d = driver_;
    switch (c.kind) {
        case K::Size:
            d.setFramePixels(options_.size ? *options_.size : c.size);
            return Check::pass();
        case K::Store:
            d.presetString(c.key, c.value);
            return Check::pass();
        case K::StoreBool:
            d.presetBool(c.key, c.flag);
            return Check::pass();
        case K::Boot:
            // A script may have no size line, so the override is also applied here, ahead of the
            // boot.
            if (options_.size) {
                d.setFramePixels(*options_.size);
            }
            return d.boot();
        case K::Level:
            // On a game that has already started, the level command leaves the frame size as it
            // is.
            if (options_.size && !d.started()) {
                d.setFramePixels(*options_.size);
            }
            return d.level(c.count);
        case K::Restart:
            return d.restart();
        case K::Wait:
            d.wait(c.seconds);
            return Check::pass();
        case K::Frames:
            d.frames(c.count);
            return Check::pass();
        case K::Until:
            return d.until(c.expect, c.seconds);
        case K::Tap:
            return d.tap(c.at);
        case K::Down:
            return d.touch(N::Down, c.fingers);
        case K::Move:
            return d.touch(N::Move, c.fingers);
        case K::Up:
            return d.touch(N::Up, c.fingers);
        case K::Drag:
            return d.drag(c.at, c.to, c.seconds);
        case K::Swipe:
            return d.swipe(c.at, c.by, c.seconds);
        case K::Hold:
            return d.hold(c.at, c.seconds);
        case K::TwoFinger:
            return d.twoFinger(c.at, c.to, c.by, c.seconds);
        case K::Key:
            d.key(c.keyCode);
            return Check::pass();
        case K::Accel:
            d.accel(c.accel[0], c.accel[1], c.accel[2], c.seconds);
            return Check::pass();
        case K::Expect:
            return d.expect(c.expect);
        case K::Shot: {
            // Passing here lets a script with shot lines run on without pictures, and report.shots
            // stays 0.
            if (options_.shotsDir.empty()) {
                return Check::pass();
            }
            Check saved = d.shot((std::filesystem::path(options_.shotsDir) / c.value).string());
            report.shots += saved.ok ? 1 : 0;
            return saved;
        }
    }
    // Reached only by a kind with no case above; failing stops the run at that line instead of
    // passing over it.
    return Check::fail("a known command", c.text);
}

}  // namespace game::automation
