#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ImageView.h"
#include "game/levels/Level3.h"
#include "tests/support/LevelFixture.h"

namespace {

using game::Level3;

// Level 3 on the headless host with the real built assets.
class Level3Test : public game::test::LevelFixture {
protected:
    void begin(qb::Size framePixels = {960, 540}) { level = start<Level3>(framePixels); }

    bool ballFlies() { return widget("Image_ball").isVisible(); }
    float needle() { return widget("Image_zhen").positionY(); }
    // A spot clear of the stand, the HUD and the board.
    qb::Vec2 open() { return {hs().win().width * 0.6f, 200}; }

    // Ticks until the shooter's timer has just fired (his picture changed), so that the next
    // firing is at least four ticks away.
    void justAfterShooterTick() {
        std::string before = frameOf("Image_hero");
        ASSERT_TRUE(until(1, [&] { return frameOf("Image_hero") != before; }));
    }
    void swipeStand(float dx) { swipe(centre("Image_jia"), {dx, 0}, 2); }
    // Charges for `s` seconds, lets go, and waits for the ball to fly and to leave the screen.
    void throwBall(double s) {
        press(open());
        seconds(s);
        release(open());
        ASSERT_TRUE(until(1, [&] { return ballFlies(); })) << "no throw";
        ASSERT_TRUE(until(3, [&] { return !ballFlies(); })) << "the ball never left";
    }
    void moveStand() {
        swipeStand(150);
        seconds(Level3::kStandMoveSeconds + 0.1);
        ASSERT_TRUE(level->standIsClose());
    }

