#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "tests/reliability/Monkey.h"

namespace qb::test {
namespace {

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atol(v) : fallback;
}

// QB_MONKEY_EVENTS sets the length of the storm (CI and `make soak` give more), QB_SEED repeats
// a storm.
TEST(Monkey, StormOverEveryScreenAndLevel) {
    const std::string previousRoot = assets::root();
    assets::setRoot(QB_BINARY_DIR "/assets");
    Monkey::Options o;
    o.events = envNumber("QB_MONKEY_EVENTS", 5'000);
    o.seed = static_cast<uint64_t>(envNumber("QB_SEED", std::random_device{}()));
    o.failureDir = QB_BINARY_DIR "/monkey";
    std::printf("Monkey: seed %llu, %ld events\n", static_cast<unsigned long long>(o.seed),
                o.events);
    Monkey::Result r;
    // The game's own debug lines would fill the output; the trace still sees them.
    log::Sink previous = log::setSink([](LogLevel, std::string_view, std::string_view) {});
    r = Monkey(o).run();
    log::setSink(std::move(previous));
    assets::setRoot(previousRoot);
    std::printf(
        "Monkey: %ld events survived in %ld episodes, %.0f simulated seconds, %ld stuck "
        "checks answered\n",
        r.events, r.episodes, r.simulatedSeconds, r.probes);
    for (const auto& [screen, n] : r.screens) {
        std::printf("  %-16s %ld events\n", screen.c_str(), n);
    }
    ASSERT_TRUE(r.ok) << r.failure << "\nreplay: quibbleton --headless --script " << r.script;
    for (int level : Monkey::builtLevels()) {
        EXPECT_GT(r.screens["Level" + std::to_string(level)], 0) << "level " << level;
    }
    EXPECT_GT(r.screens["LevelWorld"], 0);
    EXPECT_GT(r.screens["MainMenu"], 0);
}

}  // namespace
}  // namespace qb::test
