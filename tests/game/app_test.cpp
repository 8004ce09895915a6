/*
 * Checks the number parsing and storage helpers, the messages sent to the platform, and the
 * loading scene from launch to menu. The loading tests call launch() first, which starts the game
 * through the host and runs one tick, so later frame counts begin at one, not zero. From there
 * they advance time by ticks or seconds and read the result from the scene's nodes or from the
 * recorded audio and bridge events.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "engine/bridge/RecordingBridge.h"
#include "engine/core/Log.h"
#include "game/app/AppDelegate.h"
#include "game/app/loadingScene.h"
#include "game/common/PlatformMessages.h"
#include "game/common/StorixFileUtils.h"
#include "tests/support/ScreenFixture.h"

namespace {

using game::StorixFileUtils;
using qb::test::ScreenFixture;

// Leading spaces and a single sign are accepted, then digits up to the first other character, so
// "7abc" gives 7. Without a digit in that place the result is 0, which is why "+-2" does not
// become -2.
TEST(StorixFileUtilsTest, NumbersParseLikeADecimalPrefix) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"1", 1},
        {"0", 0},
        {"6", 6},
        {" 12", 12},
        {"7abc", 7},
        {"-3", -3},
        {"+4", 4},
        {"abc", 0},
        {"", 0},
        {"+-2", 0},
        {"99999999999999999999", 0},  // does not fit: counts as 0, not as garbage
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StorixFileUtils::toNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

using StoreTest = ScreenFixture;

TEST_F(StoreTest, EveryStringWriteIsFlushedAndMissingKeysGiveTheDefault) {
    // The count is compared with its value before the write, so flushes made during the fixture's
    // setup do not matter.
    int flushes = store().flushCount();
    StorixFileUtils::saveStringDataToSD("Page", "3");
    EXPECT_EQ(store().flushCount(), flushes + 1);
    EXPECT_EQ(StorixFileUtils::getDataFromSD("Page", "1"), "3");
    EXPECT_EQ(StorixFileUtils::getDataFromSD("Level9", "0"), "0");
    EXPECT_EQ(StorixFileUtils::levelKey(17), "Level17");
}

using MessagesTest = ScreenFixture;

TEST_F(MessagesTest, EachMessageHasItsNameAndValue) {
    const qb::Value standard = qb::Value::Map{{"test_message", "Hello from your game!"}};
    struct Case {
        // A plain function pointer, so each sender without arguments fits in the table; exitNo
        // takes a number and is checked after the loop.
        void (*send)();
        const char* name;
        // Two shapes of value occur: a map with the standard text, or the bare number 0.
        qb::Value value;
    } cases[] = {
        {game::PlatformMessages::loading, "loading", standard},
        {game::PlatformMessages::loadingScene, "loadingScene", standard},
        {game::PlatformMessages::mainMenu, "mainMenu", standard},
        {game::PlatformMessages::selectLevel, "selectLevel", standard},
        {game::PlatformMessages::level, "level", standard},
        {game::PlatformMessages::pause, "pause", 0},
        {game::PlatformMessages::sucPauseFai, "sucPauseFai", 0},
        {game::PlatformMessages::showLongTimeUnControlAd, "showLongTimeUnControlAd", 0},
        {game::PlatformMessages::ingame, "ingame", standard},
        {game::PlatformMessages::exit, "exit", standard},
        {game::PlatformMessages::more, "more", standard},
    };
    for (const Case& c : cases) {
        c.send();
        const qb::BridgeMessage* m = hs.bridge().last(c.name);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->value, c.value) << c.name << " " << m->value.toJson();
    }
    game::PlatformMessages::exitNo(1);
    EXPECT_EQ(hs.bridge().last("exitNo")->value.toJson(), R"({"message":1})");
    // One message for each row plus the one from exitNo, which shows that no sender emits anything
    // extra.
    EXPECT_EQ(hs.bridge().messages().size(), std::size(cases) + 1);
}

// Adds a launched game to the screen fixture. The app is a member, so it outlives the scenes that
// a test runs.
class LoadingTest : public ScreenFixture {
protected:
    // Launches the game as the host does; the loading scene is on the stage after one tick.
    void launch() {
        ASSERT_TRUE(hs.host().launch(app));
        hs.ticks(1);
        // Taken after the first tick, as the zero point for the message time checked later.
        start = now();
    }
    // The loading scene is a child of the running scene, not the running scene itself, so it is
    // found by type among the children. The pointer owns nothing and is good only until the menu
    // replaces the scene; null means the loading scene is not there.
    game::loadingScene* loadingChild() {
        for (auto& c : running()->children()) {
            if (auto* l = dynamic_cast<game::loadingScene*>(c.get())) {
                return l;
            }
        }
        return nullptr;
    }
    // The menu starts its music when it is built with sound on.
    int menusMade() { return hs.audio().count(qb::AudioEvent::Kind::MusicPlay, "sounds/main.mp3"); }
    game::AppDelegate app;
    double start = 0;
};

TEST_F(LoadingTest, LaunchRunsTheLoadingSceneInsideAnOuterScene) {
    launch();
    EXPECT_EQ(runningName(), "loadingScene");
    game::loadingScene* l = loadingChild();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(running()->children().size(), 1u);
    qb::Size win = hs.win();
    EXPECT_FLOAT_EQ(l->progressBar->positionX(), win.width / 2 - 20);
    EXPECT_FLOAT_EQ(l->progressBar->positionY(), 0.2f * win.height);
    EXPECT_EQ(l->progressBar->midpoint(), qb::Vec2(0, 0.5f));
    // The points hang off the caption, right of its end, in its own coordinates.
    qb::Node* caption = l->point1->parent();
    ASSERT_NE(caption, nullptr);
    qb::Size c = caption->contentSize();
    // The third point sits 50 past the caption's right end at half its height. Measuring from the
    // caption's own size keeps the expectation independent of the text's width.
    EXPECT_EQ(l->point3->position(), qb::Vec2(c.width + 50, c.height / 2));
}

TEST_F(LoadingTest, PreloadsEverySoundInTheTablesOrder) {
    launch();
    std::vector<std::string> music, effects;
    // Music and effects are split into two lists, so each order is checked by itself and how the
    // two kinds interleave does not matter.
    for (const qb::AudioEvent& e : hs.audio().events()) {
        if (e.kind == qb::AudioEvent::Kind::MusicPreload) {
            music.push_back(e.path);
        } else if (e.kind == qb::AudioEvent::Kind::EffectPreload) {
            effects.push_back(e.path);
        }
    }
    std::vector<std::string> wantMusic = {"sounds/bg1.mp3",  "sounds/bg2.mp3",  "sounds/bg3.mp3",
                                          "sounds/bg4.mp3",  "sounds/bg6.mp3",  "sounds/bg8.mp3",
                                          "sounds/bg10.mp3", "sounds/bg12.mp3", "sounds/bg14.mp3",
                                          "sounds/bg15.mp3", "sounds/main.mp3"};
    EXPECT_EQ(music, wantMusic);
    // Must stop the test on a mismatch, since the lines below read the first, second and last
    // entries.
    ASSERT_EQ(effects.size(), 17u);
    EXPECT_EQ(effects.front(), "sounds/beida.mp3");
    EXPECT_EQ(effects[1], "sounds/btn.mp3");
    EXPECT_EQ(effects.back(), "sounds/yeah.mp3");
}

TEST_F(LoadingTest, MessagesGoOutAtBuildAndAfterOnePointTwoSeconds) {
    launch();
    ASSERT_EQ(hs.bridge().count("loading"), 1);
    EXPECT_EQ(hs.bridge().count("loadingScene"), 0);
    hs.seconds(1.1);
    EXPECT_EQ(hs.bridge().count("loadingScene"), 0);
    // Brings the total to 1.3 s after launch(), just past the 1.2 s at which the message is due;
    // at 1.1 s it must still be absent.
    hs.seconds(0.2);
    const qb::BridgeMessage* m = hs.bridge().last("loadingScene");
    ASSERT_NE(m, nullptr);
    // A timer can fire only on a tick, so the message may come up to one frame of 1/60 s late.
    EXPECT_NEAR(m->time - start, 1.2, 1.0 / 60 + 1e-6);
    EXPECT_EQ(m->value.toJson(), R"({"test_message":"Hello from your game!"})");
}

TEST_F(LoadingTest, PointsBlinkOneStepEveryFifthOfASecond) {
    launch();
    game::loadingScene* l = loadingChild();
    ASSERT_NE(l, nullptr);
    // Shown points after each 0.2 s step: one, two, three, none, then round again.
    int want[] = {0, 1, 2, 3, 0, 1};
    for (int step = 0; step < 6; ++step) {
        int shown = l->point1->isVisible() + l->point2->isVisible() + l->point3->isVisible();
        EXPECT_EQ(shown, want[step]) << "step " << step;
        // Twelve ticks are 0.2 s. With the tick already spent in launch(), each reading falls one
        // tick after a step, at 13, 25 and so on, and not right on the boundary.
        hs.ticks(12);
    }
}

TEST_F(LoadingTest, BarFillsInTwoHundredFramesThenFadesToTheMenuOnce) {
    launch();
    game::loadingScene* l = loadingChild();
    ASSERT_NE(l, nullptr);
    // The first tick on the stage already advanced the bar.
    hs.ticks(198);
    // 1 + 198 = 199 frames at half a percent each make 99.5.
    EXPECT_FLOAT_EQ(l->progressBar->percentage(), 99.5f);
    EXPECT_EQ(menusMade(), 0);
    hs.ticks(1);  // the 200th frame asks for the menu
    EXPECT_EQ(menusMade(), 1);
    // The 200th frame asks for the menu instead of writing 100, so the bar stays at 99.5.
    EXPECT_FLOAT_EQ(l->progressBar->percentage(), 99.5f);
    waitFade();
    EXPECT_EQ(runningName(), "MainMenu");
    hs.seconds(2);
    // Two more seconds would expose a second request for the menu. The single scene below shows
    // that the menu replaced the loading scene and was not pushed on top.
    EXPECT_EQ(menusMade(), 1);
    EXPECT_EQ(hs.stage().sceneCount(), 1);
}

TEST_F(LoadingTest, BackgroundStopsTheBarAndForegroundResumesIt) {
    launch();
    game::loadingScene* l = loadingChild();
    hs.ticks(9);
    // Ten frames have run by now, so this is 5 percent.
    float at = l->progressBar->percentage();
    hs.host().enterBackground();
    hs.ticks(100);
    EXPECT_FLOAT_EQ(l->progressBar->percentage(), at);
    hs.host().enterForeground();
    hs.ticks(1);
    // Exactly one step is added: the 100 ticks spent in the background are not made up for.
    EXPECT_FLOAT_EQ(l->progressBar->percentage(), at + 0.5f);
}

TEST_F(LoadingTest, TheBackKeyDoesNothingWhileLoading) {
    launch();
    hs.key(qb::KeyCode::Back);
    // Both signs of an exit dialog are checked: the global flag and an extra scene on the stage.
    EXPECT_FALSE(game::Global::getGlobalInstance()->exitDialogOpen);
    EXPECT_EQ(hs.stage().sceneCount(), 1);
}

}  // namespace
