/*
 * Checks the scripts that play the game automatically: parsing, running, finding targets, failure
 * messages, tracing and recording. Text becomes a list of commands, a runner carries them out on a
 * driver, and the driver owns the running game and its trace of events. Parse tests need no game;
 * the others use the harness's play(), which returns a report and leaves its driver where the
 * script ended, so a test can inspect the driver or play a further script on it. The last test
 * closes the circle by turning a played session back into a script and comparing the two traces.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/automation/Driver.h"
#include "game/automation/Recorder.h"
#include "game/automation/Script.h"
#include "tests/support/GameHarness.h"

namespace {

using game::automation::Command;
using game::automation::Driver;
using game::automation::Recorder;
using game::automation::Script;

// Turns each event into its JSON text, so that comparing two lists covers every field written
// there, frame and time included.
std::vector<std::string> traceLines(const Driver& d) {
    std::vector<std::string> out;
    for (const auto& e : d.trace().events()) {
        out.push_back(e.toJson());
    }
    return out;
}

struct BadScript {
    const char* what;
    const char* text;
    const char* error;  // the whole message starts with this
};

TEST(ScriptParse, RefusesBadLinesWithFileLineAndReason) {
    const BadScript cases[] = {
        {"unknown command", "boot\njump 3\n", "x.qbs:2: unknown command \"jump\""},
        {"input before the game runs", "# hello\ntap 1 2\n",
         "x.qbs:2: \"tap\" needs a running game"},
        {"size after boot", "boot\nsize 800x600\n", "x.qbs:2: \"size\" must come before"},
        {"store after boot", "level 3\nstore Sound 0\n", "x.qbs:2: \"store\" must come before"},
        {"boot twice", "boot\nboot\n", "x.qbs:2: the game already runs"},
        {"bad size", "size 960by540\n", "x.qbs:1: a size is written WxH"},
        {"size with a stray word", "size 960x540 always\n",
         "x.qbs:1: a size may be followed by \"only\""},
        {"level out of range", "level 17\n",
         "x.qbs:1: a level must be a whole number from 1 to 16"},
        {"negative wait", "boot\nwait -1\n", "x.qbs:2: a duration must lie between 0 and 3600"},
        {"wait not a number", "boot\nwait soon\n", "x.qbs:2: a duration must be a number"},
        {"until without within", "boot\nuntil scene MainMenu\n",
         "x.qbs:2: \"until\" needs \"within S\""},
        {"drag without to", "boot\ndrag a b in 1\n", "x.qbs:2: expected \"to\", found \"b\""},
        {"offset without comma", "boot\ntap Button_play+3\n", "x.qbs:2: an offset is written"},
        {"finger twice", "boot\ndown 0 1 1 0 2 2\n", "x.qbs:2: touch id 0 is given twice"},
        {"unknown key", "boot\nkey home\n", "x.qbs:2: unknown key \"home\""},
        {"outcome 4", "boot\nexpect outcome 4\n", "x.qbs:2: an outcome must be a whole number"},
        {"bad JSON", "boot\nexpect message level {\"a\":\n",
         "x.qbs:2: the message value is not JSON"},
        {"shot leaving its folder", "boot\nshot ../menu.png\n", "x.qbs:2: a shot is a plain file"},
        {"trailing words", "boot\nexpect scene MainMenu now\n", "x.qbs:2: unexpected \"now\""},
        {"accel too strong", "boot\naccel 0 0 99 for 1\n", "x.qbs:2: a reading must lie within"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Script::parse(c.text, "x.qbs", error)) << c.what;
        // rfind with position 0 can match only at the very start, so this tests for a prefix and
        // leaves the end of the message free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
    }
}

TEST(ScriptParse, ReadsEveryCommand) {
    const char* text =
        "size 1024x768   # 4:3\n"
        "store Sound 0\n"
        "store-bool _IS_LOCKed true\n"
        "boot\n"
        "wait 0.5\nframes 3\n"
        "until message level {\"test_message\": \"Hello from your game!\"} within 2\n"
        "tap Button_play+-4,2.5\n"
        "down 0 10 20 1 Image_stone\nmove 0 11 21\nup 0 12 22\n"
        "drag Image_stone to Image_waterman in 0.5\n"
        "swipe 400 240 by -150 0 in 0.25\n"
        "hold Button_go for 1\n"
        "twofinger 100 100 200 100 by 0 80 in 0.4\n"
        "key back\naccel 0.1 -0.2 -1 for 2\n"
        "expect no message pause\nexpect frame Button_sound sound1.png\nexpect ended\n"
        "restart\nlevel 3\nshot level3-hint.png\n";
    std::string error;
    auto s = Script::parse(text, "all.qbs", error);
    ASSERT_TRUE(s) << error;
    // Lines holding several commands are split by the \n inside them, so this counts commands, not
    // source lines. The indexes below follow that order from 0: size is 0, the tap is 7 and the
    // shot is 22. A command added in the middle of the text shifts all the later ones.
    ASSERT_EQ(s->commands().size(), 23u);
    const auto& c = s->commands();
    EXPECT_EQ(c[0].size.width, 1024);
    // The kept text has lost the trailing comment and the spaces before it; this is the text that
    // failure messages quote.
    EXPECT_EQ(c[0].text, "size 1024x768");
    // The JSON is written out again in compact form, without the space after the colon, so a
    // script's spacing does not affect a comparison.
    EXPECT_EQ(c[6].expect.value, "{\"test_message\":\"Hello from your game!\"}");
    EXPECT_EQ(c[7].at.describe(), "Button_play+-4,2.5");
    // One "down" may place several fingers, each as an id followed by either a point or a node
    // name: here 0 at (10, 20) and 1 on Image_stone.
    ASSERT_EQ(c[8].fingers.size(), 2u);
    EXPECT_EQ(c[8].fingers[1].id, 1);
    EXPECT_EQ(*c[8].fingers[1].at.node, "Image_stone");
    EXPECT_EQ(c[11].kind, Command::Kind::Drag);
    EXPECT_EQ(*c[11].to.node, "Image_waterman");
    EXPECT_EQ(c[12].by.x, -150);
    EXPECT_EQ(c[16].accel[2], -1);
    EXPECT_EQ(c[22].value, "level3-hint.png");
}

using GameAutomation = qb::test::GameHarness;

TEST_F(GameAutomation, AMessageIsUsedUpByTheExpectationThatSawIt) {
    auto r = play(
        "boot\nuntil scene MainMenu within 5\nuntil message mainMenu within 1.5\n"
        "expect message mainMenu\n");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.message.rfind("test.qbs:4: expect message mainMenu: expected message mainMenu, "
                              "got no message \"mainMenu\" since the last expectation of it",
                              0),
              0u)
        << r.message;
}

TEST_F(GameAutomation, AFailureNamesLineExpectationWhatHappenedAndTheLastEvents) {
    auto r = play("boot\nuntil scene MainMenu within 5\nexpect scene LevelWorld\n");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.message.rfind("test.qbs:3: expect scene LevelWorld: expected scene LevelWorld, got "
                              "scene MainMenu\nlast events:\n",
                              0),
              0u)
        << r.message;
    // Searched for anywhere in the message, since which other events come before it in the list is
    // not part of this check.
    EXPECT_NE(r.message.find("\"type\":\"scene\",\"depth\":1,\"name\":\"MainMenu\""),
              std::string::npos)
        << r.message;
}

// A script whose outcome depends on the window's shape plays at its own size and is skipped,
// not failed, at any other that is asked for.
TEST_F(GameAutomation, AScriptForOneShapeOnlyIsSkippedAtAnother) {
    const std::string text = "size 960x540 only\nlevel 3\nuntil scene Level3 within 2\n";
    struct Case {
        const char* what;
        // Empty means that no size is asked for, so the script's own 960x540 applies.
        std::optional<qb::Size> size;
        bool skipped;
    } cases[] = {
        {"no size asked for", std::nullopt, false},
        {"its own size", qb::Size{960, 540}, false},
        {"another size", qb::Size{1024, 768}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto script = game::automation::Script::parse(text, "one.qbs", error);
        ASSERT_TRUE(script) << error;
        // Made anew for each case and destroyed at its end, so two drivers never hold a stage at
        // once.
        Driver d;
        game::automation::ScriptRunner::Options options;
        options.size = c.size;
        auto report = game::automation::ScriptRunner(d, options).run(*script);
        // A skipped script also reports ok, so a caller has to read skipped to tell it from one
        // that was played.
        EXPECT_TRUE(report.ok);
        EXPECT_EQ(report.skipped, c.skipped);
        // The skip is decided before the game starts, so the driver stays untouched.
        EXPECT_EQ(d.started(), !c.skipped);
        if (c.skipped) {
            EXPECT_EQ(report.message,
                      "one.qbs: skipped at 1024x768 (its outcome depends on the window's shape; "
                      "written for 960x540)\n");
        }
    }
}

// "level N" stands for a tap on the slot: the caches go first, so a level started again loads its
// sheets afresh instead of finding every frame defined twice.
TEST_F(GameAutomation, ALevelStartedAgainLoadsItsSheetsAfresh) {
    // Has to exist before the play, or the messages logged while the sheets load would be missed.
    qb::LogCapture logged;
    auto r = play("level 3\nuntil scene Level3 within 2\nlevel 3\nuntil scene Level3 within 2\n");
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_FALSE(logged.contains("twice")) << logged.text();
}

TEST_F(GameAutomation, TargetsAreTheFrontMostVisibleNodeOfThatName) {
    ASSERT_TRUE(play("boot\nuntil scene MainMenu within 5\ntap Button_play\n"
                     "until scene LevelWorld within 1\n")
                    .ok);
    // Filled in when a lookup fails. It tells a hidden node from an absent one, and the failure
    // message of a tap repeats it.
    std::string why;
    // The map hides the HUD's pause button; slot 2 is locked on a first run, its lock shows.
    EXPECT_FALSE(driver->locate(game::automation::node("Button_pause"), &why));
    EXPECT_EQ(why, "it is hidden in LevelWorld");
    EXPECT_FALSE(driver->locate(game::automation::node("Button_nowhere"), &why));
    EXPECT_EQ(why, "there is none in LevelWorld");
    auto slot = driver->locate(game::automation::node("level1"));
    auto shifted = driver->locate(game::automation::node("level1", {5, -3}));
    ASSERT_TRUE(slot && shifted);
    // The offset is added to the point found for the node, so the two lookups differ by exactly
    // (5, -3).
    EXPECT_EQ(*shifted, *slot + qb::Vec2(5, -3));
    // Continues on the driver that already shows LevelWorld, so it needs no boot, but its line
    // numbers start again at 1.
    auto r = play("tap Button_pause\n");
    EXPECT_EQ(r.message.rfind("test.qbs:1: tap Button_pause: expected a visible node named "
                              "\"Button_pause\", got it is hidden in LevelWorld",
                              0),
              0u)
        << r.message;
}

TEST_F(GameAutomation, TheTraceIsOneJsonObjectALineInFrameOrder) {
    ASSERT_TRUE(play("boot\nuntil scene MainMenu within 5\nwait 1.3\ntap Button_sound\n").ok);
    std::set<std::string> types;
    uint64_t lastFrame = 0;
    for (const auto& line : traceLines(*driver)) {
        // With exceptions turned off, bad JSON yields a discarded value, which is not an object;
        // the assertion then fails and prints the line.
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(j.is_object()) << line;
        ASSERT_TRUE(j.contains("frame") && j.contains("t") && j.contains("type")) << line;
        // Several events may share a frame, so the number may repeat but must not go down.
        EXPECT_GE(j["frame"].get<uint64_t>(), lastFrame) << line;
        lastFrame = j["frame"].get<uint64_t>();
        types.insert(j["type"].get<std::string>());
    }
    // Equality works both ways: each of the five types must occur in this short session, and no
    // other may.
    EXPECT_EQ(types, (std::set<std::string>{"message", "music", "scene", "sound", "store"}));
}

// A session recorded tick by tick replays to the very same trace.
TEST_F(GameAutomation, ARecordedSessionReplaysToTheSameTrace) {
    std::string recorded;
    {
        ASSERT_TRUE(play("boot\n").ok);
        // Attached after the boot, which it therefore cannot observe, and told of it by the second
        // argument. The replay runs on a new driver, so the recorded script has to start the game
        // itself. The inner block ends the recorder before the driver it refers to is reset.
        Recorder recorder(*driver, "boot");
        // Mixes taps, drags, swipes, holds, two fingers, single touch phases, tilt and the back
        // key, so each kind of input has to pass through the recorder.
        auto r = play(
            "until scene MainMenu within 5\n"
            "tap Button_sound\nwait 0.2\ntap Button_sound\n"
            "tap Button_play\nuntil scene LevelWorld within 1\n"
            "drag 600 420 to 300 420 in 0.3\nwait 0.6\n"
            "swipe 300 420 by 200 0 in 0.2\nhold 400 420 for 0.3\n"
            "twofinger 300 420 500 420 by 0 -20 in 0.1\n"
            "down 0 200 420\nmove 0 150 420\nup 0 100 420\n"
            "accel 0 0 -1 for 0.1\naccel 0.5 0 -1 for 0.05\n"
            "key back\nuntil scene ExitLayer within 0.2\ntap exit_more\ntap exit_no\nwait 0.5\n");
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_TRUE(recorder.exact());
        recorded = recorder.script();
    }
    // The trace and the frame count are copied out here because the reset below destroys the
    // driver that holds them.
    std::vector<std::string> original = traceLines(*driver);
    uint64_t frames = driver->frame();
    driver.reset();  // one stage at a time
    Driver replay;
    auto r = play(recorded, &replay);
    ASSERT_TRUE(r.ok) << r.message << "\n" << recorded;
    // The trace lists only events, so the quiet frames of the final wait would not show there; the
    // frame count catches a replay that is too short or too long.
    EXPECT_EQ(replay.frame(), frames);
    EXPECT_EQ(traceLines(replay), original) << recorded;
}

}  // namespace
