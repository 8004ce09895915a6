/*
 * Follows input from the outside of a desktop host to the game: command-line options, then window
 * pixels, mouse, fingers, keys and arrow-key tilt. The small parts (Viewport, MouseTouches,
 * TiltKeys, keyCodeOf) are first tested alone. The WindowInputTest fixture then tests them through
 * WindowInput: an SDL event goes to handle, waits in the stage's input, and reaches the scene's
 * listeners at the next tick, where it is noted as text. The viewport has to be attached before
 * events are fed, because it turns their pixels into design units.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/KeyListener.h"
#include "engine/input/MultiTouchListener.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/sdl/DesktopMain.h"
#include "engine/platform/sdl/MouseTouches.h"
#include "engine/platform/sdl/SdlKeyCode.h"
#include "engine/platform/sdl/TiltKeys.h"
#include "engine/platform/sdl/Viewport.h"
#include "engine/platform/sdl/WindowInput.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessStage.h"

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
        // The first case has no arguments, so args[0] may not be read without this test.
        EXPECT_EQ(cli.parse(c.args), c.ok) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_NE(cli.error().find(c.error), std::string::npos) << cli.error();
    }
    CommandLine cli = hostCommandLine();
    ASSERT_TRUE(cli.parse({"--data-dir=/a", "--screenshot-after", "5", "s.png"}));
    EXPECT_EQ(cli.value("--data-dir"), "/a");
    EXPECT_EQ(cli.values("--screenshot-after"), (std::vector<std::string>{"5", "s.png"}));
    EXPECT_FALSE(cli.has("--headless"));
    // The second argument is what value gives back when the option was not on the command line.
    EXPECT_EQ(cli.value("--frames", "none"), "none");
}

TEST(CommandLine, HelpAndVersionStopWithZeroBadInputWithTwo) {
    struct Case {
        std::vector<std::string> args;
        // Holds the exit code when the program should stop, and nothing when it should go on to
        // run.
        std::optional<int> exit;
    };
    const Case cases[] = {{{"--help"}, 0}, {{"--version"}, 0}, {{"--nope"}, 2}, {{}, std::nullopt}};
    for (const auto& c : cases) {
        CommandLine cli = hostCommandLine();
        bool ok = cli.parse(c.args);
        // Capturing starts just before the call under test, and both streams are released again in
        // the same round, because googletest allows one capture of a stream at a time.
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
    // The maker fails the test if it is called at all, so the bad number has to be found before
    // any game is made.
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
    // In a 960 x 540 window the scale is 540 / 480 = 1.125, so pixel (480, 135) becomes 480 /
    // 1.125 = 426.67 across and (540 - 135) / 1.125 = 360 up. At 960 x 1080 the scale is the same
    // and the bars are 270 high, so pixel row 270 is the design's top edge. At 1920 x 540 the side
    // bars are 480 wide, so column 480 is design x 0.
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
    // A press while the button is held is ignored together with its Ctrl state, which is why the
    // release below still lifts a single finger.
    EXPECT_TRUE(m.press({5, 5}, true).empty());  // already pressed
    EXPECT_EQ(m.release({110, 100}).size(), 1u);
    EXPECT_TRUE(m.release({110, 100}).empty());

    m.press({100, 100}, true);
    auto moved = m.move({130, 80});
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1].id, 1);
    // The second finger mirrors the first about the point of the press: 2 * 100 - 130 = 70 and 2 *
    // 100 - 80 = 120.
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
    // Each arrow drives its own axis, so two held together tilt both: Left takes x to -0.5 and Up
    // takes y to 0.5.
    t.set(TiltKeys::Key::Left, true);
    t.set(TiltKeys::Key::Up, true);
    Acceleration tilted = t.step(1.0 / 60);
    EXPECT_EQ(tilted.x, -0.5);
    EXPECT_EQ(tilted.y, 0.5);
    t.set(TiltKeys::Key::Left, false);
    t.set(TiltKeys::Key::Up, false);
    t.shake();
    // Declarators are evaluated in order, so a is the earlier step and b the one after it.
    double a = t.step(1.0 / 60).x, b = t.step(1.0 / 60).x;
    // The product is positive only if the signs differ, and above 1 only if the swings are large:
    // 1.5 and -1.5 would give 2.25.
    EXPECT_GT(a * -b, 1.0);  // strong, and opposite in sign
    // Thirty more steps are half a second, by which time the shake must have died out and left x
    // at exactly 0.
    for (int i = 0; i < 30; ++i) {
        t.step(1.0 / 60);
    }
    EXPECT_EQ(t.step(1.0 / 60).x, 0);  // the shake is over
}

// SDL_Event is a union, so motion and button events must be filled through their own member. The
// which argument tells a real mouse from the one SDL makes up for a touch screen.
SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards, not
// as pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// What the desktop and browser hosts hear from a window, as the game's listeners get it.
class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("input", 0, 0, 960, 540, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        // Needs the window to exist, since its pixel size and the stage's design size together fix
        // the mapping.
        viewport_ = std::make_unique<Viewport>(hs_.win(), windowPixels(window_));
        // The input is given plain pointers, so the fixture keeps the window and the viewport for
        // as long as events are fed.
        in_.attach(window_, viewport_.get());
        Scene* scene = hs_.run(Scene::create());
        auto touches = MultiTouchListener::create();
        // Makes one listener callback for each phase. The phase is captured as a pointer, which
        // stays valid because the names passed in are string literals.
        auto note = [this](const char* phase) {
            return [this, phase](const std::vector<Touch>& ts) {
                for (const Touch& t : ts) {
                    // The casts drop the fraction, so a design x of 426.67 is noted as 426 and the
                    // right edge, 853.33, as 853.
                    heard_.push_back(std::string(phase) + " " + std::to_string(t.id) + " " +
                                     std::to_string(static_cast<int>(t.location.x)) + "," +
                                     std::to_string(static_cast<int>(t.location.y)));
                }
            };
        };
        touches->onBegan = note("began");
        touches->onMoved = note("moved");
        touches->onEnded = note("ended");
        hs_.stage().input().add(scene, touches);
        auto keys = KeyListener::create();
        keys->onPressed = [this](KeyCode k) {
            heard_.push_back("key " + std::to_string(static_cast<int>(k)));
        };
        hs_.stage().input().add(scene, keys);
    }
    void TearDown() override {
        // googletest calls TearDown even when SetUp stopped at a failed assertion, so there may be
        // no window yet.
        if (window_) {
            SDL_DestroyWindow(window_);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Hands the events over, ticks once, and gives what the listeners heard.
    std::vector<std::string> feed(const std::vector<SDL_Event>& events, bool keysTilt = false) {
        // Drops what earlier calls noted, so the result is of these events alone.
        heard_.clear();
        for (const SDL_Event& e : events) {
            in_.handle(e, hs_.stage().input(), keysTilt);
        }
        // Listeners are called during the tick, not by handle; without it the list would come back
        // empty.
        hs_.ticks();
        return heard_;
    }

    test::HeadlessStage hs_;  // 853 x 480 design units in a 960 x 540 window
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Viewport> viewport_;
    WindowInput in_;
    std::vector<std::string> heard_;
};

TEST_F(WindowInputTest, MouseAndFingersArriveInDesignUnits) {
    using V = std::vector<std::string>;
    // The mouse is finger 0; y grows upwards in the design.
    EXPECT_EQ(feed({mouse(SDL_MOUSEBUTTONDOWN, 480, 135)}), (V{"began 0 426,360"}));
    // Pixel row 0 is the top of the window, which is 480 in the design, and column 960 is its
    // right edge.
    EXPECT_EQ(feed({mouse(SDL_MOUSEMOTION, 960, 0), mouse(SDL_MOUSEBUTTONUP, 960, 0)}),
              (V{"moved 0 853,480", "ended 0 853,480"}));
    // A touch screen's own mouse echo is not a second finger; a move with no button is nothing.
    EXPECT_EQ(feed({mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID),
                    mouse(SDL_MOUSEMOTION, 20, 20)}),
              V{});
    // Fingers take the lowest free id: a finger lifted frees its id for the next one.
    EXPECT_EQ(feed({finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 78, 0, 1)}),
              (V{"began 0 426,240", "began 1 0,0"}));
    EXPECT_EQ(in_.fingersDown(), 2);
    // Finger 77 held id 0, so 90 takes that while 78 keeps id 1, and the count stays at two.
    EXPECT_EQ(feed({finger(SDL_FINGERUP, 77, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 90, 1, 0)}),
              (V{"ended 0 426,240", "began 0 853,480"}));
    EXPECT_EQ(in_.fingersDown(), 2);
}

TEST_F(WindowInputTest, KeysArePressedOnceAndTiltOnlyWhenAsked) {
    using V = std::vector<std::string>;
    // Built with the same cast as the listener's note, so the test does not depend on the number
    // behind the key.
    const std::string back = "key " + std::to_string(static_cast<int>(KeyCode::Back));
    EXPECT_EQ(feed({key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_ESCAPE, true),
                    key(SDL_KEYUP, SDLK_ESCAPE)}),
              (V{back}));  // a held key's repeats are not presses
    feed({key(SDL_KEYDOWN, SDLK_LEFT)});
    EXPECT_EQ(in_.tiltStep(1.0 / 60).x, 0);  // the device has a sensor: the arrows are keys
    // The same key counts as tilt once the caller asks for it, and its release has to be fed with
    // the flag set too for x to return to 0.
    feed({key(SDL_KEYDOWN, SDLK_LEFT)}, true);
    EXPECT_EQ(in_.tiltStep(1.0 / 60).x, -TiltKeys::kTilt);
    feed({key(SDL_KEYUP, SDLK_LEFT)}, true);
    EXPECT_EQ(in_.tiltStep(1.0 / 60).x, 0);
    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    // False tells the caller that the event was not taken as input.
    EXPECT_FALSE(in_.handle(other, hs_.stage().input(), true));
}

}  // namespace
}  // namespace qb
