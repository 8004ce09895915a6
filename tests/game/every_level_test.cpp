/*
 * Drives the levels one after another through a shared loop that starts a level on a reset fixture
 * and hands the check the running level with its parameter row. The checks act through taps and
 * keys, then read the scene stack, the bridge's messages and the audio record. Because a check is
 * a lambda, a failed ASSERT or a return inside it ends that level's check alone, and the loop goes
 * on to the next level.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputTypes.h"
#include "game/common/Global.h"
#include "game/common/LevelFactory.h"
#include "game/frame/LevelParams.h"
#include "tests/support/LevelFixture.h"

namespace game::test {
namespace {

// The frame's rules, held by every level that is built, on its real layout and art. A level
// that broke one of them (a hint box that never lets go, a lost pause, a second exit dialog)
// fails here whatever its own tests say.
class EveryLevelTest : public LevelFixture {
protected:
    template <class Check>
    void forEachLevel(Check check) {
        // Counts the levels that started, whatever their check finds. Without the lower bound
        // after the loop, a factory that built nothing would let these tests pass with no check
        // run.
        int built = 0;
        for (int n = 1; n <= kLevelCount; ++n) {
            if (!levelFactory(n)) {
                continue;
            }
            SCOPED_TRACE("level " + std::to_string(n));
            // Resets before the level starts, so scene and message counts begin anew: the hint
            // test expects one "level" message per level, not a running total.
            fresh();
            Global::getGlobalInstance()->soundOn = true;
            if (!start(n)) {
                continue;
            }
            ++built;
            check(*level(), *levelParams(n));
        }
        EXPECT_GE(built, 4);
    }
    bool running(LevelShell& l) { return top() == &l && !l.isPaused() && !l.panelOpen; }
};

TEST_F(EveryLevelTest, TheHintBoxOpensClosesAndTheLevelRunsAgain) {
    forEachLevel([&](LevelShell& l, const LevelParams& row) {
        EXPECT_EQ(widget("Button_close").tag(), row.closeButtonTag);
        openHint();
        EXPECT_TRUE(l.panelOpen);
        EXPECT_TRUE(l.isPaused());
        seconds(2);
        EXPECT_EQ(hs().bridge().count("level"), 0) << "the level's timers stand still";
        closeHint();
        EXPECT_TRUE(running(l));
        seconds(1.2);
        EXPECT_EQ(hs().bridge().count("level"), 1) << "and run again once the box is gone";
        openHint();
        EXPECT_TRUE(l.panelOpen) << "the box opens a second time";
        closeHint();
        EXPECT_TRUE(running(l));
    });
}

TEST_F(EveryLevelTest, PauseAndContinueComeBackToARunningLevel) {
    forEachLevel([&](LevelShell& l, const LevelParams&) {
        tap("Button_pause");
        ASSERT_EQ(outcome(), 3);
        tap("Button_continue");
        EXPECT_TRUE(running(l));
        EXPECT_EQ(stage().sceneCount(), 1);
    });
}

TEST_F(EveryLevelTest, TheBackKeyOpensOneExitDialogAndItsBackKeyCloses) {
    forEachLevel([&](LevelShell& l, const LevelParams&) {
        key(qb::KeyCode::Back);
        EXPECT_EQ(topName(), "ExitLayer");
        EXPECT_EQ(stage().sceneCount(), 2);
        key(qb::KeyCode::Back);
        EXPECT_TRUE(running(l));
        key(qb::KeyCode::Back);
        EXPECT_EQ(stage().sceneCount(), 2) << "and it opens again";
    });
}

TEST_F(EveryLevelTest, TheRowsMusicPlays) {
    forEachLevel([&](LevelShell&, const LevelParams& row) {
        if (!row.music) {
            EXPECT_EQ(music(), "") << "a level without music starts none";
            return;
        }
        EXPECT_EQ(music(), row.music);
        EXPECT_EQ(hs().audio().musicLooping(), row.musicLoops);
    });
}

TEST_F(EveryLevelTest, ABackKeyInThePausesTickOpensNoSecondCover) {
    forEachLevel([&](LevelShell& l, const LevelParams&) {
        qb::Vec2 pause = centre("Button_pause");
        press(pause);
        // The lift that completes the pause tap and the back key are both given to the host before
        // the next tick, so they compete in it. The second tick gives a second cover time to
        // appear, which a third scene on the stage would show.
        hs().host().touchUp(0, pause);
        hs().host().keyTap(qb::KeyCode::Back);
        hs().ticks(2);
        EXPECT_EQ(outcome(), 3);
        EXPECT_EQ(stage().sceneCount(), 2) << "the pause overlay alone";
        tap("Button_continue");
        EXPECT_TRUE(running(l));
    });
}

}  // namespace
}  // namespace game::test
