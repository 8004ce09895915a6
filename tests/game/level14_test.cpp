#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "game/kit/Boxes.h"
#include "game/levels/Level14.h"
#include "tests/support/LevelFixture.h"
#include "tests/support/TableCase.h"

namespace game::test {
namespace {

using qb::test::PrintTo;

// 5.1 s at 60 ticks a second: the ant's 255 steps of 0.02 s.
constexpr int kFadeTicks = 306;

class Level14Test : public LevelFixture {
protected:
    Level14* begin(qb::Size size = {960, 540}) {
        level14 = start<Level14>(size);
        return level14;
    }
    float width() { return hs().win().width; }
    float height() { return hs().win().height; }
    qb::Vec2 at(std::string_view name) { return find(name).position(); }
    // Open sky left of the summit, clear of the HUD at every shape: a touch there hits nothing.
    qb::Vec2 sky() { return {width() * 0.5f - 60, 440}; }
    // How far the slope drops over a run of dx: the start height over 0.6 of the width.
    float slopeDrop(float dx) { return dx * level14->stoneTop() / (0.6f * width()); }
    // Presses at `from` and moves the finger by `by` in one move, keeping it down.
    void pull(qb::Vec2 from, qb::Vec2 by) {
        press(from);
        moveTo(from + by);
    }
    // Enough to part the stone from the sword and the ant.
    void rollStoneAway() { swipe(at("Image_stone"), {-150, 0}); }
    qb::Vec2 handle() { return kit::centreOf(level14->rockHandle()); }
    void raiseRock(float dy) {
        pull(handle(), {0, dy});
        release();
    }
    qb::Vec2 realSword() { return kit::centreOf(level14->realSwordBox()); }
    // The glove's middle left of the fake sword, its right edge on the sword's left edge.
    qb::Vec2 besideSword() {
        qb::Rect sword = boxOf("Image_jia");
        return {sword.minX() - find("Image_shoutao").contentSize().width * 0.5f, sword.midY()};
    }
    // The glove laid there in one move, so that its way there touches nothing.
    void parkGlove(qb::Vec2 spot) {
        pull(at("Image_shoutao"), spot - at("Image_shoutao"));
        release();
    }
    int gloveZ() { return find("Image_shoutao").localZOrder(); }
    int antOpacity() { return find("Image_mayi").opacity(); }

