#include <gtest/gtest.h>

#include "engine/platform/CommandLine.h"
#include "engine/platform/sdl/DesktopMain.h"
#include "engine/platform/sdl/MouseTouches.h"
#include "engine/platform/sdl/SdlKeyCode.h"
#include "engine/platform/sdl/TiltKeys.h"
#include "engine/platform/sdl/Viewport.h"

namespace qb {
namespace {

TEST(CommandLine, ParsesOptionsAndNamesWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string error;  // a part of the message
    };
    const Case cases[] = {
        {{}, true, ""},
        {{"--headless", "--data-dir", "/tmp/x"}, true, ""},
        {{"--data-dir=/tmp/x"}, true, ""},
        {{"--screenshot-after", "5", "shot.png"}, true, ""},
        {{"--bogus"}, false, "unknown option --bogus"},
        {{"stray"}, false, "unexpected argument \"stray\""},
        {{"--data-dir"}, false, "--data-dir needs DIR"},
        {{"--screenshot-after", "5"}, false, "needs FILE"},
        {{"--headless=yes"}, false, "--headless takes no value"},
    };
    for (const auto& c : cases) {
        CommandLine cli = hostCommandLine();
        EXPECT_EQ(cli.parse(c.args), c.ok) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_NE(cli.error().find(c.error), std::string::npos) << cli.error();
    }
    CommandLine cli = hostCommandLine();
    ASSERT_TRUE(cli.parse({"--data-dir=/a", "--screenshot-after", "5", "s.png"}));
    EXPECT_EQ(cli.value("--data-dir"), "/a");
    EXPECT_EQ(cli.values("--screenshot-after"), (std::vector<std::string>{"5", "s.png"}));
    EXPECT_FALSE(cli.has("--headless"));
    EXPECT_EQ(cli.value("--frames", "none"), "none");
}

TEST(CommandLine, HelpAndVersionStopWithZeroBadInputWithTwo) {
    struct Case {
        std::vector<std::string> args;
        std::optional<int> exit;
    };
    const Case cases[] = {{{"--help"}, 0}, {{"--version"}, 0}, {{"--nope"}, 2}, {{}, std::nullopt}};
    for (const auto& c : cases) {
        CommandLine cli = hostCommandLine();
        bool ok = cli.parse(c.args);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(cli.handleStandard("quibbleton", "1.0", ok), c.exit);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        if (!c.args.empty() && c.args[0] == "--help") {
            EXPECT_NE(out.find("--data-dir DIR"), std::string::npos) << out;
        }
        if (c.exit == 2) {
            EXPECT_NE(err.find("unknown option --nope"), std::string::npos) << err;
        }
    }
}

TEST(RunDesktop, RejectsBadNumbersBeforeOpeningAnything) {
    const char* argv[] = {"game", "--frames", "ten"};
    testing::internal::CaptureStderr();
    ProgramInfo program;
    program.name = "game";
    program.version = "1.0";
    int code = runDesktop(3, argv, program, hostCommandLine(), [](const CommandLine&) {
        ADD_FAILURE() << "no game is made for a bad command line";
        return nullptr;
    });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("--frames needs a whole number"), std::string::npos) << err;
}

TEST(Viewport, MapsWindowPixelsToDesignUnitsWithLetterboxing) {
    const Size design{480.0f * 16 / 9, 480};
    struct Case {
        Size window;
        Vec2 pixel;
        Vec2 expected;
    };
    const Case cases[] = {
        {{960, 540}, {0, 540}, {0, 0}},               // lower-left corner
        {{960, 540}, {960, 0}, {design.width, 480}},  // upper-right corner
        {{960, 540}, {480, 135}, {design.width / 2, 360}},
        {{960, 1080}, {480, 270}, {design.width / 2, 480}},  // taller: bars above and below
        {{1920, 540}, {480, 540}, {0, 0}},                   // wider: bars left and right
    };
    for (const auto& c : cases) {
        Viewport v(design, c.window);
        Vec2 d = v.toDesign(c.pixel);
        EXPECT_NEAR(d.x, c.expected.x, 0.01) << c.window.width << "x" << c.window.height;
        EXPECT_NEAR(d.y, c.expected.y, 0.01) << c.window.width << "x" << c.window.height;
    }
}

TEST(MouseTouches, OneFingerOrTwoMirroredWithCtrl) {
    MouseTouches m;
    EXPECT_TRUE(m.move({1, 1}).empty());  // no button held
    auto down = m.press({100, 100}, false);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].id, 0);
    EXPECT_TRUE(m.press({5, 5}, true).empty());  // already pressed
    EXPECT_EQ(m.release({110, 100}).size(), 1u);
    EXPECT_TRUE(m.release({110, 100}).empty());

    m.press({100, 100}, true);
    auto moved = m.move({130, 80});
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1].id, 1);
    EXPECT_EQ(moved[1].location, (Vec2{70, 120}));
    auto up = m.release({130, 80});
    ASSERT_EQ(up.size(), 2u);
    m.press({0, 0}, false);
    EXPECT_EQ(m.move({1, 1}).size(), 1u);  // the next press without Ctrl is one finger again
}

// SDL codes plain keys by their character. Escape and Backspace both open the exit dialog, as
// the Android back button does; keys the game does not use are Unknown.
TEST(SdlKeyCode, EscapeAndBackspaceAreTheBackKey) {
    EXPECT_EQ(keyCodeOf('\033'), KeyCode::Back);
    EXPECT_EQ(keyCodeOf('\b'), KeyCode::Back);
    EXPECT_EQ(keyCodeOf('\r'), KeyCode::Enter);
    EXPECT_EQ(keyCodeOf(' '), KeyCode::Space);
    EXPECT_EQ(keyCodeOf('a'), KeyCode::Unknown);
}

TEST(TiltKeys, HeldArrowsTiltShakeAlternates) {
    TiltKeys t;
    Acceleration rest = t.step(1.0 / 60);
    EXPECT_EQ(rest.x, 0);
    EXPECT_EQ(rest.z, -1);
    t.set(TiltKeys::Key::Left, true);
    t.set(TiltKeys::Key::Up, true);
    Acceleration tilted = t.step(1.0 / 60);
    EXPECT_EQ(tilted.x, -0.5);
    EXPECT_EQ(tilted.y, 0.5);
    t.set(TiltKeys::Key::Left, false);
    t.set(TiltKeys::Key::Up, false);
    t.shake();
    double a = t.step(1.0 / 60).x, b = t.step(1.0 / 60).x;
    EXPECT_GT(a * -b, 1.0);  // strong, and opposite in sign
    for (int i = 0; i < 30; ++i) {
        t.step(1.0 / 60);
    }
    EXPECT_EQ(t.step(1.0 / 60).x, 0);  // the shake is over
}

}  // namespace
}  // namespace qb
