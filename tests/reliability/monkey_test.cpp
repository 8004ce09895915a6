#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "tests/reliability/Monkey.h"
#include "tests/support/LevelFixture.h"
#include "tests/support/ScratchFolder.h"

namespace qb::test {
namespace {

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atol(v) : fallback;
}

// Below this many events a storm is a smoke test, too short for its shares to mean much.
constexpr long kSharedStorm = 100'000;
// What every level must get of a long storm.
constexpr double kLevelShare = 0.04;

// Runs a storm of `events` and reports it; fails on the first fault, or when a level went
// unvisited (or, in a long storm, got less than its share).
void storm(Monkey::Options o) {
    const std::string previousRoot = assets::root();
    assets::setRoot(QB_BINARY_DIR "/assets");
    o.seed = static_cast<uint64_t>(envNumber("QB_SEED", std::random_device{}()));
    o.failureDir = QB_BINARY_DIR "/monkey";
    std::printf("Monkey: seed %llu, %ld events, %s renderer, %s\n",
                static_cast<unsigned long long>(o.seed), o.events,
                o.softwareRenderer ? "software" : "null",
                o.storeDir.empty() ? "a fresh store each episode" : "one store kept throughout");
    // The game's own debug lines would fill the output; the trace still sees them.
    log::Sink previous = log::setSink([](LogLevel, std::string_view, std::string_view) {});
    Monkey::Result r = Monkey(o).run();
    log::setSink(std::move(previous));
    assets::setRoot(previousRoot);
    std::printf(
        "Monkey: %ld events survived in %ld episodes, %.0f simulated seconds, %ld stuck "
        "checks answered\n",
        r.events, r.episodes, r.simulatedSeconds, r.probes);
    const double total = r.events > 0 ? static_cast<double>(r.events) : 1;
    // The levels in their order, then the other screens.
    std::map<std::string, long> others = r.screens;
    auto line = [&](const std::string& screen, long n) {
        std::printf("  %-16s %8ld events %5.1f %%\n", screen.c_str(), n, 100.0 * n / total);
    };
    for (int level : Monkey::builtLevels()) {
        line(Monkey::levelScreen(level), r.screens[Monkey::levelScreen(level)]);
        others.erase(Monkey::levelScreen(level));
    }
    for (const auto& [screen, n] : others) {
        line(screen, n);
    }
    std::fflush(stdout);
    const std::string replay = "quibbleton --headless" +
                               std::string(o.softwareRenderer ? " --renderer software" : "") +
                               " --script " + r.script;
    ASSERT_TRUE(r.ok) << r.failure << "\nreplay: " << replay;
    for (int level : Monkey::builtLevels()) {
        const long got = r.screens[Monkey::levelScreen(level)];
        EXPECT_GT(got, 0) << "level " << level;
        if (r.events >= kSharedStorm) {
            EXPECT_GE(got, kLevelShare * total)
                << "level " << level << " got " << got << " of " << r.events << " events";
        }
    }
    EXPECT_GT(r.screens["LevelWorld"], 0);
    EXPECT_GT(r.screens["MainMenu"], 0);
}

// QB_MONKEY_EVENTS sets the length of the storm (CI and `make soak` give more), QB_SEED repeats
// a storm.
TEST(Monkey, StormOverEveryScreenAndLevel) {
    Monkey::Options o;
    o.events = envNumber("QB_MONKEY_EVENTS", 5'000);
    storm(o);
}

// The same storm on what a player's machine has: every frame drawn, in turn at each of the window
// shapes the levels are made for, and one store on disk that each launch finds as the last one
// left it. Drawing costs by the pixel, so the windows are half size; and at some 60 times the
// null renderer's cost an event, the storm is a fiftieth of the length (but long enough for a
// boot to reach the menu).
TEST(Monkey, StormDrawingAndKeepingOneStore) {
    Monkey::Options o;
    o.events = std::max(envNumber("QB_MONKEY_EVENTS", 5'000) / 50, 600L);
    o.softwareRenderer = true;
    o.storeDir = scratchFolder("monkey-store").string();
    for (const auto& shape : game::test::kWindowShapes) {
        o.windows.push_back(shape.pixels * 0.5f);
    }
    storm(o);
    std::error_code ec;
    std::filesystem::remove_all(o.storeDir, ec);
}

}  // namespace
}  // namespace qb::test
