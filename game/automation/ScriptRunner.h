#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Geometry.h"
#include "game/automation/Driver.h"
#include "game/automation/Script.h"

namespace game::automation {

// Plays a parsed script on a driver, line by line, and stops at the first line that does not
// hold.
class ScriptRunner {
public:
    struct Options {
        // Where `shot` lines save their pictures; empty: shots are skipped (the null renderer
        // has nothing to show).
        std::string shotsDir;
        // Overrides the script's own `size` (one script shot at several window shapes); a
        // script whose size is marked "only" is skipped at any other.
        std::optional<qb::Size> size;
        // How many trace events a failure report shows.
        size_t tailEvents = 8;
    };

    struct Report {
        bool ok = true;
        // On failure: "file:line: expected ..., got ..." and the last trace events below it.
        std::string message;
        int shots = 0;
        // Not played: the script's outcome depends on the window's shape ("size WxH only")
        // and another size was asked for. `message` says so.
        bool skipped = false;
    };

    ScriptRunner(Driver& driver, Options options);

    Report run(const Script& script);
    // Called before each line runs (the demo shows where the script is).
    void setLineListener(std::function<void(const Command&)> l) { lineListener_ = std::move(l); }

private:
    Check step(const Command& c, Report& report);

    Driver& driver_;
    Options options_;
    std::function<void(const Command&)> lineListener_;
};

}  // namespace game::automation
