#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextureCache.h"
#include "game/automation/Driver.h"
#include "game/automation/Script.h"
#include "game/automation/ScriptRunner.h"
#include "game/common/LevelFactory.h"
#include "tests/reliability/Monkey.h"

namespace qb::test {
namespace {

using game::automation::Check;
using game::automation::Driver;
using game::automation::node;
using game::automation::outcomeIs;
using game::automation::sceneIs;

// What the process holds at one point of a round.
struct Held {
    long nodes = 0;
    size_t textures = 0;
    size_t frames = 0;
    bool operator==(const Held&) const = default;
};

std::string describe(const Held& h) {
    return std::to_string(h.nodes) + " nodes, " + std::to_string(h.textures) + " textures, " +
           std::to_string(h.frames) + " sprite frames";
}

class Transitions : public testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = assets::root();
        assets::setRoot(QB_BINARY_DIR "/assets");
        previousSink_ = log::setSink([](LogLevel, std::string_view, std::string_view) {});
    }
    void TearDown() override {
        log::setSink(std::move(previousSink_));
        assets::setRoot(previousRoot_);
    }

    // Every step must hold, or the round is not the one measured.
    void must(const Check& c, const std::string& step) {
        ASSERT_TRUE(c.ok) << step << ": expected " << c.expected << ", got " << c.actual;
    }
    void to(Driver& d, const std::string& screen) {
        must(d.until(sceneIs(screen), 3), "reach " + screen);
    }
    void pause(Driver& d, const std::string& level) {
        to(d, level);
        must(d.tap(node("Button_pause")), "pause " + level);
        must(d.until(outcomeIs(3), 2), "the pause overlay of " + level);
    }

    // Plays level n's solving walkthrough when there is one; true when it ended in success.
    bool solve(Driver& d, int level) {
        std::ifstream in(QB_SOURCE_DIR "/walkthroughs/level" + std::to_string(level) +
                         "_solve.qbs");
        if (!in) {
            return false;
        }
        // The window size is set once, before the game starts.
        std::string text;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("size ", 0) != 0) {
                text += line + "\n";
            }
        }
        std::string error;
        auto script = game::automation::Script::parse(text, "solve.qbs", error, true);
        EXPECT_TRUE(script) << error;
        if (!script) {
            return false;
        }
        to(d, "LevelWorld");
        game::automation::ScriptRunner runner(d, {});
        auto report = runner.run(*script);
        EXPECT_TRUE(report.ok) << report.message;
        return report.ok && d.check(outcomeIs(1)).ok;
    }

    std::string previousRoot_;
    log::Sink previousSink_;
};

// Rounds of menu -> map -> each built level -> its overlay -> retry / continue / menu -> menu.
// From the end of the first round on, what the process holds at the end of a round stays the
// same; the sanitizer build adds that nothing leaks at exit.
TEST_F(Transitions, RoundTripsHoldNothingMore) {
    constexpr int kTransitions = 2000;
    Driver d;
    for (int n = 1; n <= 16; ++n) {
        d.presetString("Level" + std::to_string(n), "1");  // every slot open
    }
    d.presetString("Page", "1");
    d.presetBool("_IS_LOCKed", true);
    must(d.boot(), "boot");
    must(d.until(sceneIs("MainMenu"), 8), "the menu after loading");

    auto scenesSoFar = [&] {
        int n = 0;
        for (const auto& e : d.trace().events()) {
            n += e.type == "scene";
        }
        return n;
    };
    const int atStart = scenesSoFar();
    Held first;
    int rounds = 0;
    while (scenesSoFar() - atStart < kTransitions) {
        must(d.tap(node("Button_play")), "play");
        for (int level : Monkey::builtLevels()) {
            const std::string name = "Level" + std::to_string(level);
            to(d, "LevelWorld");
            // The slot when it is on the page shown, else straight in as the slot would.
            if (d.locate(node("level" + std::to_string(level)))) {
                must(d.tap(node("level" + std::to_string(level))), "slot " + name);
            } else {
                must(d.level(level), name);
            }
            pause(d, name);
            must(d.tap(node("Button_retry")), "retry " + name);
            pause(d, name);
            must(d.tap(node("Button_continue")), "continue " + name);
            pause(d, name);
            must(d.tap(node("Button_menu")), "menu " + name);
            // A level with a solving walkthrough is won once a round, and its "next" taken.
            if (solve(d, level)) {
                must(d.tap(node("Button_next")), "next after " + name);
                if (level == game::kLevelCount) {
                    to(d, "LevelWorld");  // after the last level, "next" is the map
                } else {
                    if (game::levelFactory(level + 1)) {
                        pause(d, "Level" + std::to_string(level + 1));
                    } else {
                        d.wait(1);  // no next level yet: the overlay stays
                        must(d.check(outcomeIs(1)), "the overlay after next of " + name);
                    }
                    must(d.tap(node("Button_menu")), "menu after next");
                }
            }
            if (HasFatalFailure()) {
                return;
            }
        }
        to(d, "LevelWorld");
        must(d.tap(node("Button_back")), "back to the menu");
        to(d, "MainMenu");
        d.wait(1);
        Stage& stage = d.host()->stage();
        const Held now{Node::liveCount(), stage.textures().count(), stage.frames().count()};
        if (rounds++ == 0) {
            first = now;
        } else {
            ASSERT_EQ(describe(now), describe(first)) << "after round " << rounds;
        }
    }
    std::printf(
        "Transitions: %d scene changes in %d rounds over %zu levels, holding %s after "
        "each\n",
        scenesSoFar() - atStart, rounds, Monkey::builtLevels().size(), describe(first).c_str());
}

}  // namespace
}  // namespace qb::test