    Level3* level = nullptr;
};

TEST_F(Level3Test, AThrowNeedsTheChargeToReachAShooterTick) {
    struct Case {
        const char* what;
        int heldTicks;
        bool throws;
    } cases[] = {
        {"a tap released before the next tick", 1, false},
        {"a touch held over a tick", 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        justAfterShooterTick();
        press(open());
        hs().ticks(c.heldTicks - 1);
        release(open());
        bool threw = false, wound = false;
        for (int i = 0; i < 90; ++i) {
            threw = threw || ballFlies();
            wound = wound || frameOf("Image_hero").rfind("renxuli", 0) == 0;
            hs().ticks(1);
        }
        EXPECT_EQ(threw, c.throws);
        EXPECT_EQ(wound, c.throws);
    }
}

TEST_F(Level3Test, ATouchDuringTheThrowingFramesChargesAfresh) {
    begin();
    press(open());
    seconds(0.5);
    release(open());
    ASSERT_TRUE(until(1, [&] { return frameOf("Image_hero") == "renshoot3.png"; }));
    press(open());
    EXPECT_TRUE(level->isCharging());
    seconds(0.6);
    EXPECT_FALSE(ballFlies()) << "the pending throw went ahead";
    EXPECT_EQ(frameOf("Image_hero"), "renxuli3.png");
    float height = needle();
    EXPECT_GT(height, 60);
    release(open());
    EXPECT_TRUE(until(1, [&] { return ballFlies(); }));
}

TEST_F(Level3Test, NoChargeWhileABallIsInTheAir) {
    begin();
    press(open());
    seconds(1);
    release(open());
    ASSERT_TRUE(until(1, [&] { return ballFlies(); }));
    press(open());
    EXPECT_FALSE(level->isCharging());
    float before = needle();
    hs().ticks(3);
    EXPECT_LE(needle(), before);
    EXPECT_EQ(frameOf("Image_hero").rfind("renxuli", 0), std::string::npos);
    release(open());
}

TEST_F(Level3Test, OnlyASwipeOfAHundredToTheRightMovesTheStand) {
    struct Case {
        const char* what;
        float dx;
        bool moves;
    } cases[] = {
        {"99 px to the right", 99, false},
        {"to the left", -60, false},
        {"100 px to the right", 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        float farX = widget("Image_jia").positionX();
        swipeStand(c.dx);
        seconds(Level3::kStandMoveSeconds + 0.1);
        EXPECT_EQ(level->isStandMoved(), c.moves);
        EXPECT_EQ(widget("Image_jia").positionX(), c.moves ? level->closeX() : farX);
        EXPECT_FALSE(level->isStandGrabbed());
        // The next touch is taken: on the far stand it grabs it again; on the close one, as
        // anywhere else, it charges.
        press(centre("Image_jia"));
        EXPECT_EQ(level->isStandGrabbed(), !c.moves);
        EXPECT_EQ(level->isCharging(), c.moves);
        release(centre("Image_jia"));
        press(open());
        EXPECT_TRUE(level->isCharging());
        release(open());
    }
}

// The release of a finger held on the stand while another opens the hint box reaches a paused
// level and is lost; the hold must not outlast it, or no touch is ever taken again.
TEST_F(Level3Test, AHoldOnTheStandEndsWithTheHintBox) {
    begin();
    qb::Vec2 stand = centre("Image_jia");
    press(stand, 0);
    ASSERT_TRUE(level->isStandGrabbed());
    hs().tap(centre("Button_prompt"), 1);
    release(stand, 0);
    hs().tap(centre("Button_close"), 1);
    ASSERT_TRUE(until(2, [&] { return !level->panelOpen; }));
    press(open());
    EXPECT_TRUE(level->isCharging());
    release(open());
}

TEST_F(Level3Test, FiveBallsIntoTheMovedStandWin) {
    begin();
    throwBall(0.8);
    EXPECT_EQ(frameOf("Image_number"), "number5.png") << "a throw at the far stand counted";
    EXPECT_EQ(level->shotsLeftCount(), Level3::kBalls);

    moveStand();
    for (int left = 4; left >= 1; --left) {
        throwBall(0.8);
        EXPECT_EQ(frameOf("Image_number"), "number" + std::to_string(left) + ".png");
    }
    EXPECT_FALSE(level->hasHandedOff());
    throwBall(0.8);
    EXPECT_TRUE(level->hasHandedOff());
    hs().ticks(1);
    EXPECT_EQ(outcome(), 1);
    EXPECT_EQ(level->shotsLeftCount(), 1) << "the board never counts down to nothing";
    EXPECT_EQ(frameOf("Image_number"), "number1.png");
}

TEST_F(Level3Test, TheHintBoxFreezesNeedleBallAndShooter) {
    begin();
    press(open());
    seconds(1.5);
    release(open());
    ASSERT_TRUE(until(1, [&] { return ballFlies(); }));
    tap("Button_prompt");
    ASSERT_TRUE(level->panelOpen);
    float height = needle();
    qb::Vec2 at = widget("Image_ball").position();
    std::string shooter = frameOf("Image_hero");
    ASSERT_GT(height, 8) << "the needle should still be falling";
    seconds(1);
    EXPECT_EQ(needle(), height);
    EXPECT_EQ(widget("Image_ball").position(), at);
    EXPECT_EQ(frameOf("Image_hero"), shooter);
    EXPECT_TRUE(ballFlies());
}

// The art sets where a stopped ball falls: on every screen shape a charge of a second or more
// must drop it through the rim of the moved stand, from above.
TEST_F(Level3Test, AChargeOfASecondOrMoreFallsThroughTheNet) {
    for (qb::Size pixels : {qb::Size{640, 480}, qb::Size{960, 540}, qb::Size{1120, 480}}) {
        for (double charge : {1.0, 2.5}) {
            SCOPED_TRACE(std::to_string(pixels.width) + "x" + std::to_string(pixels.height) + ", " +
                         std::to_string(charge) + " s");
            begin(pixels);
            moveStand();
            press(open());
            seconds(charge);
            release(open());
            ASSERT_TRUE(until(1, [&] { return ballFlies(); }));
            qb::Widget* ball = &widget("Image_ball");
            ASSERT_TRUE(until(1, [&] { return ball->positionX() <= level->stopX(); }));
            qb::Rect net = widget("Image_kuang").worldBox();
            qb::Vec2 at = ball->position();
            float r = ball->contentSize().width * 0.5f;
            EXPECT_GE(at.x - r, net.minX());
            EXPECT_LE(at.x + r, net.maxX());
            EXPECT_GT(at.y, net.maxY()) << "the ball arrives below the rim";
        }
    }
}

// The throw's speeds: sideways the height the needle reached while charging, a tenth of it each
// frame; upwards a hundredth of where the needle stands at the throw, after falling since the
// finger was lifted; then 0.55 less every frame.
TEST_F(Level3Test, TheLaunchSpeedsComeFromTheNeedle) {
    struct Case {
        const char* what;
        double charge;
        bool needleAtTop, needleAtBottom;  // when charged / at the throw
    } cases[] = {
        {"a short charge: the needle is back at the bottom at the throw", 0.3, false, true},
        {"a charge of a second", 1.0, false, false},
        {"a full charge: the needle at the top of the bar", 2.5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();  // the far stand: no ball stops above it
        press(open());
        seconds(c.charge);
        float power = needle();
        release(open());
        float atThrow = 0;
        ASSERT_TRUE(until(1, [&] {
            atThrow = needle();
            return ballFlies();
        }));
        float top = widget("Image_bar").contentSize().height - Level3::kNeedleMargin;
        EXPECT_EQ(power == top, c.needleAtTop) << power;
        EXPECT_EQ(atThrow == Level3::kNeedleMargin, c.needleAtBottom) << atThrow;
        EXPECT_LT(atThrow, power);

        qb::Widget* ball = &widget("Image_ball");
        qb::Vec2 at = ball->position();
        for (int frame = 1; frame <= 3; ++frame) {
            hs().ticks(1);
            qb::Vec2 now = ball->position();
            EXPECT_NEAR(now.x - at.x, -power / 10, 1e-3) << "frame " << frame;
            EXPECT_NEAR(now.y - at.y, atThrow / 100 - Level3::kGravity * frame, 1e-3)
                << "frame " << frame;
            at = now;
        }
    }
}

}  // namespace
