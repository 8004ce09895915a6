/*
 * Drives Level 7 with simulated touches and clock ticks and checks its launch, flight, contacts,
 * dragging and outcome. begin() starts the level and records where the ball, the goal and the
 * planks stand, so it has to run before the launch helpers, which aim from those places. Touches
 * are written in the board's space and converted by world(), while place() sets a piece straight
 * down where a flight would take long to bring it. firstContact() steps the clock and names the
 * first change it sees; other tests advance the clock and then read positions, visibility and
 * outcome().
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ImageView.h"
#include "game/levels/Level7.h"
#include "tests/support/LevelFixture.h"

namespace game::test {
namespace {

using game::Level7;

// Level 7 on the real assets. Points are in the board's space, as the level reasons in it.
class Level7Test : public LevelFixture {
protected:
    // Called again for each case of a loop: the pointer and the four start positions are replaced,
    // so a case is not measured against pieces of the one before.
    Level7* begin(qb::Size framePixels = {960, 540}) {
        level7 = start<Level7>(framePixels);
        moverStart = at("Image_tou");
        goalStart = at("Image_tou1");
        leftStart = at("Image_banzuo");
        rightStart = at("Image_banyou");
        return level7;
    }

    qb::Node& board() { return find("Image_kuang"); }
    qb::Size boardSize() { return board().contentSize(); }
    qb::Vec2 world(qb::Vec2 onBoard) { return board().toWorldSpace(onBoard); }
    qb::Vec2 at(const char* name) { return find(name).position(); }
    void place(const char* name, qb::Vec2 onBoard) { find(name).setPosition(onBoard); }
    bool shows(const char* name) { return find(name).isVisible(); }
    qb::Vec2 trapdoorMiddle() {
        // The box counts as board space: callers hand its middle to place() as it is, and to a
        // touch through world().
        qb::Rect box = level7->trapdoorBox();
        return {box.midX(), box.midY()};
    }

    // A touch at this offset from the ball, held down: the launch tick has run one step.
    void launchBy(qb::Vec2 offset) { press(world(moverStart + offset)); }
    // Launched towards the right wall and clear of the shield: the flight lasts over a second.
    void launchAside() {
        launchBy({100, 100});
        release();
    }
    // Launched flat to the right: the ball comes back off the wall into the side of the shield.
    void launchIntoTheShield() {
        launchBy({300, 100});
        release();
        // At 12 units a tick the 256 units to the wall take about 22 ticks, which leaves the rest
        // of the second's 60 for the way back. ASSERT_TRUE needs a function returning void, and a
        // failure leaves only this helper, so the calling test carries on.
        ASSERT_TRUE(until(1, [&] { return !shows("Image_baohu"); })) << "the shield still stands";
    }

    // Ticks until the ball first meets something; what it met.
    std::string firstContact(double s) {
        // A contact is recognised as a change from these values, so they are read once, before the
        // first tick. A shield that is already gone here is not reported.
        int dx = level7->directionX(), dy = level7->directionY();
        bool shield = shows("Image_baohu");
        for (int i = 0; i < static_cast<int>(s * 60); ++i) {
            // The side is judged from where the ball was before the tick that turned it: beyond
            // 256 on the 512 wide board it was the right wall.
            float x = at("Image_tou").x;
            hs().ticks(1);
            // The order matters when one tick changes several things. The goal and the hand-off
            // come first, and the shield comes before the direction checks because it turns the
            // ball too and would otherwise be named as a wall.
            if (!shows("Image_tou")) {
                return "goal";
            }
            if (level7->hasHandedOff()) {
                return "bottom";
            }
            if (shield && !shows("Image_baohu")) {
                return "shield";
            }
            if (level7->directionY() != dy) {
                return "top";
            }
            if (level7->directionX() != dx) {
                return x > boardSize().width * 0.5f ? "right" : "left";
            }
            // Leaving the board without a turn has a name of its own, which matches none of the
            // expected contacts.
            if (at("Image_tou").x < 0 || at("Image_tou").x > boardSize().width) {
                return "outside the board";
            }
        }
        return "nothing";
    }

    Level7* level7 = nullptr;
    qb::Vec2 moverStart, goalStart, leftStart, rightStart;
};

// The tolerance absorbs float rounding. A failure is reported at these lines, so in a loop it is
// the caller's SCOPED_TRACE that tells which case it was.
void expectAt(qb::Vec2 actual, qb::Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

// Each case runs on each window shape. A touch level with the ball or below it must not launch,
// one above it must. The ball starts at x 256, so the 45 degree launches stand at 260 and 252
// after the launch tick.
TEST_F(Level7Test, ALaunchGoesTowardsTheTouchAndEndsAsTheBoardDecides) {
    struct Case {
        const char* what;
        qb::Vec2 offset;
        bool launches;
        int drag;
        float firstX;  // after the launch tick
        const char* firstContact;
        int outcome;
    } cases[] = {
        {"level with the ball", {80, 0}, false, Level7::kNoDrag, 0, "nothing", 0},
        {"below the ball, on the trapdoor",
         {-20, -33},
         false,
         Level7::kDragTrapdoor,
         0,
         "nothing",
         0},
        {"straight up", {0, 100}, true, Level7::kNoDrag, 256, "shield", 1},
        {"45 degrees to the right", {100, 100}, true, Level7::kNoDrag, 260, "top", 2},
        {"45 degrees to the left", {-100, 100}, true, Level7::kNoDrag, 252, "top", 2},
        // The step is 1600 a tick: the ball is held at the side instead of leaving the board.
        {"very flat", {200, 0.5f}, true, Level7::kNoDrag, 512, "right", 2},
    };
    for (const WindowShape& shape : kWindowShapes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + shape.what);
            begin(shape.pixels);
            launchBy(c.offset);
            EXPECT_EQ(level7->isLaunched(), c.launches);
            EXPECT_EQ(level7->drag(), c.drag);
            if (c.launches) {
                EXPECT_NEAR(at("Image_tou").x, c.firstX, 0.01f);
                // The climb is kStep a tick whatever the angle; only the horizontal step depends
                // on the slope.
                EXPECT_NEAR(at("Image_tou").y, moverStart.y + Level7::kStep, 0.01f);
            }
            // The finger is still down for this part of the flight, so the contact must come
            // without a release.
            EXPECT_EQ(firstContact(3), c.firstContact);
            release();
            // Where the expected outcome is 0 this wait is meant to run out after its full three
            // seconds, so its result is not checked.
            until(3, [&] { return outcome() != 0; });
            EXPECT_EQ(outcome(), c.outcome);
            if (!c.launches) {
                expectAt(at("Image_tou"), moverStart);
            }
        }
    }
}

TEST_F(Level7Test, AnOrdinaryLaunchKeepsItsStepUpToTheWall) {
    begin();
    launchBy({90, 60});
    release();
    // 4 * 90 / 60 = 6 units across per tick, so 22 steps put the ball 132 to the right, at x 388
    // of 512, and 88 up.
    float step = Level7::kStep * 90 / 60;
    EXPECT_FLOAT_EQ(level7->horizontalStep(), step);
    hs().ticks(20);
    // The press tick, the release tick and twenty more: 22 steps, clear of the walls and the
    // shield.
    expectAt(at("Image_tou"), moverStart + qb::Vec2{22 * step, 22 * Level7::kStep});
}

TEST_F(Level7Test, TheVeryFlatPathStaysOnTheBoard) {
    begin();
    // 4 * 150 / 0.01 makes 60000 units a tick, over a hundred times the board's width, so a single
    // step that was not held at the side would fail the range checks below.
    launchBy({150, 0.01f});
    release();
    float width = boardSize().width;
    for (int i = 0; i < 90 && outcome() == 0; ++i) {
        float x = at("Image_tou").x;
        ASSERT_GE(x, 0) << "tick " << i;
        ASSERT_LE(x, width) << "tick " << i;
        hs().ticks(1);
    }
    EXPECT_TRUE(until(2, [&] { return outcome() == 2; }));
}

TEST_F(Level7Test, TheShieldTurnsTheBallOnceAndBreaks) {
    begin();
    launchAside();
    // The turn to -1 below proves something only if the ball is heading right beforehand.
    ASSERT_EQ(level7->directionX(), 1);
    // Against the side of the shield, below the goal.
    qb::Vec2 side{256 + 60, 170};
    place("Image_tou", side);
    hs().ticks(1);
    EXPECT_EQ(level7->directionX(), -1);
    EXPECT_FALSE(shows("Image_baohu"));
    // Back on the same spot, the ball would be turned to the right again if the hidden shield
    // still counted.
    place("Image_tou", side);
    hs().ticks(1);
    EXPECT_EQ(level7->directionX(), -1) << "the broken shield turned it again";
}

// Each case sets the ball against a wall or the shield with the goal at most 30 units away, so one
// tick could find both contacts. The goal has to be dealt with first: the directions stay, the
// shield survives, and the ball is hidden without being moved.
TEST_F(Level7Test, MeetingTheGoalWinsOverAWallInTheSameTick) {
    struct Case {
        const char* what;
        qb::Vec2 launch;
        qb::Vec2 ball;
        qb::Vec2 goal;
    } cases[] = {
        {"the right wall", {100, 100}, {500, 150}, {470, 150}},
        {"the left wall", {-100, 100}, {12, 150}, {42, 150}},
        {"the ceiling", {100, 100}, {150, 240}, {175, 230}},
        {"the shield", {100, 100}, {316, 170}, {300, 190}},
        {"the bottom", {100, 100}, {150, 20}, {170, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        launchBy(c.launch);
        release();
        int dx = level7->directionX(), dy = level7->directionY();
        place("Image_tou", c.ball);
        place("Image_tou1", c.goal);
        hs().ticks(1);
        EXPECT_FALSE(shows("Image_tou"));
        EXPECT_FALSE(shows("Image_tou1"));
        EXPECT_EQ(level7->directionX(), dx);
        EXPECT_EQ(level7->directionY(), dy);
        EXPECT_TRUE(shows("Image_baohu"));
        expectAt(at("Image_tou"), c.ball);
        // The win follows the meeting by more than a second, so a wait of just one second would be
        // too short.
        EXPECT_TRUE(until(1.3, [&] { return outcome() != 0; }));
        EXPECT_EQ(outcome(), 1);
    }
}

TEST_F(Level7Test, TheGoalFollowsTheFingerOnlyOnceTheShieldIsGone) {
    struct Case {
        const char* what;
        bool breakShield;
        int drag;
        qb::Vec2 moved;
    } cases[] = {
        {"the shield shows", false, Level7::kNoDrag, {0, 0}},
        {"the shield is gone", true, Level7::kDragGoal, {-60, -80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        if (c.breakShield) {
            launchIntoTheShield();
        } else {
            // The ball is sent clear of the shield here, so that the shield still stands when the
            // goal is pressed.
            launchAside();
        }
        press(world(at("Image_tou1")));
        EXPECT_EQ(level7->drag(), c.drag);
        moveTo(world(goalStart + qb::Vec2{-60, -80}));
        expectAt(at("Image_tou1"), goalStart + c.moved);
        release();
        EXPECT_EQ(level7->drag(), Level7::kNoDrag);
    }
}

TEST_F(Level7Test, WhereTheGoalLiesOnTheTrapdoorTheTrapdoorIsPickedUp) {
    begin();
    // The goal cannot be picked up while the shield shows, so without this step the test would not
    // tell which of the two pieces comes first.
    launchIntoTheShield();
    qb::Vec2 middle = trapdoorMiddle();
    place("Image_tou1", middle);
    press(world(middle));
    EXPECT_EQ(level7->drag(), Level7::kDragTrapdoor);
    moveTo(world(middle + qb::Vec2{40, 30}));
    expectAt(at("Image_tou1"), middle);
    // The planks follow the finger across only: of a move of {40, 30} they take {40, 0}.
    expectAt(at("Image_banzuo"), leftStart + qb::Vec2{40, 0});
    expectAt(at("Image_banyou"), rightStart + qb::Vec2{40, 0});
}

TEST_F(Level7Test, TheTrapdoorSwingsOpenOnceAndOnlyAfterTheShield) {
    struct Case {
        const char* what;
        bool shieldGone;
        float swing;
    } cases[] = {
        {"while the shield shows", false, 0},
        {"once the shield is gone", true, Level7::kSwingDegrees},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two planks turn by the same angle in opposite directions.
        auto expectSwung = [&](float degrees) {
            EXPECT_NEAR(find("Image_banzuo").rotation(), degrees, 0.01f);
            EXPECT_NEAR(find("Image_banyou").rotation(), -degrees, 0.01f);
        };
        begin();
        launchAside();
        // Hiding the shield directly, instead of breaking it with the ball, keeps the launch the
        // same in both cases.
        find("Image_baohu").setVisible(!c.shieldGone);
        // Over the trapdoor and rising: it meets the planks for this one tick.
        place("Image_tou", moverStart);
        seconds(0.6);
        EXPECT_EQ(level7->isTrapdoorOpened(), c.shieldGone);
        expectSwung(c.swing);
        // Back over the open trapdoor: it stays as it is.
        place("Image_tou", moverStart);
        seconds(0.6);
        // A second swing added to the first would show here as twice the angle.
        expectSwung(c.swing);
    }
}

// A drag counts from where the piece was built, not from where the last drag left it. After the
// swipe by {-90, -70}, dragging the goal by {10, 5} puts it at its start plus {10, 5}, not plus
// {-80, -65}.
TEST_F(Level7Test, EveryDragStartsFromWhereThePiecesWereBuilt) {
    struct Case {
        const char* what;
        const char* grabbed;
        qb::Vec2 secondMove;
        qb::Vec2 leftPlankAt;  // relative to the start
        qb::Vec2 goalAt;
    } cases[] = {
        {"the goal", "Image_tou1", {10, 5}, {0, 0}, {10, 5}},
        {"the trapdoor", "Image_banzuo", {-10, 5}, {-10, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        launchAside();
        find("Image_baohu").setVisible(false);
        qb::Vec2 grab = centre(c.grabbed);
        swipe(grab, {-90, -70});
        // Looked up again because the swipe has moved the piece, and the second press must land on
        // its new place.
        grab = centre(c.grabbed);
        press(grab);
        moveTo(grab + c.secondMove);
        expectAt(at("Image_banzuo"), leftStart + c.leftPlankAt);
        expectAt(at("Image_banyou"), rightStart + c.leftPlankAt);
        expectAt(at("Image_tou1"), goalStart + c.goalAt);
        release();
    }
}

TEST_F(Level7Test, AfterTheMeetingOnlyTheFingerMovesAnything) {
    begin();
    launchBy({0, 100});
    release();
    ASSERT_TRUE(until(1, [&] { return !shows("Image_tou"); }));
    // A hidden ball still has a position, so comparing it a second later shows whether the flight
    // really stopped.
    qb::Vec2 ball = at("Image_tou");
    swipe(world(trapdoorMiddle()), {30, 0});
    seconds(1.0);
    expectAt(at("Image_tou"), ball);
    expectAt(at("Image_banzuo"), leftStart + qb::Vec2{30, 0});
    EXPECT_EQ(outcome(), 0);
    // The win is bracketed: not there after one second, but due within the next quarter.
    EXPECT_TRUE(until(0.25, [&] { return outcome() == 1; }));
    // Won before the "level" message was due, and it still went out.
    EXPECT_EQ(hs().bridge().count("level"), 1);
}

TEST_F(Level7Test, ADragHeldWhenTheHintBoxOpensEndsThere) {
    begin();
    qb::Vec2 grab = world(trapdoorMiddle());
    // The second argument tells the fingers apart: 1 holds the planks when the box opens, 2
    // touches down afterwards. If the first drag were still alive, finger 2 could carry the planks
    // away from the 20 units they had reached.
    press(grab, 1);
    moveTo(grab + qb::Vec2{20, 0}, 1);
    openHint();
    release(grab + qb::Vec2{20, 0}, 1);  // unheard: the level is paused
    closeHint();
    // A touch on nothing, below the ball: it neither launches nor moves the planks.
    qb::Vec2 empty = world({60, 40});
    press(empty, 2);
    moveTo(empty + qb::Vec2{40, 0}, 2);
    EXPECT_FALSE(level7->isLaunched());
    expectAt(at("Image_banzuo"), leftStart + qb::Vec2{20, 0});
    release(2);
}

}  // namespace
}  // namespace game::test
