#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/automation/Driver.h"
#include "game/automation/Script.h"
#include "game/automation/ScriptRunner.h"
#include "tests/support/BuiltAssets.h"

namespace qb::test {

// The whole game on the automation driver, with the real built assets and a fresh data folder
// per test.
//
//   GameHarness: ASSERT_TRUE(play("boot\nuntil scene MainMenu within 5\n").ok);
class GameHarness : public testing::Test {
protected:
    using Driver = game::automation::Driver;
    using Report = game::automation::ScriptRunner::Report;

    void SetUp() override { driver = std::make_unique<Driver>(); }
    void TearDown() override { driver.reset(); }

    // Parses and plays script text on `d` (the harness's driver unless given), going on where
    // the last script left off; a bad line fails the test.
    Report play(const std::string& text, Driver* d = nullptr) {
        std::string error;
        Driver& on = d ? *d : *driver;
        auto script = game::automation::Script::parse(text, "test.qbs", error, on.started());
        EXPECT_TRUE(script) << error;
        if (!script) {
            return {false, error, 0};
        }
        game::automation::ScriptRunner runner(on, {});
        return runner.run(*script);
    }

    std::unique_ptr<Driver> driver;

private:
    BuiltAssets assets_;
};

}  // namespace qb::test
