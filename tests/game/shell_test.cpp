/*
 * Runs a test level inside the common level frame and checks what that frame supplies: layout,
 * music, hint box, pause, exit dialog, touches and the hand-off of results. start() picks a row of
 * level parameters, and many tables below list how rows differ. Scene changes take effect on a
 * tick, so tests that call the level directly advance one before looking at the top scene. Two
 * kinds of standstill recur: the open hint box pauses the level in place, while an overlay or
 * dialog covers it with another scene.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/RecordingAudio.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/common/Global.h"
#include "game/frame/LevelShell.h"
#include "game/frame/SucFaiPauLayer.h"
#include "tests/game/TestLevel.h"
#include "tests/support/FrameFixture.h"

namespace game::test {
namespace {

using Kind = qb::AudioEvent::Kind;

class ShellTest : public FrameFixture {
protected:
    // Returns null when the level could not be created, after recording the failure, so that a
    // broken row does not bring down the whole run.
    TestLevel* start(int row = 3) {
        auto level = TestLevel::create(row);
        EXPECT_TRUE(level) << "row " << row;
        return level ? hs().run(level) : nullptr;
    }
};

TEST_F(ShellTest, BuildsTheFrameFromTheLevelsRow) {
    struct Case {
        int row;
        const char* music;  // null: the music that played before goes on
        bool loops;
        int uiLayerZ, hudZ;
    };
    const Case cases[] = {
        {1, "sounds/bg1.mp3", true, 4, 10}, {2, "sounds/bg2.mp3", false, 2, 2},
        {3, "sounds/bg3.mp3", true, 2, 2},  {5, nullptr, false, 2, 2},
        {7, "sounds/bg3.mp3", true, 2, 2},  {8, "sounds/bg8.mp3", false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        fresh();
        // Something must already be playing, or row 5, which names no music, could not show that
        // the earlier piece goes on.
        stage().audio().playMusic("sounds/main.mp3", true);
        TestLevel* level = start(c.row);
        ASSERT_NE(level, nullptr);
        qb::Size win = hs().win();
        EXPECT_EQ(level->className(), "Level" + std::to_string(c.row));
        EXPECT_EQ(level->uiLayer->localZOrder(), c.uiLayerZ);
        EXPECT_EQ(level->hudRoot->localZOrder(), c.hudZ);
        EXPECT_EQ(level->background->localZOrder(), 0);
        EXPECT_EQ(hs().audio().currentMusic(), c.music ? c.music : "sounds/main.mp3");
        // Looping is checked only where the row starts its own music; otherwise the setting
        // belongs to the piece from before.
        if (c.music) {
            EXPECT_EQ(hs().audio().musicLooping(), c.loops);
        }

        qb::Widget* pause = widget("Button_pause");
        qb::Widget* prompt = widget("Button_prompt");
        qb::Size corner = widget("Image_corner")->contentSize();
        EXPECT_EQ(pause->tag(), 2);
        EXPECT_EQ(prompt->tag(), 3);
        // The margins follow the sizes of the pictures. A pause button 100 wide sits 60 from the
        // right edge, at x = 1140 in a window 1200 wide.
        EXPECT_FLOAT_EQ(pause->positionX(), win.width - 0.6f * pause->contentSize().width);
        EXPECT_FLOAT_EQ(pause->positionY(), win.height - 0.8f * corner.height);
        EXPECT_FLOAT_EQ(prompt->positionX(), corner.width + prompt->contentSize().width);
        EXPECT_EQ(widget("Button_close")->tag(), level->params().closeButtonTag);
        // A closed hint box waits exactly one window height up, out of sight; opening it slides it
        // down to 0.
        EXPECT_FLOAT_EQ(widget("Panel_box")->positionY(), win.height);
    }
}

TEST_F(ShellTest, ANarrowBackgroundWidensByTheRowsFitAndTheSceneryWithIt) {
    struct Case {
        int row;
        qb::Size pixels;
        bool widened;  // the window is wider than the background picture
        bool uniform;
    };
    const Case cases[] = {
        {1, {1400, 540}, true, true}, {2, {1400, 540}, true, true},   {3, {1400, 540}, true, false},
        {1, {960, 540}, false, true}, {3, {1024, 768}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " at " +
                     std::to_string(static_cast<int>(c.pixels.width)) + " px wide");
        fresh();
        qb::HeadlessOptions options;
        options.framePixels = c.pixels;
        useStage(std::move(options));
        TestLevel* level = start(c.row);
        ASSERT_NE(level, nullptr);
        qb::Size win = hs().win();
        qb::Sprite& bg = *level->background;
        float w = bg.contentSize().width;
        ASSERT_EQ(w < win.width, c.widened) << "background " << w << " wide";
        // A background 1000 wide in a window 1250 wide gets the factor 1.25. Rows with a uniform
        // fit use it on both axes; row 3 stretches only the width and keeps the height at 1.
        float factor = c.widened ? win.width / w : 1.0f;
        EXPECT_FLOAT_EQ(bg.scaleX(), factor);
        EXPECT_FLOAT_EQ(bg.scaleY(), c.uniform ? factor : 1.0f);
        // The level reports the width factor even where the height is not scaled.
        EXPECT_FLOAT_EQ(level->backgroundScale(), factor);
        EXPECT_EQ(bg.position(), qb::Vec2(win.width / 2, win.height / 2));
        if (c.uniform) {
            // Scenery laid over the background has to get the same scale and place, or the two
            // pictures would drift apart on wide windows.
            qb::Sprite* front = level->addForeground("bg/bg.jpg", 1);
            EXPECT_FLOAT_EQ(front->scaleX(), factor);
            EXPECT_FLOAT_EQ(front->scaleY(), factor);
            EXPECT_EQ(front->position(), bg.position());
            EXPECT_EQ(front->localZOrder(), 1);
        }
    }
}

TEST_F(ShellTest, SoundOffStartsNoMusic) {
    Global::getGlobalInstance()->soundOn = false;
    start(3);
    EXPECT_EQ(hs().audio().count(Kind::MusicPlay), 0);
    tap("Button_prompt");
    // In a level, sound off means that the button's effect is not even requested. The main menu
    // still plays it and relies on the volume being 0.
    EXPECT_EQ(hs().audio().count(Kind::EffectPlay, "sounds/btn.mp3"), 0);
}

TEST_F(ShellTest, HintBoxPausesTheLevelWhileTheHudStaysLive) {
    TestLevel* level = start(3);
    hs().seconds(1);
    // The count before the box opens; it must not move while the box is up, however long that
    // lasts.
    int before = level->timerFirings;
    EXPECT_GT(before, 5);

    tap("Button_prompt");
    EXPECT_TRUE(level->panelOpen);
    EXPECT_TRUE(level->isPaused());
    EXPECT_EQ(level->hintOpened, 1);
    EXPECT_EQ(widget("txtTishi")->className(), "Text");
    EXPECT_EQ(static_cast<qb::Text*>(widget("txtTishi"))->text(), "Close Shot.");
    hs().seconds(2);
    EXPECT_EQ(level->timerFirings, before) << "the level's timers stand still";
    // The box moves although the level is paused, so its slide must not depend on the level's own
    // timers.
    EXPECT_FLOAT_EQ(widget("Panel_box")->positionY(), 0) << "the box's own slide runs";

    // Touches on the level, the hint button and the back key do nothing meanwhile.
    hs().tap({300, 200});
    EXPECT_EQ(level->singleTouches, 0);
    tap("Button_prompt");
    EXPECT_EQ(level->hintOpened, 1);
    key(qb::KeyCode::Back);
    EXPECT_FALSE(Global::getGlobalInstance()->exitDialogOpen);

    tap("Button_close");
    // The flag drops only when the closing slide has ended. Until then the level stays paused, so
    // a touch cannot reach it behind a box still in view.
    EXPECT_TRUE(level->panelOpen) << "still sliding";
    hs().seconds(0.7);
    EXPECT_FALSE(level->panelOpen);
    EXPECT_FALSE(level->isPaused());
    EXPECT_EQ(level->hintClosed, 1);
    EXPECT_TRUE(widget("Panel_box")->isVisible()) << "row 3 leaves the box shown, above the top";
    hs().seconds(1);
    EXPECT_GT(level->timerFirings, before + 5);
    hs().tap({300, 200});
    EXPECT_EQ(level->singleTouches, 1);
}

TEST_F(ShellTest, PauseWhileTheHintBoxIsOpenFollowsTheRow) {
    struct Case {
        int row;
        bool pauses;
        bool boxHiddenAfterClose;
    };
    // Row 3 ignores the pause button while the box is open. Rows 1 and 2 let the overlay come up
    // over the box, and the box is still open after the return.
    for (Case c : {Case{3, false, false}, Case{1, true, true}, Case{2, true, true}}) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        fresh();
        TestLevel* level = start(c.row);
        tap("Button_prompt");
        tap("Button_pause");
        EXPECT_EQ(topName(), c.pauses ? "SucFaiPauLayer" : level->className());
        if (c.pauses) {
            tap("Button_continue", "Panel_pause");
            EXPECT_EQ(top(), level);
        }
        EXPECT_TRUE(level->panelOpen);
        tap("Button_close");
        hs().seconds(0.7);
        EXPECT_FALSE(level->panelOpen);
        EXPECT_EQ(widget("Panel_box")->isVisible(), !c.boxHiddenAfterClose);
    }
}

TEST_F(ShellTest, LevelMessageWaitsExactlyAsLongAsTheLevelIsCovered) {
    enum class Cover { None, HintBox, PauseOverlay, ExitDialog };
    for (Cover cover : {Cover::None, Cover::HintBox, Cover::PauseOverlay, Cover::ExitDialog}) {
        SCOPED_TRACE(static_cast<int>(cover));
        fresh();
        TestLevel* level = start(3);
        int frames = 0, stood = 0;
        // Counts each frame, and separately those in which the level stood still. All frames of
        // this test have to pass through here for the sum at the end to hold.
        auto tick = [&](int n = 1) {
            for (int i = 0; i < n; ++i) {
                hs().ticks(1);
                ++frames;
                stood += level->isActive() ? 0 : 1;
            }
        };
        // Taps by hand with one counted frame after each half, because frames run inside the
        // fixture's own tap would be missing from the count.
        auto tapOn = [&](const char* name, const char* panel) {
            qb::Widget* w = qb::Widget::findIn(top(), panel)->find(name);
            ASSERT_NE(w, nullptr) << name;
            qb::Vec2 at{w->worldBox().midX(), w->worldBox().midY()};
            hs().host().touchDown(0, at);
            tick();
            hs().host().touchUp(0, at);
            tick();
        };
        tick(30);
        switch (cover) {
            case Cover::None:
                break;
            case Cover::HintBox:
                tapOn("Button_prompt", "Panel_btn");
                tick(120);
                tapOn("Button_close", "Panel_box");
                break;
            case Cover::PauseOverlay:
                tapOn("Button_pause", "Panel_btn");
                tick(120);
                tapOn("Button_continue", "Panel_pause");
                break;
            case Cover::ExitDialog:
                hs().host().keyTap(qb::KeyCode::Back);
                tick(120);
                // A second back key answers the dialog with "no", which uncovers the level again.
                hs().host().keyTap(qb::KeyCode::Back);
                break;
        }
        // The limit of 1000 frames ends the loop if the message never comes; the check after it
        // then fails instead of the test hanging.
        while (hs().bridge().count("level") == 0 && frames < 1000) {
            tick();
        }
        // 1.2 s of running time: 72 frames, the one of start() included, plus every frame the
        // level stood still.
        EXPECT_EQ(frames + 1, 72 + stood);
        if (cover != Cover::None) {
            // Guards against an empty proof: a cover that never took effect would leave stood at 0
            // and still satisfy the sum.
            EXPECT_GT(stood, 119);
        }
        EXPECT_EQ(level->levelMessages, 1);
        EXPECT_EQ(hs().bridge().last("level")->value.asMap().at("test_message").asText(),
                  "Hello from your game!");
    }
}

TEST_F(ShellTest, BackKeyOpensTheExitDialogOnceAndAlwaysClicks) {
    TestLevel* level = start(3);
    key(qb::KeyCode::Enter);
    EXPECT_EQ(top(), level);
    EXPECT_EQ(hs().audio().count(Kind::EffectPlay, "sounds/btnclick.ogg"), 1);

    key(qb::KeyCode::Back);
    EXPECT_EQ(topName(), "ExitLayer");
    EXPECT_TRUE(Global::getGlobalInstance()->exitDialogOpen);
    EXPECT_EQ(stage().sceneCount(), 2);

    tap("exit_no");
    EXPECT_EQ(top(), level);
    // No dialog is on the stage now, so only the flag can hold back the second one.
    Global::getGlobalInstance()->exitDialogOpen = true;  // as if a dialog were still up
    key(qb::KeyCode::Back);
    EXPECT_EQ(top(), level);
    EXPECT_EQ(stage().sceneCount(), 1);
}

TEST_F(ShellTest, AnOutcomeIsHandedOffOncePerLevel) {
    TestLevel* level = start(3);
    // Two walkers of one tick, and a timer besides.
    level->callbackToSucOrFail(nullptr, 1);
    level->callbackToSucOrFail(nullptr, 1);
    // The success was first, so this later failure in the same tick must not change the outcome or
    // add another overlay.
    level->toFail(0);
    hs().ticks(1);
    ASSERT_EQ(topName(), "SucFaiPauLayer");
    EXPECT_EQ(static_cast<SucFaiPauLayer*>(top())->outcome, 1);
    EXPECT_EQ(stage().sceneCount(), 2);
    EXPECT_FALSE(level->isScheduled("count")) << "callbackToSucOrFail stops the level's timers";
    // The hand-off stays used up after the overlay has arrived, not just within its own tick.
    level->toSuccess(0);
    hs().ticks(1);
    EXPECT_EQ(stage().sceneCount(), 2);
}

TEST_F(ShellTest, TimerHandOffLeavesTheLevelsTimersRegistered) {
    TestLevel* level = start(3);
    level->toSuccess(0);
    hs().ticks(1);
    // Unlike callbackToSucOrFail, this way out leaves the timers in place; only being covered
    // holds them still.
    EXPECT_TRUE(level->isScheduled("count"));
    int firings = level->timerFirings;
    hs().seconds(1);
    EXPECT_EQ(level->timerFirings, firings) << "covered, they stand still";
}

TEST_F(ShellTest, AResultInThePausesTickFollowsWhenThePauseEnds) {
    TestLevel* level = start(3);
    // Calls the button's handler directly, because a tap would run frames and the result would no
    // longer fall into the same tick.
    level->btnTouchEvent(widget("Button_pause"), qb::TouchEventType::Ended);
    level->handOff(2);
    hs().ticks(1);
    ASSERT_EQ(topName(), "SucFaiPauLayer");
    // The pause wins the tick, and the result is kept until the level is uncovered. Without that,
    // a failure in this moment would be lost.
    EXPECT_EQ(static_cast<SucFaiPauLayer*>(top())->outcome, 3);
    EXPECT_EQ(stage().sceneCount(), 2);

    tap("Button_continue", "Panel_pause");
    hs().ticks(1);
    ASSERT_EQ(topName(), "SucFaiPauLayer");
    EXPECT_EQ(static_cast<SucFaiPauLayer*>(top())->outcome, 2);
    EXPECT_EQ(stage().sceneCount(), 2);
}

TEST_F(ShellTest, TagsTheShellDoesNotTakeGoToTheLevel) {
    struct Case {
        int row;
        int closeTag;
    };
    for (Case c : {Case{3, 5}, Case{4, 0}}) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        fresh();
        TestLevel* level = start(c.row);
        // If the row closes its box with the very tag the level's own button has, that button is
        // left alone, and the list of buttons passed to the level must stay empty.
        if (c.closeTag != TestLevel::kOwnButtonTag) {
            tap("Button_own");
            ASSERT_EQ(level->buttons.size(), 1u);
            EXPECT_EQ(level->buttons[0], TestLevel::kOwnButtonTag);
        }
        tap("Button_prompt");
        hs().seconds(0.7);
        tap("Button_close");
        hs().seconds(0.7);
        // The close tag belongs to the row, so the shell must compare with the row's value and not
        // with a fixed number.
        EXPECT_FALSE(level->panelOpen) << "the close tag " << c.closeTag << " closes the box";
        EXPECT_EQ(level->buttons.size(), c.closeTag == TestLevel::kOwnButtonTag ? 0u : 1u);
    }
}

TEST_F(ShellTest, MultiTouchRowsGetEveryFingerInsteadOfSingleTouches) {
    for (int row : {3, 12}) {
        SCOPED_TRACE("row " + std::to_string(row));
        fresh();
        TestLevel* level = start(row);
        // Two fingers in one event: a multi-touch row gets one call for both, any other row one
        // single touch per finger.
        hs().host().touchesDown({{0, {300, 200}}, {1, {320, 220}}});
        hs().ticks(1);
        bool multi = level->params().multiTouch;
        EXPECT_EQ(level->multiTouchEvents, multi ? 1 : 0);
        EXPECT_EQ(level->singleTouches, multi ? 0 : 2);
    }
}

TEST_F(ShellTest, TheHintShownIsTheLevelsOwn) {
    // Level 9 is current while row 5 is running, so the text shows that the hint follows the level
    // itself and not the global number.
    Global::getGlobalInstance()->setCurrentLevel(9);
    start(5);
    tap("Button_prompt");
    EXPECT_EQ(static_cast<qb::Text*>(widget("txtTishi"))->text(), "Prevent flower \nwithered.");
}

}  // namespace
}  // namespace game::test
