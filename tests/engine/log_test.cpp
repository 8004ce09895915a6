#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

namespace qb {
namespace {

// A normal run keeps the console to what a player may need; debug lines show only when asked
// for, and sinks (the trace, scripts' "expect log") get every line whatever the console shows.
TEST(Log, TheConsoleShowsLinesFromItsLeastLevelAndSinksGetThemAll) {
    struct Case {
        const char* what;
        LogLevel least;
        LogLevel level;
        bool onConsole;
    } cases[] = {
        {"a debug line in a normal run", LogLevel::Info, LogLevel::Debug, false},
        {"an info line in a normal run", LogLevel::Info, LogLevel::Info, true},
        {"an error in a normal run", LogLevel::Info, LogLevel::Error, true},
        {"a debug line with --verbose", LogLevel::Debug, LogLevel::Debug, true},
    };
    LogLevel before = log::stderrLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log::setStderrLevel(c.least);
        testing::internal::CaptureStderr();
        log::write(c.level, "game", "TouchBegan");
        std::string console = testing::internal::GetCapturedStderr();
        EXPECT_EQ(console.find("TouchBegan") != std::string::npos, c.onConsole) << console;

        LogCapture sink;
        log::write(c.level, "game", "TouchEnded");
        EXPECT_TRUE(sink.contains("TouchEnded"));
    }
    log::setStderrLevel(before);
}

}  // namespace
}  // namespace qb
