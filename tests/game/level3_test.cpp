#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/ImageView.h"
#include "game/frame/SucFaiPauLayer.h"
#include "game/levels/Level3.h"
#include "tests/support/FrameFixture.h"

namespace {

using game::Level3;

// Level 3 on the headless host with the real built assets.
class Level3Test : public game::test::FrameFixture {
protected:
    void start(qb::Size framePixels = {960, 540}) {
        qb::HeadlessOptions options;
        options.framePixels = framePixels;
        useStage(std::move(options));
        level = hs().run(Level3::create());
        ASSERT_NE(level, nullptr);
    }

    qb::ImageView* view(const char* name) {
        auto* v = qb::Widget::findIn<qb::ImageView>(level, name);
        EXPECT_NE(v, nullptr) << name;
        return v;
    }
    std::string picture(const char* name) { return view(name)->pictureName(); }
    bool ballFlies() { return view("Image_ball")->isVisible(); }
    float needle() { return view("Image_zhen")->positionY(); }
    static qb::Vec2 centre(const qb::Node* n) {
        qb::Rect box = n->worldBox();
        return {box.midX(), box.midY()};
    }
    // A spot clear of the stand, the HUD and the board.
    qb::Vec2 open() { return {hs().win().width * 0.6f, 200}; }

    // Ticks until `done` holds, at most `seconds`; whether it did.
    bool until(const std::function<bool()>& done, double seconds = 3) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) {
                return true;
            }
            hs().ticks(1);
        }
        return done();
    }
    // Ticks until the shooter's timer has just fired (his picture changed), so that the next
    // firing is at least four ticks away.
    void justAfterShooterTick() {
        std::string before = picture("Image_hero");
        ASSERT_TRUE(until([&] { return picture("Image_hero") != before; }, 1));
    }
    void swipeStand(float dx) {
        qb::Vec2 from = centre(view("Image_jia"));
        hs().press(from);
        hs().drag({from.x + dx * 0.5f, from.y});
        hs().drag({from.x + dx, from.y});
        hs().release({from.x + dx, from.y});
    }
    // Charges for `seconds`, lets go, and waits for the ball to fly and to leave the screen.
    void throwBall(double seconds) {
        hs().press(open());
        hs().seconds(seconds);
        hs().release(open());
        ASSERT_TRUE(until([&] { return ballFlies(); }, 1)) << "no throw";
        ASSERT_TRUE(until([&] { return !ballFlies(); }, 3)) << "the ball never left";
    }
    void moveStand() {
        swipeStand(150);
        hs().seconds(Level3::kStandMoveSeconds + 0.1);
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
        start();
        justAfterShooterTick();
        hs().press(open());
        hs().ticks(c.heldTicks - 1);
        hs().release(open());
        bool threw = false, wound = false;
        for (int i = 0; i < 90; ++i) {
            threw = threw || ballFlies();
            wound = wound || picture("Image_hero").rfind("renxuli", 0) == 0;
            hs().ticks(1);
        }
        EXPECT_EQ(threw, c.throws);
        EXPECT_EQ(wound, c.throws);
    }
}

TEST_F(Level3Test, ATouchDuringTheThrowingFramesChargesAfresh) {
    start();
    hs().press(open());
    hs().seconds(0.5);
    hs().release(open());
    ASSERT_TRUE(until([&] { return picture("Image_hero") == "renshoot3.png"; }, 1));
    hs().press(open());
    EXPECT_TRUE(level->isCharging());
    hs().seconds(0.6);
    EXPECT_FALSE(ballFlies()) << "the pending throw went ahead";
    EXPECT_EQ(picture("Image_hero"), "renxuli3.png");
    float height = needle();
    EXPECT_GT(height, 60);
    hs().release(open());
    EXPECT_TRUE(until([&] { return ballFlies(); }, 1));
}

