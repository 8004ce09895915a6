#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/scene/Stage.h"
#include "game/levels/Level4.h"
#include "tests/support/LevelFixture.h"

namespace {

using game::Level4;

// Level 4 on the headless host with the real built assets: the sizes of the hero and the
// ledges decide whether the glide can be won and lost.
class Level4Test : public game::test::LevelFixture {
protected:
    void begin(qb::Size framePixels = {960, 540}) { level = start<Level4>(framePixels); }

    qb::Widget* sign() { return &widget("Image_xiaoxin"); }
    qb::Widget* hero() { return &widget("Image_hero"); }
    // On whole units, so that a swipe's length is exact.
    qb::Vec2 signCentre() {
        qb::Vec2 c = centre("Image_xiaoxin");
        return {std::round(c.x), std::round(c.y)};
    }
    int zone() { return level->zoneOf(hero()->positionX()); }

    void flick() {
        swipe(signCentre(), {-150, 80}, 2);
        ASSERT_TRUE(level->isSignGone());
    }
    void pressStart() {
        tap("Button_start");
        ASSERT_TRUE(level->isStarted());
    }
    void tilt(double x) {
        hs().host().accelerate(x, 0, -1);
        hs().ticks(1);
    }
    // Like until, tilting by `x` every tick.
    bool untilTilted(double s, double x, const std::function<bool()>& done) {
        for (int i = 0; i < static_cast<int>(s * 60) && !done(); ++i) {
            tilt(x);
        }
        return done();
    }

