/*
 * Plays Level5 through simulated touches and timed waits, then reads its state, pictures and
 * outcome back. A case starts the level with `begin`, which must come first because the helpers
 * read positions through `level5`; `grabCan` then puts a finger down and `holdCanAt` carries the
 * can to a spot from `canSpot`. Timed checks sit a little before and a little after the moment in
 * question, so both an early and a late event fail. In the tests, outcome 0 means still playing, 1
 * won and 2 lost. Table-driven tests call `fresh` before `begin` in each case, so that cases do
 * not build on one another.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/common/Global.h"
#include "game/kit/Boxes.h"
#include "game/levels/Level5.h"
#include "tests/support/LevelFixture.h"

namespace game::test {
namespace {

// Counted after a press to tell whether a tool was picked up with the sound on.
constexpr const char* kButton = "sounds/btn.mp3";

// Level 5 on the headless host with the real built assets.
class Level5Test : public LevelFixture {
protected:
    // Names for where the can is held. `canSpot` turns them into coordinates of the running level,
    // so the case tables can be written before any level exists.
    enum class Spot { Sun, Pot, Flower, Home };

    // Replaces `level5` on each call, so positions and areas must be read again after it; those of
    // an earlier level may belong to another window size.
    Level5* begin(qb::Size size = {960, 540}) {
        level5 = start<Level5>(size);
        return level5;
    }

    // Where the can's middle goes to lie over one target only (its box meets that one alone),
    // or back home, over nothing.
    qb::Vec2 canSpot(Spot spot) {
        // Both areas are asked of the level on every call, so the spots fit whatever window size
        // it was started with.
        qb::Rect pot = level5->potArea();
        qb::Rect flowerArea = level5->flowerArea();
        switch (spot) {
            case Spot::Sun:
                return centre("Image_sun");
            case Spot::Pot:
                // Just right of the pot, low enough to stay clear of the leaves above it.
                return {pot.maxX() + 60, pot.minY() - 40};
            case Spot::Flower:
                return {flowerArea.midX(), flowerArea.midY()};
            case Spot::Home:
                // Leaves the switch for the return below, which gives the can's resting point.
                break;
        }
        return level5->canHome();
    }
    // The can's box held at `at` for two moves: the level looks at the box before each move, so
    // the second one is where it counts.
    void holdCanAt(qb::Vec2 at, int id = 0) {
        moveTo(at, id);
        moveTo(at, id);
    }
    // Works while the can is at rest, since it presses the home point and not the can's present
    // place. The finger stays down, and as it holds the can by that very point, later moves put
    // the can exactly where they go.
    void grabCan(int id = 0) { press(level5->canHome(), id); }
    // A tap of a HUD button with a second finger, the first one still on the can.
    void tapWithSecondFinger(std::string_view button) {
        // Looked up at the time of the tap, so a button must already be on the stage:
        // `Button_close` can be tapped after `Button_prompt` has opened the box.
        qb::Vec2 at = centre(button);
        press(at, 1);
        release(at, 1);
    }

    void expectAt(std::string_view name, qb::Vec2 at) {
        qb::Vec2 p = find(name).position();
        EXPECT_NEAR(p.x, at.x, 0.01) << name;
        EXPECT_NEAR(p.y, at.y, 0.01) << name;
    }

    // Null until `begin` has run.
    Level5* level5 = nullptr;
};

// The first stage takes 5.5 s and each later one 1.2 s more: 5.5, 6.7, 7.9, 9.1, and the loss at
// 10.3. One level runs through the whole table, so the rows must stay in order of time.
TEST_F(Level5Test, LeftAloneTheFlowerWithersAndTheLevelFailsAt10Point3) {
    struct Case {
        const char* what;
        double at;
        int stage;
        const char* picture;
        int outcome;
    } cases[] = {
        {"still fresh just before 5.5 s", 5.45, 0, "l5_bloom.png", 0},
        {"the first stage at 5.5 s", 5.55, 1, "kusi1.png", 0},
        {"the second at 6.7 s", 6.75, 2, "kusi2.png", 0},
        {"the third at 7.9 s", 7.95, 3, "kusi3.png", 0},
        {"the fourth at 9.1 s", 9.15, 4, "kusi4.png", 0},
        {"still playing just before 10.3 s", 10.25, 4, "kusi4.png", 0},
        {"lost at 10.3 s, the fifth stage never shown", 10.4, 5, "kusi4.png", 2},
    };
    begin();
    double now = 1.0 / 60;  // the tick that put the level on the stage
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table holds times since the start, so the wait is the difference from the last
        // check: from 5.45 to 5.55 it is 0.1 s.
        seconds(c.at - now);
        now = c.at;
        EXPECT_EQ(level5->stage(), c.stage);
        EXPECT_EQ(frameOf("Image_hua2"), c.picture);
        EXPECT_EQ(outcome(), c.outcome);
    }
}

// The holds are measured against the 1.2 s step. From stage 2, 1.3 s covers one step, which the
// pot turns into 2 to 1 and the leaves leave as 2 to 3; 2.5 s covers two, and the second stops the
// withering at stage 1 without going back to 0.
TEST_F(Level5Test, OnlyThePotsSoilRevivesTheFlower) {
    struct Case {
        const char* what;
        int from;  // the stage to wait for before the can is brought
        Spot spot;
        double hold;
        int stage;
        bool stopped;
        const char* picture;
    } cases[] = {
        {"the pot before the first stage: held at stage 1, the picture kept", 0, Spot::Pot, 6.0, 1,
         true, "l5_bloom.png"},
        {"the pot at stage 2, one tick: one stage back", 2, Spot::Pot, 1.3, 1, false, "kusi1.png"},
        {"the pot at stage 2, two ticks: held at stage 1", 2, Spot::Pot, 2.5, 1, true, "kusi1.png"},
        {"the leaves only: the water shows, the withering goes on", 0, Spot::Flower, 6.0, 1, false,
         "kusi1.png"},
        {"the leaves at stage 2: still withering", 2, Spot::Flower, 1.3, 3, false, "kusi3.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        // A `from` of 0 holds from the start, so those rows bring the can at once and their 6 s
        // hold reaches past the first stage at 5.5 s.
        ASSERT_TRUE(until(8, [&] { return level5->stage() == c.from; }));
        grabCan();
        holdCanAt(canSpot(c.spot));
        // Water shows over the leaves as well as over the pot, so the picture alone does not tell
        // whether the flower is being revived.
        EXPECT_TRUE(widget<qb::ImageView>("Image_shui").isVisible());
        seconds(c.hold);
        EXPECT_EQ(level5->stage(), c.stage);
        EXPECT_EQ(level5->isWitherStopped(), c.stopped);
        EXPECT_EQ(frameOf("Image_hua2"), c.picture);
        EXPECT_EQ(outcome(), 0);
    }
}

TEST_F(Level5Test, ARevivedFlowerWithersAgainOnlyOnceTheCanLeavesEverything) {
    struct Case {
        const char* what;
        bool lift;
        // Not read when `lift` is set.
        Spot then;
        bool withersAgain;
    } cases[] = {
        {"lifted", true, Spot::Pot, true},
        {"moved off every target", false, Spot::Home, true},
        {"moved onto the leaves", false, Spot::Flower, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        grabCan();
        holdCanAt(canSpot(Spot::Pot));
        ASSERT_TRUE(until(6, [&] { return level5->isWitherStopped(); }));
        if (c.lift) {
            release();
        } else {
            // From the pot to the leaves the can is still over a target, and that is enough to
            // keep the withering stopped, although the leaves could not have stopped it
            // themselves.
            holdCanAt(canSpot(c.then));
        }
        // Restarted, the first stage comes 5.5 s later; held, it never does.
        seconds(Level5::kFirstWither - 0.1);
        // Rules out a restart with the short step: at 1.2 s a stage, the flower would be well past
        // stage 1 after 5.4 s.
        EXPECT_EQ(level5->stage(), 1);
        seconds(0.2);
        EXPECT_EQ(level5->stage(), c.withersAgain ? 2 : 1);
        EXPECT_EQ(frameOf("Image_hua2"), c.withersAgain ? "kusi2.png" : "l5_bloom.png");
    }
}

// A countdown begun on the sun survives a move to another target and ends when the can is over
// none or is let go.
TEST_F(Level5Test, ThreePoint2SecondsOfWaterOnTheSunWin) {
    struct Case {
        const char* what;
        std::vector<Spot> after;  // where the can goes once it has reached the sun
        bool lift;
        bool wins;
    } cases[] = {
        {"held on the sun", {}, false, true},
        {"moved about over the sun: the countdown runs on", {Spot::Sun}, false, true},
        {"from the sun straight onto the pot", {Spot::Pot}, false, true},
        {"from the sun straight onto the leaves", {Spot::Flower}, false, true},
        {"from the sun off every target", {Spot::Home}, false, false},
        {"off every target and back to the sun: the countdown starts afresh",
         {Spot::Home, Spot::Sun},
         false,
         false},
        {"lifted before 3.2 s", {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        grabCan();
        holdCanAt(canSpot(Spot::Sun));
        EXPECT_TRUE(level5->successPending());
        EXPECT_TRUE(widget<qb::ImageView>("Image_shui").isVisible());
        seconds(0.5);
        for (Spot spot : c.after) {
            holdCanAt(canSpot(spot));
        }
        if (c.lift) {
            release();
        }
        // 3.2 s after the sun was first reached, less the ticks spent above.
        seconds(Level5::kSunSeconds - 0.5 - 0.1);
        EXPECT_EQ(outcome(), 0);
        EXPECT_EQ(until(0.25, [&] { return outcome() == 1; }), c.wins);
        EXPECT_EQ(widget<qb::ImageView>("Image_sun").isVisible(), !c.wins);
    }
}

// The shears lose by covering a single point, not by touching the picture. The offsets of 59.5 and
// 60.5 lie on either side of their edge, about 60 from the point they are held by.
TEST_F(Level5Test, TheShearsOnTheFlowerOrThePotTopLoseAtOnce) {
    struct Case {
        const char* what;
        bool onFlower;  // else on the pot's top
        qb::Vec2 offset;
        bool loses;
    } cases[] = {
        {"on the flower point", true, {0, 0}, true},
        {"on the pot top point", false, {0, 0}, true},
        {"the flower point just inside the shears' edge", true, {59.5f, 0}, true},
        {"just past the shears' edge", true, {60.5f, 0}, false},
        {"across the leaves, clear of both points", true, {0, 40}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        qb::Vec2 target = c.onFlower ? level5->flowerPoint() : level5->potTopPoint();
        press(level5->toolHome());
        moveTo(target + c.offset);
        // The box before the move is tested: the first move onto the target never counts.
        EXPECT_FALSE(level5->hasHandedOff());
        // This move makes the level test the box left by the move before, so the extra half unit
        // does not enter into the result.
        moveTo(target + c.offset + qb::Vec2{0, 0.5f});
        EXPECT_EQ(level5->hasHandedOff(), c.loses);
        seconds(0.05);
        // The hand-off is noted during the move itself, while the outcome is given a few ticks to
        // arrive.
        EXPECT_EQ(outcome(), c.loses ? 2 : 0);
    }
}

TEST_F(Level5Test, TheToolsFollowTheFingerAndGlideHome) {
    struct Case {
        const char* what;
        const char* name;
        bool soundOn;
        bool picked;
    } cases[] = {
        {"the can, sound on", "Image_huasa", true, true},
        {"the shears, sound off", "Image_changzi", false, true},
        {"the ground picks up nothing", nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // Set before the level starts, so that it runs with this setting from its first tick.
        Global::getGlobalInstance()->soundOn = c.soundOn;
        begin();
        qb::Vec2 canRest = level5->canHome();
        qb::Vec2 toolRest = level5->toolHome();
        // Grabbed off its middle: it keeps its distance to the finger.
        qb::Vec2 at = c.name ? centre(c.name) + qb::Vec2{12, -7} : qb::Vec2{420, 300};
        qb::Vec2 by{-90, 70};
        press(at);
        EXPECT_EQ(effectsPlayed(kButton) > 0, c.picked && c.soundOn);
        moveTo(at + by);
        // The null check must come first: a string_view cannot be made from a null pointer. For
        // the ground row `rest` is then the shears' home, but it goes unread.
        qb::Vec2 rest = c.name && std::string_view(c.name) == "Image_huasa" ? canRest : toolRest;
        if (c.name) {
            expectAt(c.name, rest + by);
        }
        release();
        seconds(Level5::kGlideSeconds * 0.5);
        if (c.name) {
            // The tool was let go 70 above its rest, so halfway through the glide it must still be
            // higher; a jump straight home would fail here.
            EXPECT_GT(find(c.name).position().y, rest.y + 1) << "home before the glide was over";
        }
        seconds(Level5::kGlideSeconds * 0.5 + 0.05);
        expectAt("Image_huasa", canRest);
        expectAt("Image_changzi", toolRest);
        EXPECT_EQ(level5->dragged(), Level5::kNothing);
    }
}

// Opened after 2 s and left for 6 s, the box outlasts both the 3.2 s countdown and the 5.5 s wait,
// so a clock running behind it would show. Afterwards just the rest may be needed, 1.2 s or 3.5 s;
// a clock begun again from nothing would miss the 0.1 s margin.
TEST_F(Level5Test, TheHintBoxFreezesTheWitheringAndAPendingSuccess) {
    struct Case {
        const char* what;
        bool onSun;
    } cases[] = {
        {"the withering", false},
        {"the sun's countdown", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        if (c.onSun) {
            grabCan();
            holdCanAt(canSpot(Spot::Sun));
        }
        seconds(2);
        // Finger 0 has to stay on the can, as lifting it would end the countdown being tested.
        tapWithSecondFinger("Button_prompt");
        seconds(6);
        EXPECT_EQ(level5->stage(), 0);
        EXPECT_EQ(outcome(), 0);
        tapWithSecondFinger("Button_close");
        seconds(0.7);  // the box slides away
        if (c.onSun) {
            EXPECT_TRUE(level5->successPending());
            EXPECT_TRUE(until(Level5::kSunSeconds - 2 + 0.1, [&] { return outcome() == 1; }));
        } else {
            EXPECT_TRUE(
                until(Level5::kFirstWither - 2 + 0.1, [&] { return level5->stage() == 1; }));
        }
    }
}

TEST_F(Level5Test, AFingerLiftedBehindTheHintBoxLetsGoWhenTheBoxHasGone) {
    struct Case {
        const char* what;
        bool shears;  // else the can
        Spot spot;    // where the can is held (the shears go up into the sky)
        bool lifted;
        bool wins;
    } cases[] = {
        {"the can on the sun, lifted: the sun is spared", false, Spot::Sun, true, false},
        {"the can on the sun, kept down: the sun still goes out", false, Spot::Sun, false, true},
        {"the can watering the pot, lifted: the water stops", false, Spot::Pot, true, false},
        {"the shears in the air, lifted: back on the ground", true, Spot::Home, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        qb::Vec2 rest = c.shears ? level5->toolHome() : level5->canHome();
        press(rest);
        holdCanAt(c.shears ? rest + qb::Vec2{-100, 200} : canSpot(c.spot));
        tapWithSecondFinger("Button_prompt");
        seconds(0.7);
        if (c.lifted) {
            release(0);  // unheard by the paused level
        }
        tapWithSecondFinger("Button_close");
        seconds(0.7);  // the box slides away
        // Checked before any more waiting: a lift made behind the box must already have cancelled
        // the countdown by the time the box has gone.
        EXPECT_EQ(level5->successPending(), c.wins);
        if (c.lifted) {
            EXPECT_EQ(level5->dragged(), Level5::kNothing);
            EXPECT_FALSE(level5->isWatering());
            EXPECT_FALSE(widget<qb::ImageView>("Image_shui").isVisible());
            seconds(Level5::kGlideSeconds + 0.05);
            expectAt(c.shears ? "Image_changzi" : "Image_huasa", rest);
        }
        // A full countdown's length, so that one wrongly left pending would still win and be
        // noticed.
        seconds(Level5::kSunSeconds);
        EXPECT_EQ(outcome(), c.wins ? 1 : 0);
    }
}

TEST_F(Level5Test, ASecondFingerNeitherTakesNorEndsTheDrag) {
    begin();
    grabCan();
    holdCanAt(canSpot(Spot::Sun));
    qb::Vec2 shears = level5->toolHome();
    press(shears, 1);
    // Moved twice because a first move never counts; had the second finger taken the shears, this
    // would lose the level.
    moveTo(level5->flowerPoint(), 1);
    moveTo(level5->flowerPoint(), 1);
    release(level5->flowerPoint(), 1);
    expectAt("Image_changzi", shears);
    EXPECT_FALSE(level5->hasHandedOff());
    EXPECT_TRUE(level5->successPending());
    EXPECT_TRUE(until(Level5::kSunSeconds, [&] { return outcome() == 1; }));
}

TEST_F(Level5Test, AfterTheHintBoxTheNextTouchIsTakenWhateverItsFinger) {
    begin();
    grabCan();
    // Held 40 above its home, so the final check fails if the can is never sent back.
    holdCanAt(canSpot(Spot::Home) + qb::Vec2{0, 40});
    tapWithSecondFinger("Button_prompt");
    seconds(0.7);
    release(0);  // lost: the paused level never hears it
    tapWithSecondFinger("Button_close");
    seconds(0.7);
    // The can was left in the air; a touch of another finger on the ground sends it home.
    press({420, 300}, 2);
    release({420, 300}, 2);
    seconds(Level5::kGlideSeconds + 0.05);
    expectAt("Image_huasa", level5->canHome());
}

TEST_F(Level5Test, EveryTargetCanBeReachedAtEachAspect) {
    for (const WindowShape& c : kWindowShapes) {
        SCOPED_TRACE(c.what);
        fresh();
        begin(c.pixels);
        qb::Rect pause = boxOf("Button_pause");
        qb::Rect hint = boxOf("Button_prompt");
        for (const char* name : {"Image_hua1", "Image_huapen2", "Image_huasa", "Image_changzi"}) {
            SCOPED_TRACE(name);
            qb::Rect box = boxOf(name);
            EXPECT_FALSE(kit::meets(box, pause) || kit::meets(box, hint)) << "under the HUD";
            EXPECT_TRUE(box.minX() >= 0 && box.maxX() <= stage().winSize().width);
        }
        // The sun is reached with the can clear of the pause button, and away from the flower.
        grabCan();
        // Reaches the sun and then the pot in one drag. No time is waited out in between, so the
        // countdown started on the sun cannot win before the pot is checked.
        holdCanAt(canSpot(Spot::Sun));
        EXPECT_TRUE(level5->successPending());
        EXPECT_FALSE(kit::meets(boxOf("Image_huasa"), pause));
        holdCanAt(canSpot(Spot::Pot));
        EXPECT_TRUE(level5->isWatering());
        release();

        // The shears get a level of their own, since reaching the flower point loses it.
        fresh();
        begin(c.pixels);
        press(level5->toolHome());
        moveTo(level5->flowerPoint());
        moveTo(level5->flowerPoint());
        EXPECT_TRUE(level5->hasHandedOff());
    }
}

}  // namespace
}  // namespace game::test