TEST_F(Level3Test, NoChargeWhileABallIsInTheAir) {
    start();
    hs().press(open());
    hs().seconds(1);
    hs().release(open());
    ASSERT_TRUE(until([&] { return ballFlies(); }, 1));
    hs().press(open());
    EXPECT_FALSE(level->isCharging());
    float before = needle();
    hs().ticks(3);
    EXPECT_LE(needle(), before);
    EXPECT_EQ(picture("Image_hero").rfind("renxuli", 0), std::string::npos);
    hs().release(open());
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
        start();
        float farX = view("Image_jia")->positionX();
        swipeStand(c.dx);
        hs().seconds(Level3::kStandMoveSeconds + 0.1);
        EXPECT_EQ(level->isStandMoved(), c.moves);
        EXPECT_EQ(view("Image_jia")->positionX(), c.moves ? level->closeX() : farX);
        EXPECT_FALSE(level->isStandGrabbed());
        // The next touch is taken: on the far stand it grabs it again; on the close one, as
        // anywhere else, it charges.
        hs().press(centre(view("Image_jia")));
        EXPECT_EQ(level->isStandGrabbed(), !c.moves);
        EXPECT_EQ(level->isCharging(), c.moves);
        hs().release(centre(view("Image_jia")));
        hs().press(open());
        EXPECT_TRUE(level->isCharging());
        hs().release(open());
    }
}

// The release of a finger held on the stand while another opens the hint box reaches a paused
// level and is lost; the hold must not outlast it, or no touch is ever taken again.
TEST_F(Level3Test, AHoldOnTheStandEndsWithTheHintBox) {
    start();
    qb::Vec2 stand = centre(view("Image_jia"));
    hs().press(stand, 0);
    ASSERT_TRUE(level->isStandGrabbed());
    hs().tap(centre(qb::Widget::findIn(level, "Button_prompt")), 1);
    hs().release(stand, 0);
    hs().tap(centre(qb::Widget::findIn(level, "Button_close")), 1);
    ASSERT_TRUE(until([&] { return !level->panelOpen; }, 2));
    hs().press(open());
    EXPECT_TRUE(level->isCharging());
    hs().release(open());
}

TEST_F(Level3Test, FiveBallsIntoTheMovedStandWin) {
    start();
    throwBall(0.8);
    EXPECT_EQ(picture("Image_number"), "number5.png") << "a throw at the far stand counted";
    EXPECT_EQ(level->shotsLeftCount(), Level3::kBalls);

    moveStand();
    for (int left = 4; left >= 1; --left) {
        throwBall(0.8);
        EXPECT_EQ(picture("Image_number"), "number" + std::to_string(left) + ".png");
    }
    EXPECT_FALSE(level->hasHandedOff());
    throwBall(0.8);
    EXPECT_TRUE(level->hasHandedOff());
    hs().ticks(1);
    auto* overlay = dynamic_cast<game::SucFaiPauLayer*>(hs().stage().runningScene());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->outcome, game::kSuccess);
}

TEST_F(Level3Test, TheHintBoxFreezesNeedleBallAndShooter) {
    start();
    hs().press(open());
    hs().seconds(1.5);
    hs().release(open());
    ASSERT_TRUE(until([&] { return ballFlies(); }, 1));
    hs().tap(centre(qb::Widget::findIn(level, "Button_prompt")));
    ASSERT_TRUE(level->panelOpen);
    float height = needle();
    qb::Vec2 at = view("Image_ball")->position();
    std::string shooter = picture("Image_hero");
    ASSERT_GT(height, 8) << "the needle should still be falling";
    hs().seconds(1);
    EXPECT_EQ(needle(), height);
    EXPECT_EQ(view("Image_ball")->position(), at);
    EXPECT_EQ(picture("Image_hero"), shooter);
    EXPECT_TRUE(ballFlies());
}

// The art sets where a stopped ball falls: on every screen shape a full charge must drop it
// through the rim of the moved stand, from above.
TEST_F(Level3Test, AFullChargeFallsThroughTheNet) {
    for (qb::Size pixels : {qb::Size{640, 480}, qb::Size{960, 540}, qb::Size{1120, 480}}) {
        SCOPED_TRACE(std::to_string(pixels.width) + "x" + std::to_string(pixels.height));
        start(pixels);
        moveStand();
        hs().press(open());
        hs().seconds(2.5);
        hs().release(open());
        ASSERT_TRUE(until([&] { return ballFlies(); }, 1));
        qb::ImageView* ball = view("Image_ball");
        ASSERT_TRUE(until([&] { return ball->positionX() <= level->stopX(); }, 1));
        qb::Rect net = view("Image_kuang")->worldBox();
        qb::Vec2 at = ball->position();
        float r = ball->contentSize().width * 0.5f;
        EXPECT_GE(at.x - r, net.minX());
        EXPECT_LE(at.x + r, net.maxX());
        EXPECT_GT(at.y, net.maxY()) << "the ball arrives below the rim";
    }
}

}  // namespace