    Level4* level = nullptr;
};

TEST_F(Level4Test, OnlyALongSwipeBegunOnTheSignBeforeTheStartFlicksIt) {
    struct Case {
        const char* what;
        bool startFirst;
        qb::Vec2 fromSign;  // where the swipe begins, from the sign's centre
        qb::Vec2 by;
        bool flicks;
    } cases[] = {
        {"begun beside the sign", false, {0, -90}, {-150, 0}, false},
        {"begun on the sign after the start", true, {0, 0}, {-150, 80}, false},
        {"of exactly 100 px", false, {0, 0}, {-60, 80}, false},
        {"of just over 100 px", false, {0, 0}, {-60, 80.5f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        if (c.startFirst) {
            pressStart();
        }
        qb::Vec2 from = signCentre();
        swipe({from.x + c.fromSign.x, from.y + c.fromSign.y}, c.by, 2);
        EXPECT_EQ(level->isSignGone(), c.flicks);
        EXPECT_EQ(sign()->runningActionCount() > 0, c.flicks);
        EXPECT_TRUE(sign()->isVisible());
    }
}

TEST_F(Level4Test, TheSignFliesTheWayItWasSwipedAndIsHiddenAtTheEnd) {
    struct Case {
        const char* what;
        qb::Vec2 by;
        qb::Vec2 offset;
    } cases[] = {
        {"up and to the left", {-150, 90}, {-250, 150}},
        {"down and to the right", {160, -40}, {250, -62.5f}},
        {"level to the right", {150, 0}, {250, 0}},
        {"straight up", {0, 150}, {0, 250}},
        {"straight down", {0, -150}, {0, -250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        qb::Vec2 from = sign()->position();
        swipe(signCentre(), c.by, 2);
        ASSERT_TRUE(level->isSignGone());
        float flight = std::hypot(c.offset.x, c.offset.y) / Level4::kFlightSpeed;
        ASSERT_TRUE(until(flight + 0.05, [&] { return !sign()->isVisible(); }));
        EXPECT_NEAR(sign()->positionX() - from.x, c.offset.x, 0.01f);
        EXPECT_NEAR(sign()->positionY() - from.y, c.offset.y, 0.01f);
    }
}

TEST_F(Level4Test, WithTheSignInPlaceTheLedgeCrumblesAndTheHeroFalls) {
    begin();
    pressStart();
    seconds(0.05);
    EXPECT_EQ(level->shownSnowFrame(), 0);
    float signY = sign()->positionY();
    ASSERT_TRUE(until(45.0 / 60, [&] { return level->shownSnowFrame() == 4; }));
    EXPECT_NEAR(sign()->positionY(), signY, 0.01f) << "the sign drops only after the last frame";
    seconds(0.15);
    EXPECT_LT(sign()->positionY(), signY - 1);
    EXPECT_TRUE(until(120.0 / 60, [&] { return outcome() != 0; }));
    EXPECT_EQ(outcome(), 2);
}

TEST_F(Level4Test, ReadingsBeforeTheGlideChangeNothing) {
    // Where the hero is on his first gliding frame, after a run with or without tilting.
    auto glideStart = [&](double x) {
        begin();
        flick();
        pressStart();
        EXPECT_TRUE(untilTilted(200.0 / 60, x, [&] { return zone() == 3; }));
        EXPECT_EQ(level->accelHandlerCount(), 0);
        return hero()->position();
    };
    qb::Vec2 still = glideStart(0);
    qb::Vec2 tilted = glideStart(-0.6);
    EXPECT_EQ(tilted.x, still.x);
    EXPECT_EQ(tilted.y, still.y);
}

TEST_F(Level4Test, EveryFrameOfTheGlideCountsOneReadingOnceMore) {
    // The slide speed after `frames` frames of gliding and one more, with or without a reading.
    auto speedAfter = [&](int frames, double x) {
        begin();
        flick();
        pressStart();
        EXPECT_TRUE(until(200.0 / 60, [&] { return zone() == 3; }));
        hs().ticks(frames);
        EXPECT_EQ(level->accelHandlerCount(), frames);
        if (x != 0) {
            tilt(x);
        } else {
            hs().ticks(1);
        }
        return level->currentSlideSpeed();
    };
    for (int frames : {1, 4, 10}) {
        SCOPED_TRACE(frames);
        float push = speedAfter(frames, -0.5) - speedAfter(frames, 0);
        EXPECT_NEAR(push, 0.5f * frames, 1e-3f);
    }
}

TEST_F(Level4Test, TheHintBoxFreezesTheRun) {
    begin();
    flick();
    pressStart();
    ASSERT_TRUE(until(200.0 / 60, [&] { return zone() == 3; }));
    tap("Button_prompt");
    ASSERT_TRUE(level->panelOpen);
    qb::Vec2 at = hero()->position();
    int handlers = level->accelHandlerCount();
    float speed = level->currentSlideSpeed();
    for (int i = 0; i < 120; ++i) {
        tilt(-0.5);
    }
    EXPECT_EQ(hero()->positionX(), at.x);
    EXPECT_EQ(hero()->positionY(), at.y);
    EXPECT_EQ(level->accelHandlerCount(), handlers);
    EXPECT_EQ(level->currentSlideSpeed(), speed);

    tap("Button_close");
    ASSERT_TRUE(until(60.0 / 60, [&] { return !level->panelOpen; }));
    hs().ticks(2);
    EXPECT_NE(hero()->positionY(), at.y) << "the run goes on once the box has gone";
}

// Nothing else in the game reads the tilt: a cover over the gliding level turns the sensor off,
// and the glide turns it on again when it goes on.
TEST_F(Level4Test, TheSensorIsOffWhileTheLevelIsCovered) {
    begin();
    flick();
    pressStart();
    ASSERT_TRUE(until(200.0 / 60, [&] { return zone() == 3; }));
    hs().ticks(1);
    ASSERT_TRUE(stage().input().accelerometerEnabled());
    tap("Button_pause");
    ASSERT_EQ(outcome(), 3);
    EXPECT_FALSE(stage().input().accelerometerEnabled());
    tap("Button_continue");
    hs().ticks(1);
    EXPECT_TRUE(stage().input().accelerometerEnabled());
}

// The art's sizes make the glide fall short without tilt and reach the left ledge high enough
// with a steady tilt to the left; the left ledge is narrow enough for 4:3 windows too.
TEST_F(Level4Test, ATiltToTheLeftCarriesTheHeroOntoTheLeftLedge) {
    struct Case {
        const char* what;
        qb::Size framePixels;
        bool flickSign;
        double tilt;
        double tiltAfter;  // seconds of the run before the tilt begins
        int outcome;
    } cases[] = {
        {"16:9, the sign kept", {960, 540}, false, -0.5, 0, 2},
        {"16:9, no tilt", {960, 540}, true, 0, 0, 2},
        {"16:9, tilted the wrong way", {960, 540}, true, 0.4, 0, 2},
        {"16:9, -0.3 g", {960, 540}, true, -0.3, 0, 1},
        {"16:9, -0.45 g", {960, 540}, true, -0.45, 0, 1},
        {"16:9, -0.6 g", {960, 540}, true, -0.6, 0, 1},
        {"16:9, tilted late, still high", {960, 540}, true, -0.3, 1.8, 1},
        {"16:9, tilted once sunk below the ledge's top", {960, 540}, true, -0.3, 2.4, 2},
        {"4:3, no tilt", {720, 540}, true, 0, 0, 2},
        {"4:3, -0.3 g", {720, 540}, true, -0.3, 0, 1},
        {"21:9, no tilt", {1260, 540}, true, 0, 0, 2},
        {"21:9, -0.3 g", {1260, 540}, true, -0.3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin(c.framePixels);
        if (c.flickSign) {
            flick();
        }
        pressStart();
        seconds(c.tiltAfter);
        ASSERT_TRUE(untilTilted(400.0 / 60, c.tilt, [&] { return outcome() != 0; }));
        EXPECT_EQ(outcome(), c.outcome);
    }
}

}  // namespace
