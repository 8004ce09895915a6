/*
 * Plays Level 11 with simulated fingers and reads back what came of it: positions and boxes of the
 * bus, tree and buttons, effects played, and the outcome code, where 0 is undecided, 1 success, 2
 * failure and 3 the pause overlay. Table tests rebuild the level for each row with fresh() and
 * begin(), so no row inherits another's state. A test that times the journey calls markStart()
 * just before startBus(), because the clock counts frames from that mark. The start button at
 * first covers the pause button, so a test that wants to stop the bus drags it clear first.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "game/common/Global.h"
#include "game/kit/Boxes.h"
#include "game/levels/Level11.h"
#include "tests/support/LevelFixture.h"

namespace {

using game::Level11;
using game::test::kWindowShapes;
using game::test::WindowShape;
namespace kit = game::kit;

// Level 11 with the real assets: the sizes of the bus, the tree and the blast decide where the
// bus meets what, at every aspect.
class Level11Test : public game::test::LevelFixture {
protected:
    Level11* begin(qb::Size framePixels = {960, 540}) {
        level11 = start<Level11>(framePixels);
        return level11;
    }
    qb::Vec2 at(const char* name) { return find(name).position(); }
    float busX() { return at("Image_car").x; }
    // Lets 0.2 s of game time pass to find out, so a call also moves the bus, the bomb's countdown
    // and the journey clock on.
    bool busMoves() {
        float before = busX();
        seconds(0.2);
        return busX() > before;
    }

    // The first press on the start button, dragged up by `dy` (0: a plain tap).
    void startBus(float dy = 0) {
        // The finger goes down on the button's centre, so `dy` is also how far the button is
        // carried. The tests pass 110 where they need the pause button uncovered. A failed ASSERT
        // returns from this helper alone, and the calling test runs on.
        swipe(centre("Image_btnStart"), {0, dy});
        ASSERT_TRUE(level11->hasStarted());
    }
    void liftTree() { swipe(centre("Image_tree"), {0, 140}); }
    void pressPause() { tap(centre("Image_btnPause")); }
    // Seconds of game time since the first press on the start button.
    void untilJourneyTime(double t) { seconds(t - journeyClock()); }
    // Counts stage frames at 60 a second, so it runs on while the bus is stopped. With the mark at
    // frame 100, frame 400 reads as 5 s. A time given to untilJourneyTime() must lie ahead of this
    // clock, because the helper waits for the difference.
    double journeyClock() { return (hs().stage().frame() - startFrame) / 60.0; }
    void markStart() { startFrame = hs().stage().frame(); }

    Level11* level11 = nullptr;
    unsigned long long startFrame = 0;
};

TEST_F(Level11Test, TheSizesMakeEveryRoadEndAsIntendedAtEveryAspect) {
    enum Play { kLeftAlone, kTreeUpNoStop, kStopShortOfTheBomb };
    struct Case {
        const char* what;
        Play play;
        int outcome;
        bool crashed;
    } cases[] = {
        {"an undisturbed bus hits the tree", kLeftAlone, 2, true},
        {"past the tree without a stop, the blast catches it", kTreeUpNoStop, 2, true},
        {"stopped short of the bomb, sent on after the blast: it arrives", kStopShortOfTheBomb, 1,
         false},
    };
    for (const game::test::WindowShape& shape : game::test::kWindowShapes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + shape.what);
            fresh();
            begin(shape.pixels);
            markStart();
            // The third play needs the pause button later, so its start drag carries the start
            // button off it.
            startBus(c.play == kStopShortOfTheBomb ? 110 : 0);
            if (c.play != kLeftAlone) {
                liftTree();
            }
            if (c.play == kStopShortOfTheBomb) {
                untilJourneyTime(5);
                pressPause();
                ASSERT_TRUE(level11->isPaused());
                // The bus stands from 5 s until 0.2 s after the blast has faded; the margin keeps
                // the restart clear of the blast's last frames.
                untilJourneyTime(Level11::kBombDelay + Level11::kBlastSeconds + 0.2);
                EXPECT_FALSE(find("Image_huohua").isVisible());
                tap(centre("Image_btnStart"));
            }
            bool crashedBeforeTheBlast = false;
            EXPECT_TRUE(until(20, [&] {
                // An outcome of 2 alone would not tell the tree from the blast. A crash seen while
                // the blast is hidden and the clock is short of kBombDelay is put down to the
                // tree, and the flag keeps that finding while the run goes on to its outcome.
                if (level11->hasCrashed() && !find("Image_huohua").isVisible() &&
                    journeyClock() < Level11::kBombDelay) {
                    crashedBeforeTheBlast = true;
                }
                return outcome() != 0;
            }));
            EXPECT_EQ(outcome(), c.outcome);
            EXPECT_EQ(level11->hasCrashed(), c.crashed);
            EXPECT_EQ(crashedBeforeTheBlast, c.play == kLeftAlone) << "crashed on the wrong thing";
        }
    }
}

// The drag distances bracket the point where the two buttons part: after 60 up they still meet,
// after 70 they do not. The last row presses 40 below the centre of the uncovered button, which
// must not stop the bus either.
TEST_F(Level11Test, ThePauseButtonWorksOnlyOnceTheStartButtonIsOffIt) {
    struct Case {
        const char* what;
        float startDragged;  // up, by the first press
        qb::Vec2 pressAt;    // from the pause button's centre
        bool stops;
    } cases[] = {
        {"covered: a press on its rim around the start button", 0, {55, 0}, false},
        {"half uncovered: the two still meet", 60, {0, 0}, false},
        {"dragged clear of it", 70, {0, 0}, true},
        {"dragged clear, a press beside it", 70, {0, -40}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        startBus(c.startDragged);
        // Counted after startBus(), whose own press clicks too. A refused press must add nothing:
        // a click would mean that the start button had taken it, since a press there while driving
        // clicks.
        int clicks = effectsPlayed("sounds/btn.mp3");
        tap(centre("Image_btnPause") + c.pressAt);
        EXPECT_EQ(level11->isPaused(), c.stops);
        EXPECT_EQ(busMoves(), !c.stops);
        EXPECT_EQ(effectsPlayed("sounds/btn.mp3") - clicks, c.stops ? 1 : 0);
        EXPECT_EQ(hs().audio().isEffectPlaying(level11->engineSoundHandle()), !c.stops);
    }
}

TEST_F(Level11Test, APressOnTheStartButtonStartsResumesOrDrags) {
    enum Before { kWaiting, kDriving, kPaused };
    struct Case {
        const char* what;
        Before before;
        int engineStarts;  // by this press
        bool buttonFollows;
    } cases[] = {
        {"the first press starts the bus and drags the button", kWaiting, 1, true},
        {"a press while driving only clicks and drags", kDriving, 0, true},
        {"a press that resumes starts no drag", kPaused, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        if (c.before != kWaiting) {
            startBus(110);
        }
        if (c.before == kPaused) {
            pressPause();
        }
        seconds(1);
        // After a second's wait a driving bus has left its starting place, so a press that began
        // the journey again would show as a fall below this value.
        float busBefore = busX();
        int engines = effectsPlayed("sounds/drive_car.mp3");
        int clicks = effectsPlayed("sounds/btn.mp3");
        qb::Vec2 button = at("Image_btnStart");
        drag(centre("Image_btnStart"), centre("Image_btnStart") + qb::Vec2(80, 0));
        EXPECT_EQ(effectsPlayed("sounds/drive_car.mp3") - engines, c.engineStarts);
        EXPECT_EQ(effectsPlayed("sounds/btn.mp3") - clicks, 1);
        // The two checks together rule out a partial move: the button has gone the whole 80 or not
        // moved at all.
        EXPECT_EQ(at("Image_btnStart") == button + qb::Vec2(80, 0), c.buttonFollows);
        EXPECT_EQ(at("Image_btnStart") == button, !c.buttonFollows);
        release();
        EXPECT_GE(busX(), busBefore);
        EXPECT_EQ(find("Image_car").runningActionCount(), 1) << "a second journey";
        EXPECT_TRUE(busMoves());
        EXPECT_FALSE(level11->isPaused());
    }
}

// The grips put the finger off the button's centre, so reaching an edge asks for more than the
// button may do. Held 50 right of its centre and drawn to x = 0, an unlimited button would have
// its centre at -50; held 20 below and drawn to the top, it would end 20 above the window.
TEST_F(Level11Test, TheStartButtonIsNeverDraggedOutOfReach) {
    // Grabbed by one end and drawn past an edge of the window, it stops with its box at the
    // edge; the paused bus can still be started again from where it lies.
    struct Case {
        const char* what;
        qb::Vec2 grip;  // from the button's centre
        qb::Vec2 to;    // where the finger goes, as fractions of the window
    } cases[] = {
        {"past the left edge", {50, 0}, {0, 0.6f}},
        {"past the top", {0, -20}, {0.5f, 1}},
        {"past the bottom right corner", {-50, 20}, {1, 0}},
    };
    for (const WindowShape& shape : kWindowShapes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(shape.what) + ", " + c.what);
            fresh();
            begin(shape.pixels);
            qb::Size win = hs().win();
            qb::Vec2 from = centre("Image_btnStart") + c.grip;
            qb::Vec2 to{c.to.x * win.width, c.to.y * win.height};
            press(from);
            moveTo(from + (to - from) * 0.5f);
            moveTo(to);
            release(to);
            ASSERT_TRUE(level11->hasStarted());
            qb::Rect box = level11->startBox();
            EXPECT_GE(box.minX(), 0);
            EXPECT_GE(box.minY(), 0);
            EXPECT_LE(box.maxX(), win.width);
            EXPECT_LE(box.maxY(), win.height);
            if (kit::meets(level11->pauseBox(), box)) {
                continue;  // still over the pause button: nothing to pause with
            }
            pressPause();
            ASSERT_TRUE(level11->isPaused());
            tap(kit::centreOf(box));
            EXPECT_FALSE(level11->isPaused());
            EXPECT_TRUE(busMoves());
        }
    }
}

// The sideways part of a drag is dropped: a finger that goes 60 left and 90 up lifts the tree by
// 90.
TEST_F(Level11Test, TheTreeLiftsStraightUpOnlyOnceTheBusRuns) {
    struct Case {
        const char* what;
        bool started;
        qb::Vec2 by;
        qb::Vec2 moved;
    } cases[] = {
        {"before the first start it stays", false, {0, 120}, {0, 0}},
        {"after the start it follows the finger up", true, {0, 120}, {0, 120}},
        {"and only up and down", true, {-60, 90}, {0, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        if (c.started) {
            startBus();
        }
        qb::Vec2 tree = at("Image_tree");
        swipe(centre("Image_tree"), c.by);
        EXPECT_EQ(at("Image_tree"), tree + c.moved);
        EXPECT_EQ(level11->hasStarted(), c.started) << "the tree started the bus";
    }
}

// The journey clock runs through the stops, and so must the bomb's countdown. The tree is lifted
// in each row because a bus that hits it would end the run before the bomb is due.
TEST_F(Level11Test, TheBombGoesOffTwelveSecondsAfterTheFirstStartWhateverThePauses) {
    struct Case {
        const char* what;
        double stops[4];  // stop, go, stop, go: journey times; 0 ends the list
    } cases[] = {
        {"never stopped", {0}},
        {"stopped from 1 s to 11 s", {1, 11, 0}},
        {"stopped twice", {2, 4, 6, 9}},
        {"stopped at the moment it goes off", {11.9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        markStart();
        startBus(110);
        liftTree();
        // Even entries stop the bus and odd ones send it on. {1, 11, 0} stops at 1 s, goes at 11 s
        // and ends at the 0; the row with four times has no 0 and is ended by i < 4. In the last
        // row the bus is still stopped when the bomb goes off.
        for (int i = 0; i < 4 && c.stops[i] > 0; ++i) {
            untilJourneyTime(c.stops[i]);
            tap(centre(i % 2 == 0 ? "Image_btnPause" : "Image_btnStart"));
        }
        // Three frames on either side of the due time bracket the change from bomb to blast, so a
        // countdown held up by a stop of seconds would fail the next checks.
        untilJourneyTime(Level11::kBombDelay - 0.05);
        EXPECT_TRUE(find("Image_bomb").isVisible());
        EXPECT_FALSE(find("Image_huohua").isVisible());
        untilJourneyTime(Level11::kBombDelay + 0.05);
        EXPECT_FALSE(find("Image_bomb").isVisible());
        EXPECT_TRUE(find("Image_huohua").isVisible());
        EXPECT_EQ(effectsPlayed("sounds/boom.mp3"), 1);
        untilJourneyTime(Level11::kBombDelay + Level11::kBlastSeconds + 0.05);
        EXPECT_FALSE(find("Image_huohua").isVisible()) << "the blast never faded";
    }
}

TEST_F(Level11Test, AfterACrashTouchesAreRefusedWhileTheHudWorks) {
    begin();
    // The tree stays down so that the bus crashes by itself. The start button is dragged clear so
    // that the later tap on the pause button is refused because of the crash, not because the
    // button is covered.
    startBus(110);
    ASSERT_TRUE(until(6, [&] { return level11->hasCrashed(); }));
    qb::Vec2 tree = at("Image_tree");
    qb::Vec2 button = at("Image_btnStart");
    int clicks = effectsPlayed("sounds/btn.mp3");
    // Created after the crash, so that the lines of the start drag stay out of it.
    qb::LogCapture log;
    swipe(centre("Image_tree"), {0, 140});
    swipe(centre("Image_btnStart"), {0, -60});
    tap(centre("Image_btnPause"));
    EXPECT_EQ(at("Image_tree"), tree);
    EXPECT_EQ(at("Image_btnStart"), button);
    EXPECT_EQ(effectsPlayed("sounds/btn.mp3"), clicks);
    EXPECT_TRUE(log.contains("TouchBegan"));
    EXPECT_FALSE(log.contains("TouchEnded")) << "a refused touch was claimed";
    tap("Button_pause");
    hs().ticks(1);
    EXPECT_EQ(outcome(), 3);
}

TEST_F(Level11Test, ATouchInsideTheTreeAndTheStartButtonGrabsTheTree) {
    begin();
    startBus();
    // The start button laid over the top of the tree.
    qb::Vec2 overlap = centre("Image_tree") + qb::Vec2(0, 40);
    // Moves the button by the difference of the two points, so its centre ends on the overlap and
    // the next press there lies inside both boxes.
    swipe(centre("Image_btnStart"), overlap - centre("Image_btnStart"));
    qb::Vec2 tree = at("Image_tree");
    qb::Vec2 button = at("Image_btnStart");
    swipe(overlap, {0, 100});
    EXPECT_EQ(at("Image_tree"), tree + qb::Vec2(0, 100));
    EXPECT_EQ(at("Image_btnStart"), button);
}

// The open box splits the level's work: the bus travels on, while its frame animation and the
// crash test stand still. Once the bus has come out beyond the tree, closing the box must not
// bring the crash after all.
TEST_F(Level11Test, WithTheHintBoxOpenTheJourneyGoesOnWhileTheCrashTestWaits) {
    begin();
    startBus();
    openHint();
    std::string frame = frameOf("Image_car");
    // Long enough for the bus to drive right through the tree.
    ASSERT_TRUE(until(8, [&] { return level11->busBand().minX() > level11->treeBox().maxX(); }));
    EXPECT_FALSE(level11->hasCrashed());
    EXPECT_EQ(frameOf("Image_car"), frame) << "the bus's frames ran on";
    closeHint();
    EXPECT_FALSE(level11->hasCrashed());
    // This call lets 0.2 s pass, which gives the picture time to change before the next check, so
    // the two lines cannot be swapped.
    EXPECT_TRUE(busMoves());
    EXPECT_NE(frameOf("Image_car"), frame);
}

TEST_F(Level11Test, ADragStaysWithTheFingerThatHoldsIt) {
    struct Case {
        const char* what;
        bool hintInBetween;  // the lift of the first finger goes unheard under the hint box
    } cases[] = {
        {"a second finger stops the bus while the first holds the tree", false},
        {"a press after a lift lost under the hint box moves nothing", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        startBus(110);
        qb::Vec2 tree = at("Image_tree");
        qb::Vec2 grip = centre("Image_tree");
        if (c.hintInBetween) {
            // The second finger holds the tree, the first opens the hint box.
            drag(grip, grip + qb::Vec2(0, 100), 4, 1);
            openHint();
            release(grip + qb::Vec2(0, 100), 1);
            closeHint();
            // The same finger number comes down again, 100 above the tree's new centre. A hold
            // that had outlived the unheard lift would let the next move carry the tree along.
            press(grip + qb::Vec2(0, 200), 1);
            moveTo(grip + qb::Vec2(0, 250), 1);
            EXPECT_EQ(at("Image_tree"), tree + qb::Vec2(0, 100));
            release(grip + qb::Vec2(0, 250), 1);
        } else {
            drag(grip, grip + qb::Vec2(0, 100));
            qb::Vec2 stop = centre("Image_btnPause");
            press(stop, 1);
            // The second finger moves by (4, -4) while the first keeps still, so a tree that
            // followed whichever finger moves would leave its place here.
            moveTo(stop + qb::Vec2(4, -4), 1);
            release(stop + qb::Vec2(4, -4), 1);
            EXPECT_TRUE(level11->isPaused());
            EXPECT_EQ(at("Image_tree"), tree + qb::Vec2(0, 100));
            moveTo(grip + qb::Vec2(0, 120));
            EXPECT_EQ(at("Image_tree"), tree + qb::Vec2(0, 120));
            release(grip + qb::Vec2(0, 120));
        }
    }
}

TEST_F(Level11Test, TheEngineLoopsOnlyWithSoundOnAndNeverOutlivesTheLevel) {
    struct Case {
        const char* what;
        bool soundOn;
        int effects;  // started by the first press: the click and the engine
    } cases[] = {
        {"sound on", true, 2},
        {"sound off", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        game::Global::getGlobalInstance()->soundOn = c.soundOn;
        begin();
        startBus();
        EXPECT_EQ(effectsPlayed("sounds/btn.mp3") + effectsPlayed("sounds/drive_car.mp3"),
                  c.effects);
        // The handle is copied while the level is there, since `level11` must not be used once the
        // map has replaced it.
        int engine = level11->engineSoundHandle();
        EXPECT_EQ(hs().audio().isEffectPlaying(engine), c.soundOn);
        // Left from the pause overlay, the level takes its engine with it.
        tap("Button_pause");
        hs().ticks(1);
        ASSERT_EQ(outcome(), 3);
        tap(centre("Button_menu"));
        seconds(1);
        EXPECT_EQ(topName(), "LevelWorld");
        EXPECT_FALSE(hs().audio().isEffectPlaying(engine));
    }
}

}  // namespace