    Level14* level14 = nullptr;
};

TEST_F(Level14Test, TheLastThingTouchedIsDraggedByATouchOnNothing) {
    // The thing dragged a little and let go; then a drag in the empty sky by (-30, 30).
    struct Case {
        const char* what;
        const char* name;
        bool byHandle;
        bool freeSword;
        qb::Vec2 moved;
        bool rolls;  // y follows the slope
    };
    const Case cases[] = {
        {"the stone rolls on from where it lies", "Image_stone", false, false, {-30, 0}, true},
        {"the glove", "Image_shoutao", false, false, {-30, 30}, false},
        {"the slab, up only", "Image_shanyidong", true, false, {0, 30}, false},
        {"the fake sword, after it sprang back", "Image_jia", false, true, {-30, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        if (c.freeSword) {
            rollStoneAway();
        }
        swipe(c.byHandle ? handle() : at(c.name), {-20, 10});
        seconds(Level14::kSpringBackSeconds + 0.05);
        qb::Vec2 before = at(c.name);
        pull(sky(), {-30, 30});
        qb::Vec2 moved = at(c.name) - before;
        EXPECT_FLOAT_EQ(moved.x, c.moved.x);
        EXPECT_NEAR(moved.y, c.rolls ? slopeDrop(c.moved.x) : c.moved.y, 1e-3);
        release();
        EXPECT_EQ(outcome(), 0);
    }
}

TEST_F(Level14Test, AFakeSwordPulledFurtherThan100AnywhereLoses) {
    struct Case {
        const char* what;
        bool onSword;  // the pull starts on the sword, else in the sky after a touch on it
        qb::Vec2 by;
        bool loses;
    };
    const Case cases[] = {
        {"101 up, in the sky", false, {0, 101}, true},
        {"exactly 100 up, in the sky", false, {0, 100}, false},
        {"60 across, 80 up: exactly 100", false, {60, 80}, false},
        {"61 across, 80 up", false, {61, 80}, true},
        {"101 down, on the sword", true, {0, -101}, true},
        {"exactly 100 left, on the sword", true, {-100, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        rollStoneAway();
        qb::Vec2 from = at("Image_jia");
        if (!c.onSword) {
            tap(from);
            from = sky();
        }
        pull(from, c.by);
        hs().ticks(1);
        EXPECT_EQ(outcome(), c.loses ? 2 : 0);
        if (!c.loses) {
            EXPECT_EQ(at("Image_jia"), level14->fakeSwordRest() + c.by);
            release();
            seconds(Level14::kSpringBackSeconds + 0.05);
            EXPECT_EQ(at("Image_jia"), level14->fakeSwordRest());
        }
    }
}

TEST_F(Level14Test, TheStoneRollsOnlyDownToTheLeftAndNeverAboveItsStart) {
    // From the start, or from 200 down the slope; one move of the finger.
    struct Case {
        const char* what;
        bool rolledDown;
        qb::Vec2 by;
        bool moves;
    };
    const Case cases[] = {
        {"to the right from the start", false, {80, 0}, false},
        {"straight up from the start", false, {0, 80}, false},
        {"straight down from the start", false, {0, -80}, false},
        {"to the left", false, {-80, 0}, true},
        {"to the left and up", false, {-80, 60}, true},
        {"back up the slope", true, {120, 0}, true},
        {"back to just below the start", true, {199, 0}, true},
        {"back past the start", true, {300, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        qb::Vec2 start = at("Image_stone");
        if (c.rolledDown) {
            swipe(start, {-200, 0});
        }
        qb::Vec2 from = at("Image_stone");
        pull(from, c.by);
        qb::Vec2 now = at("Image_stone");
        if (c.moves) {
            EXPECT_FLOAT_EQ(now.x, from.x + c.by.x);
            EXPECT_NEAR(now.y, from.y + slopeDrop(c.by.x), 1e-3);
        } else {
            EXPECT_EQ(now, from);
        }
        EXPECT_LE(now.y, start.y);
        release();
        EXPECT_EQ(level14->stoneRest(), now);
    }
}

TEST_F(Level14Test, TheFakeSwordInTheStoneTakesNoTouch) {
    // A touch on the hilt, above the stone, while the sword's box meets the stone's.
    struct Case {
        const char* what;
        float stoneDx;  // the stone rolled this far first (0: not touched)
        bool gloveOnHilt;
        int taken;
    };
    const Case cases[] = {
        {"nothing else there: nothing is taken", 0, false, Level14::kNothing},
        {"the stone rolled a little: the stone is still dragged", -20, false, Level14::kStone},
        {"the glove laid on the hilt takes it", 0, true, Level14::kGlove},
        {"the stone rolled clear: the sword itself", -60, false, Level14::kFakeSword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        if (c.stoneDx != 0) {
            swipe(at("Image_stone"), {c.stoneDx, 0});
        }
        qb::Vec2 hilt = at("Image_jia") + qb::Vec2(0, 60);
        if (c.gloveOnHilt) {
            // Beside the sword first, then on over it by less than the pull limit.
            parkGlove(besideSword());
            parkGlove(hilt);
            ASSERT_EQ(outcome(), 0);
        }
        qb::Vec2 sword = at("Image_jia");
        press(hilt);
        EXPECT_EQ(level14->dragged(), c.taken);
        moveTo(hilt + qb::Vec2(0, 50));
        EXPECT_EQ(at("Image_jia"), sword + qb::Vec2(0, c.taken == Level14::kFakeSword ? 50 : 0));
        release();
    }
}

TEST_F(Level14Test, TheGloveSweptOverTheFakeSwordLosesOnlyBeyond100) {
    // The glove laid with its edge on the sword's, then dragged from there in even steps and
    // held at the end. Each move looks at the glove's box before it.
    struct Case {
        const char* what;
        qb::Vec2 by;
        int steps;
        bool loses;
    };
    const Case cases[] = {
        {"exactly 100 across the sword", {100, 0}, 2, false},
        {"60 across, 80 up: exactly 100", {60, 80}, 2, false},
        {"101 across", {101, 0}, 2, true},
        {"101 away in one move, from a box on the sword", {-101, 0}, 1, true},
        {"101 away in two moves, off the sword after the first", {-101, 0}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        parkGlove(besideSword());
        qb::Vec2 spot = at("Image_shoutao");
        press(spot);
        for (int i = 1; i <= c.steps; ++i) {
            moveTo(spot + c.by * (static_cast<float>(i) / static_cast<float>(c.steps)));
        }
        moveTo(spot + c.by);
        hs().ticks(1);
        EXPECT_EQ(outcome(), c.loses ? 2 : 0);
    }
}

TEST_F(Level14Test, TheRealSwordIsTakenOnlyWithTheSlabAtHalfTheHeightLess10) {
    // The slab raised by dy from its start at 10; then a tap on its sword.
    struct Case {
        const char* what;
        float dy;
        bool wins;
    };
    const Case cases[] = {
        {"not raised", 0, false},
        {"to 229", 219, false},
        {"to exactly 230", 220, true},
        {"to 259", 249, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        if (c.dy != 0) {
            raiseRock(c.dy);
        }
        EXPECT_FLOAT_EQ(at("Image_shanyidong").y, 10 + c.dy);
        qb::LogCapture logged;
        tap(realSword());
        EXPECT_TRUE(logged.contains("TouchBegan"));
        EXPECT_EQ(outcome(), c.wins ? 1 : 0);
        if (!c.wins) {
            EXPECT_EQ(level14->dragged(), c.dy != 0 ? Level14::kRock : Level14::kNothing);
        }
    }
}

TEST_F(Level14Test, TheSlabMovesOnlyUpAndDownAndStopsShortOfHalfTheHeightPlus20) {
    struct Case {
        const char* what;
        qb::Vec2 from;  // from the handle's middle
        qb::Vec2 by;
        float endY;  // the slab's middle; it starts at 10
    };
    const Case cases[] = {
        {"up to 259", {}, {0, 249}, 259},
        {"up to exactly 260: it stays", {}, {0, 250}, 10},
        {"further up: it stays", {}, {0, 400}, 10},
        {"sideways and up: only up", {}, {80, 50}, 60},
        {"down: no lower than it lay at the start", {}, {0, -500}, 10},
        {"from the handle's lower left corner", {-25, -32.5f}, {0, 40}, 50},
        {"from just left of the handle", {-26, 0}, {0, 40}, 10},
        {"from just below the handle", {0, -33.5f}, {0, 40}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        qb::Vec2 start = at("Image_shanyidong");
        pull(handle() + c.from, c.by);
        release();
        EXPECT_EQ(at("Image_shanyidong"), qb::Vec2(start.x, c.endY));
        EXPECT_EQ(level14->rockRest(), at("Image_shanyidong"));
    }
    // A drag that goes on past the limit leaves it at its last place below.
    fresh();
    begin();
    drag(handle(), handle() + qb::Vec2(0, 300), 4);
    EXPECT_FLOAT_EQ(at("Image_shanyidong").y, 10 + 225);
    release();
    // Pushed down from high up it comes to rest where it lay, its handle in reach: a drag from
    // there raises it again once another thing has been touched.
    raiseRock(-400);
    EXPECT_FLOAT_EQ(at("Image_shanyidong").y, 10);
    tap(at("Image_stone"));
    raiseRock(220);
    EXPECT_FLOAT_EQ(at("Image_shanyidong").y, 230);
}

TEST_F(Level14Test, ASecondFingerNeitherTakesHoldNorMovesWhatTheFirstHolds) {
    // The first finger takes a thing and pulls it 60 up; a second goes down on `second` (the
    // sky when null) and moves 150 left, then the first moves on to 65 up.
    struct Case {
        const char* what;
        const char* held;
        const char* second;
        int target;
    };
    const Case cases[] = {
        {"the fake sword, a finger in the sky", "Image_jia", nullptr, Level14::kFakeSword},
        {"the fake sword, a finger on the glove", "Image_jia", "Image_shoutao",
         Level14::kFakeSword},
        {"the glove, a finger on the stone", "Image_shoutao", "Image_stone", Level14::kGlove},
        {"the slab, a finger on the climber", "Image_shanyidong", nullptr, Level14::kRock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        rollStoneAway();
        bool slab = c.target == Level14::kRock;
        qb::Vec2 from = slab ? handle() : at(c.held);
        qb::Vec2 start = at(c.held);
        press(from, 0);
        moveTo(from + qb::Vec2(0, 60), 0);
        qb::Vec2 second = c.second ? at(c.second)
                          : slab   ? kit::centreOf(level14->personBox())
                                   : sky();
        qb::Vec2 secondAt = c.second ? at(c.second) : qb::Vec2();
        press(second, 1);
        moveTo(second + qb::Vec2(-150, 0), 1);
        moveTo(from + qb::Vec2(0, 65), 0);
        hs().ticks(1);
        EXPECT_EQ(outcome(), 0);
        EXPECT_EQ(level14->dragged(), c.target);
        EXPECT_EQ(at(c.held), start + qb::Vec2(0, 65));
        if (c.second) {
            EXPECT_EQ(at(c.second), secondAt);
        }
        // The second finger's lift lets go of nothing.
        release(second + qb::Vec2(-150, 0), 1);
        seconds(Level14::kSpringBackSeconds + 0.05);
        EXPECT_EQ(at(c.held), start + qb::Vec2(0, 65));
        release(from + qb::Vec2(0, 65), 0);
        seconds(Level14::kSpringBackSeconds + 0.05);
        EXPECT_EQ(at(c.held), c.target == Level14::kFakeSword ? start : start + qb::Vec2(0, 65));
        EXPECT_EQ(outcome(), 0);
    }
}

TEST_F(Level14Test, TheAntFadesOnlyWhileTheGloveIsHeld) {
    enum class Then { Stay, MoveAway, LetGo };
    struct Case {
        const char* what;
        bool stoneOnAnt;
        Then then;
        bool fading;
    };
    const Case cases[] = {
        {"held on the ant", false, Then::Stay, true},
        {"held, but taken off the ant", false, Then::MoveAway, true},
        {"let go on the ant", false, Then::LetGo, false},
        {"with the stone still on the ant", true, Then::Stay, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        if (!c.stoneOnAnt) {
            rollStoneAway();
        }
        // In under the ant, clear of the sword's tip, then up until the boxes just meet.
        qb::Rect ant = boxOf("Image_mayi");
        float half = find("Image_shoutao").contentSize().height * 0.5f;
        qb::Vec2 below{ant.midX(), ant.minY() - half - 10};
        parkGlove(below);
        press(below);
        moveTo(below + qb::Vec2(0, 10));
        moveTo(below + qb::Vec2(0, 10));
        ASSERT_EQ(outcome(), 0);
        // Each of these takes one tick.
        if (c.then == Then::Stay) {
            hs().ticks(1);
        } else if (c.then == Then::MoveAway) {
            moveTo(below + qb::Vec2(0, -60));
        } else {
            release();
        }
        EXPECT_EQ(level14->isFading(), c.fading);
        // 255 steps of 0.02 s: gone at 5.1 s from the tick of the move that met the ant, not a
        // tick sooner.
        hs().ticks(kFadeTicks - 2 - 1);
        EXPECT_TRUE(find("Image_mayi").isVisible());
        EXPECT_EQ(antOpacity(), c.fading ? 1 : 255);
        hs().ticks(1);
        EXPECT_EQ(antOpacity(), c.fading ? 0 : 255);
        EXPECT_EQ(find("Image_mayi").isVisible(), !c.fading);
        release();
        EXPECT_FALSE(level14->isFading());
    }
}

TEST_F(Level14Test, HoldingTheClimberSendsTheGloveBehindTheMountainUntilLetGo) {
    begin();
    EXPECT_EQ(gloveZ(), Level14::kGloveFrontZ);
    qb::Vec2 climber = kit::centreOf(level14->personBox());
    // A tap moves nothing, so nothing changes.
    tap(climber);
    EXPECT_EQ(level14->dragged(), Level14::kPerson);
    EXPECT_EQ(gloveZ(), Level14::kGloveFrontZ);
    pull(climber, {4, 0});
    EXPECT_EQ(gloveZ(), Level14::kGloveBehindZ);
    EXPECT_LT(gloveZ(), find("Image_shan").localZOrder());
    release();
    EXPECT_EQ(gloveZ(), Level14::kGloveFrontZ);
    EXPECT_EQ(outcome(), 0);
}

TEST_F(Level14Test, AHeldDragEndsWhenTheHintBoxOpens) {
    struct Case {
        const char* what;
        bool sword;  // the fake sword held, else the glove on the ant
    };
    const Case cases[] = {{"the glove on the ant", false}, {"the fake sword", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        rollStoneAway();
        qb::Vec2 spot;
        if (c.sword) {
            spot = at("Image_jia");
            pull(spot, {0, 60});
        } else {
            qb::Rect ant = boxOf("Image_mayi");
            spot = {ant.midX(), ant.minY() - find("Image_shoutao").contentSize().height * 0.5f};
            parkGlove(spot);
            pull(spot, {0, 1});
            moveTo(spot + qb::Vec2(0, 2));
            ASSERT_TRUE(level14->isFading());
        }
        // A second finger opens the box; the first is lifted while the level is paused.
        press(centre("Button_prompt"), 1);
        release(centre("Button_prompt"), 1);
        seconds(0.7);
        release();
        closeHint();
        EXPECT_FALSE(level14->isFading());
        int opacity = antOpacity();
        seconds(1);
        EXPECT_EQ(antOpacity(), opacity);
        EXPECT_EQ(at("Image_jia"), level14->fakeSwordRest());
        EXPECT_EQ(outcome(), 0);
    }
}

TEST_F(Level14Test, OnEveryWindowShapeTheStoneRollsOnTheMountainsDrawnFace) {
    // The face's top edge is its picture's diagonal, from the lower-left corner of its drawn box
    // to the upper-right one. The stone, rolled by a share of the window's width, rests on it.
    const float shares[] = {0.0f, 0.1f, 0.3f, 0.5f};
    for (const WindowShape& shape : kWindowShapes) {
        SCOPED_TRACE(shape.what);
        fresh();
        begin(shape.pixels);
        qb::Rect face = find("Image_shanpo").worldBox();
        qb::Vec2 foot = face.origin;
        qb::Vec2 top{face.maxX(), face.maxY()};
        float radius = find("Image_stone").contentSize().height * 0.5f;
        // From the ledge the stone starts on to below the window.
        EXPECT_NEAR(top.y, level14->stoneTop() - radius, 0.01);
        EXPECT_LT(foot.y, 0);
        qb::Vec2 edge = top - foot;
        float startX = at("Image_stone").x;
        for (float share : shares) {
            SCOPED_TRACE(share);
            if (share > 0) {
                swipe(at("Image_stone"), {startX - share * width() - at("Image_stone").x, 0});
            }
            qb::Vec2 p = at("Image_stone") - foot;
            float above = (edge.x * p.y - edge.y * p.x) / edge.length();
            EXPECT_NEAR(above, radius, 0.05);
        }
    }
}

TEST_F(Level14Test, OnEveryWindowShapeTheSceneIsClearOfTheHudAndEveryWayWorks) {
    for (const WindowShape& shape : kWindowShapes) {
        SCOPED_TRACE(shape.what);
        fresh();
        begin(shape.pixels);
        qb::Rect window{0, 0, width(), height()};
        qb::Rect pause = find("Button_pause").worldBox();
        qb::Rect hint = find("Button_prompt").worldBox();
        auto inView = [&](const qb::Rect& box) {
            return kit::inside(window, box.origin) && kit::inside(window, {box.maxX(), box.maxY()});
        };
        for (const char* name : {"Image_ren", "Image_stone", "Image_mayi", "Image_jia",
                                 "Image_shoutao", "Image_zhenjian"}) {
            qb::Rect box = find(name).worldBox();
            EXPECT_TRUE(inView(box)) << name;
            EXPECT_FALSE(kit::meets(box, pause) || kit::meets(box, hint)) << name;
        }
        // The slope reaches the ground 0.6 of the width left of the start.
        qb::Vec2 stone = at("Image_stone");
        pull(stone, {-0.6f * width(), 0});
        EXPECT_NEAR(at("Image_stone").y, 0, 1e-3);
        release();

        // The slab at its highest stays clear of the pause button, and its sword wins.
        raiseRock(249);
        for (qb::Rect box : {find("Image_shanyidong").worldBox(), level14->realSwordBox()}) {
            EXPECT_TRUE(box.maxX() <= width() && box.maxY() <= height());
            EXPECT_FALSE(kit::meets(box, pause));
        }
        tap(realSword());
        EXPECT_EQ(outcome(), 1);

        fresh();
        begin(shape.pixels);
        drag(at("Image_shoutao"), at("Image_jia"), 8);
        // Held there: the move after the one that brought it looks at a box on the sword.
        moveTo(at("Image_jia"));
        hs().ticks(1);
        EXPECT_EQ(outcome(), 2) << "the glove swept over the fake sword";
    }
}

}  // namespace
}  // namespace game::test
