#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/scene/Stage.h"
#include "engine/storage/KeyValueStore.h"
#include "game/common/Global.h"
#include "game/common/StorixFileUtils.h"
#include "game/levels/Level4.h"
#include "game/screens/LevelWorld.h"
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

// A cover over the glide stands the run still: the hint box pauses the level, the pause overlay
// takes it off the stage. Readings meanwhile change nothing and add no handler; once the cover
// has gone the run goes on.
TEST_F(Level4Test, TheHintBoxAndThePauseOverlayFreezeTheGlide) {
    struct Case {
        const char* what;
        const char* open;
        const char* close;
    } cases[] = {
        {"the hint box", "Button_prompt", "Button_close"},
        {"the pause overlay", "Button_pause", "Button_continue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        flick();
        pressStart();
        ASSERT_TRUE(until(200.0 / 60, [&] { return zone() == 3; }));
        qb::Widget* h = hero();
        tap(c.open);
        ASSERT_TRUE(level->panelOpen || outcome() == 3);
        qb::Vec2 at = h->position();
        int handlers = level->accelHandlerCount();
        float speed = level->currentSlideSpeed();
        for (int i = 0; i < 120; ++i) {
            tilt(-0.5);
        }
        EXPECT_EQ(h->positionX(), at.x);
        EXPECT_EQ(h->positionY(), at.y);
        EXPECT_EQ(level->accelHandlerCount(), handlers);
        EXPECT_EQ(level->currentSlideSpeed(), speed);

        tap(c.close);
        ASSERT_TRUE(until(1, [&] { return !level->panelOpen && top() == level; }));
        hs().ticks(2);
        EXPECT_NE(h->positionY(), at.y) << "the run goes on once the cover has gone";
        EXPECT_GT(level->accelHandlerCount(), handlers);
    }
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

// The glide's drag never lets the slide speed fall below nothing: a tilt that pushes the hero
// back towards the right only stops him sideways, and he sinks where he is.
TEST_F(Level4Test, ATiltToTheRightCannotCarryTheGlideBack) {
    for (double x : {0.2, 3.0}) {
        SCOPED_TRACE(x);
        begin();
        flick();
        pressStart();
        ASSERT_TRUE(until(200.0 / 60, [&] { return zone() == 3; }));
        float was = hero()->positionX();
        bool stopped = false;
        for (int i = 0; i < 400 && outcome() == 0; ++i) {
            tilt(x);
            if (outcome() != 0) {
                break;
            }
            float now = hero()->positionX();
            EXPECT_LE(now, was) << "frame " << i;
            EXPECT_GE(level->currentSlideSpeed(), 0) << "frame " << i;
            stopped = stopped || now == was;
            was = now;
        }
        EXPECT_TRUE(stopped) << "the push stops him sideways";
        EXPECT_EQ(outcome(), 2);
    }
}

// Won for real, level 4 opens slot 5 at once, and "menu" brings back the map on the page it
// showed last, not on slot 5's page.
TEST_F(Level4Test, AfterTheWinTheMapOpensOnTheSavedPageWithSlotFiveOpen) {
    for (const char* page : {"1", "3"}) {
        SCOPED_TRACE(std::string("page ") + page);
        begin();
        qb::KeyValueStore& store = stage().store();
        store.setBool("_IS_LOCKed", true);
        for (int n = 1; n <= 24; ++n) {
            store.setString(game::StorixFileUtils::levelKey(n), n <= 4 ? "1" : "0");
        }
        store.setString("Page", page);
        game::Global::getGlobalInstance()->setCurrentLevel(4);
        flick();
        pressStart();
        ASSERT_TRUE(untilTilted(400.0 / 60, -0.3, [&] { return outcome() != 0; }));
        ASSERT_EQ(outcome(), 1);
        EXPECT_EQ(store.getString("Level5"), "1") << "before any button";

        qb::Node* menu = widget("Panel_suc").find("Button_menu");
        ASSERT_NE(menu, nullptr);
        qb::Rect box = menu->worldBox();
        tap(qb::Vec2{box.midX(), box.midY()});
        settle();
        auto* map = dynamic_cast<game::LevelWorld*>(top());
        ASSERT_NE(map, nullptr) << topName();
        int saved = std::stoi(page);
        EXPECT_EQ(map->currentPage, saved);
        EXPECT_FLOAT_EQ(map->page(saved)->positionX(), 0);
        qb::Widget* five = map->slot(5);
        EXPECT_EQ(five->tag(), 8);
        EXPECT_EQ(five->color(), qb::Color3::white());
        EXPECT_FALSE(five->find("Image_locked")->isVisible());
        EXPECT_TRUE(map->slot(6)->find("Image_locked")->isVisible());
    }
}

}  // namespace
