#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "game/common/Global.h"
#include "game/common/LevelFactory.h"
#include "game/common/StorixFileUtils.h"
#include "game/kit/Boxes.h"
#include "game/levels/Level16.h"
#include "game/screens/LevelWorld.h"
#include "tests/support/LevelFixture.h"

namespace game::test {
namespace {

// An overlap too thin to see, so that rounding cannot keep apart two boxes meant to meet.
constexpr float kHair = 0.25f;

class Level16Test : public LevelFixture {
protected:
    Level16* begin(qb::Size framePixels = {960, 540}) {
        fresh();
        level16 = start<Level16>(framePixels);
        return level16;
    }
    qb::Vec2 stoneAt() { return kit::centreOf(boxOf("Image_stone")); }
    bool shown(const char* name) { return find(name).isVisible(); }
    // Picked up by its middle, onto the man in the river, a move further, let go.
    void throwRope() {
        qb::Vec2 him = centre("Image_waterman");
        press(centre("Image_stone"));
        moveTo(him);
        moveTo(him + qb::Vec2{0, 6});
        release();
    }
    // A button pressed by a second finger, so that a first one can go on holding the stone.
    void secondFingerOn(const char* button) {
        qb::Vec2 at = centre(button);
        press(at, 1);
        release(at, 1);
        seconds(0.7);
    }
    // The map with slot n open on its page.
    void mapWithSlot(int n) {
        fresh();
        stage().store().setBool("_IS_LOCKed", true);
        stage().store().setString(StorixFileUtils::levelKey(n), "1");
        stage().store().setString("Page", std::to_string((n - 1) / 4 + 1));
        hs().run(LevelWorld::create());
    }

    Level16* level16 = nullptr;
};

TEST_F(Level16Test, TheRopeGoesOverOnTheMoveAfterTheOneThatBroughtTheStoneOverHim) {
    // The first move lays the stone's box `gap` beyond one side of his; the second takes it
    // straight back home, where it meets nothing.
    struct Case {
        const char* what;
        qb::Vec2 side;
        float gap;
        bool rope;
    };
    const Case cases[] = {
        {"a hair over his left edge", {-1, 0}, -kHair, true},
        {"a unit short of his left edge", {-1, 0}, 1, false},
        {"a hair over his top", {0, 1}, -kHair, true},
        {"a unit above him", {0, 1}, 1, false},
        {"a hair over his right edge", {1, 0}, -kHair, true},
        {"on his middle", {0, 0}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level16* level = begin();
        qb::Vec2 home = stoneAt();
        press(home);
        moveTo(against(boxOf("Image_waterman"), "Image_stone", c.side, c.gap));
        EXPECT_TRUE(shown("Image_waterman")) << "judged by where it was before this move";
        EXPECT_TRUE(level->isStoneDraggable());
        moveTo(home);
        EXPECT_EQ(shown("Image_paRope"), c.rope);
        EXPECT_EQ(shown("Image_waterman"), !c.rope);
        EXPECT_EQ(level->isStoneDraggable(), !c.rope);
        release();
        seconds(0.25);
        if (c.rope) {
            // It hangs just below the rope, however it was let go.
            qb::Rect rope = boxOf("Image_paRope");
            float below = rope.minY() - 0.5f * boxOf("Image_stone").size.height;
            EXPECT_TRUE(near(stoneAt(), {rope.midX(), below}));
        } else {
            EXPECT_TRUE(near(stoneAt(), home));
        }
    }
}

TEST_F(Level16Test, TheManOnTheBankJumpsInOnlyWhileTheManInTheRiverShows) {
    struct Case {
        const char* what;
        bool ropeFirst;
        bool stoneAfter;  // the stone then dragged onto the falling pair
        int outcome;
    };
    const Case cases[] = {
        {"before the rope: he jumps in and both are lost", false, false, 2},
        {"before the rope, the stone too late to help", false, true, 2},
        {"after the rope: nothing changes", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        if (c.ropeFirst) {
            throwRope();
        }
        tap(centre("Image_man"));
        EXPECT_EQ(shown("Image_man"), c.ropeFirst);
        EXPECT_EQ(shown("Image_pazheRen"), !c.ropeFirst);
        EXPECT_EQ(shown("Image_beila"), !c.ropeFirst);
        EXPECT_FALSE(shown("Image_waterman"));
        if (c.stoneAfter) {
            qb::Vec2 pair = centre("Image_beila");
            press(centre("Image_stone"));
            moveTo(pair);
            moveTo(pair + qb::Vec2{0, 6});
            release();
            EXPECT_FALSE(shown("Image_paRope"));
        }
        EXPECT_TRUE(until(13, [&] { return outcome() != 0; }));
        EXPECT_EQ(outcome(), c.outcome);
    }
}

TEST_F(Level16Test, ATouchThatStartsOutsideTheStoneNeverDragsIt) {
    // The finger goes down `gap` beyond one side or corner of the stone's box (0: on its edge),
    // then moves onto the man in the river and a little further.
    struct Case {
        const char* what;
        qb::Vec2 side;
        float gap;
        bool drags;
    };
    const Case cases[] = {
        {"a unit above it", {0, 1}, 1, false},
        {"a unit right of it", {1, 0}, 1, false},
        {"a unit below it", {0, -1}, 1, false},
        {"a unit beyond its lower right corner", {1, -1}, 1, false},
        {"on its right edge", {1, 0}, 0, true},
        {"on its lower right corner", {1, -1}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        qb::Vec2 home = stoneAt();
        qb::Size s = boxOf("Image_stone").size;
        qb::Vec2 from = home + qb::Vec2{c.side.x * (0.5f * s.width + c.gap),
                                        c.side.y * (0.5f * s.height + c.gap)};
        qb::LogCapture logged;
        qb::Vec2 him = centre("Image_waterman");
        press(from);
        moveTo(him);
        moveTo(him + qb::Vec2{0, 6});
        EXPECT_EQ(shown("Image_paRope"), c.drags);
        if (!c.drags) {
            EXPECT_TRUE(near(stoneAt(), home));
        }
        release();
        EXPECT_TRUE(logged.contains("TouchBegan"));
        EXPECT_TRUE(logged.contains("TouchEnded"));
    }
}

TEST_F(Level16Test, TheStoneSpringsHomeStraightFromWhereverItIsLetGo) {
    struct Case {
        const char* what;
        const char* near;  // the stone laid on this one's middle, moved by `by`
        qb::Vec2 by;
    };
    const Case cases[] = {
        {"on the tree", "Image_tree", {0, 0}},
        {"on the man on the bank", "Image_man", {0, 0}},
        {"in the river left of him", "Image_waterman", {-200, -60}},
        {"on the right bank", "Image_right", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        qb::Vec2 home = stoneAt();
        qb::Vec2 to = centre(c.near) + c.by;
        press(home);
        moveTo(to);
        release(to);
        // At an even pace, without easing, and home by 0.2 s.
        qb::Vec2 at[3];
        for (qb::Vec2& p : at) {
            seconds(0.05);
            p = stoneAt();
        }
        EXPECT_FALSE(near(at[0], at[1]));
        EXPECT_TRUE(near(at[1] - at[0], at[2] - at[1]));
        seconds(0.1);
        EXPECT_TRUE(near(stoneAt(), home));
        EXPECT_TRUE(shown("Image_man"));
        EXPECT_TRUE(shown("Image_waterman"));
    }
}

TEST_F(Level16Test, TheClimbTakesEightyTicksTheRopeRisingAtForty) {
    struct Row {
        int tick;
        float rise;
        bool ropeShown;
        const char* frame;
    };
    const Row rows[] = {
        {1, 0, true, "pashengzi1.png"},   {2, 0, true, "pashengzi2.png"},
        {39, 0, true, "pashengzi1.png"},  {40, 30, true, "pashengzi2.png"},
        {79, 30, true, "pashengzi1.png"}, {80, 30, false, "pashengzi2.png"},
    };
    Level16* level = begin();
    throwRope();
    float startY = boxOf("Image_paRope").midY();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tick);
        ASSERT_TRUE(until(13, [&] { return level->ticksClimbed() >= r.tick; }));
        EXPECT_EQ(level->ticksClimbed(), r.tick);
        EXPECT_FLOAT_EQ(boxOf("Image_paRope").midY(), startY + r.rise);
        // The stone hangs at the rope's end, the rope it hangs by drawn up to its top.
        EXPECT_NEAR(boxOf("Image_stone").maxY(), boxOf("Image_paRope").minY(), 0.01);
        EXPECT_EQ(frameOf("Image_stone"), "l16_stone_hung.png");
        EXPECT_EQ(shown("Image_paRope"), r.ropeShown);
        EXPECT_EQ(shown("Image_shangan"), !r.ropeShown);
        EXPECT_EQ(frameOf("Image_paRope"), r.frame);
        EXPECT_EQ(outcome(), 0);
    }
    // Ashore for 0.8 s, then won; nothing ticks any more.
    seconds(0.75);
    EXPECT_EQ(outcome(), 0);
    EXPECT_TRUE(until(0.1, [&] { return outcome() == 1; }));
    EXPECT_EQ(level->ticksClimbed(), 80);
}

TEST_F(Level16Test, ThePairIsLostOnTheTickTheRescuersMiddleLeavesTheWindow) {
    int firstTicks = 0;
    for (const WindowShape& shape : kWindowShapes) {
        SCOPED_TRACE(shape.what);
        begin(shape.pixels);
        tap(centre("Image_man"));
        qb::Vec2 rescuerFrom = centre("Image_pazheRen");
        qb::Vec2 pulledFrom = centre("Image_beila");
        // Two ticks: 2 left each, and down by 3.1 and then 6.2 more.
        ASSERT_TRUE(until(1, [&] { return centre("Image_pazheRen").x <= rescuerFrom.x - 4; }));
        EXPECT_TRUE(near(centre("Image_pazheRen"), rescuerFrom + qb::Vec2{-4, -9.3f}));
        EXPECT_TRUE(near(centre("Image_beila"), pulledFrom + qb::Vec2{-4, -9.3f}));
        EXPECT_EQ(frameOf("Image_pazheRen"), "jiuren2.png");

        ASSERT_TRUE(until(3, [&] { return outcome() == 2; }));
        qb::Vec2 at = centre("Image_pazheRen");
        int ticks = static_cast<int>(std::lround((rescuerFrom.x - at.x) / Level16::kDrift));
        EXPECT_LT(at.y, 0);
        EXPECT_GE(at.y + Level16::kFallGrowth * static_cast<float>(ticks), 0)
            << "the tick before, it was still in the window";
        // The river is as deep in every window.
        if (firstTicks == 0) {
            firstTicks = ticks;
        }
        EXPECT_EQ(ticks, firstTicks);
    }
}

TEST_F(Level16Test, ADragCutOffByACoverEndsWithTheStoneAtHome) {
    // The finger on the stone is lifted while the cover is up: the level never hears it.
    struct Case {
        const char* what;
        const char* open;
        const char* close;
    };
    const Case cases[] = {
        {"the hint box", "Button_prompt", "Button_close"},
        {"the pause overlay", "Button_pause", "Button_continue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level16* level = begin();
        qb::Vec2 home = stoneAt();
        qb::Vec2 away = centre("Image_tree");
        press(home);
        moveTo(away);
        secondFingerOn(c.open);
        release(away);
        secondFingerOn(c.close);
        seconds(0.3);
        EXPECT_EQ(topName(), "Level16");
        EXPECT_FALSE(level->isDragging());
        EXPECT_TRUE(near(stoneAt(), home));
        // And a touch beside the stone drags nothing.
        qb::Vec2 him = centre("Image_waterman");
        press(home + qb::Vec2{0.5f * boxOf("Image_stone").size.width + 1, 0});
        moveTo(him);
        moveTo(him + qb::Vec2{0, 6});
        release();
        EXPECT_TRUE(near(stoneAt(), home));
        EXPECT_TRUE(shown("Image_waterman"));
    }
}

TEST_F(Level16Test, ASecondFingerNeitherTakesTheStoneNorSendsTheManIn) {
    begin();
    qb::Vec2 him = centre("Image_waterman");
    press(centre("Image_stone"), 0);
    moveTo(centre("Image_tree"), 0);
    press(centre("Image_man"), 1);
    moveTo(centre("Image_man") + qb::Vec2{-10, 0}, 1);
    release(1);
    EXPECT_TRUE(shown("Image_man"));
    EXPECT_FALSE(shown("Image_pazheRen"));
    moveTo(him, 0);
    moveTo(him + qb::Vec2{0, 6}, 0);
    EXPECT_TRUE(shown("Image_paRope"));
    release(0);
}

TEST_F(Level16Test, TheSceneStandsClearOfTheHudAndSolvesInEveryWindow) {
    for (const WindowShape& shape : kWindowShapes) {
        SCOPED_TRACE(shape.what);
        begin(shape.pixels);
        qb::Rect window{{0, 0}, stage().winSize()};
        for (const char* name :
             {"Image_stone", "Image_man", "Image_tree", "Image_waterman", "Image_shangan"}) {
            SCOPED_TRACE(name);
            qb::Rect box = boxOf(name);
            EXPECT_TRUE(kit::inside(window, box.origin) &&
                        kit::inside(window, {box.maxX(), box.maxY()}));
            EXPECT_FALSE(kit::meets(box, boxOf("Button_pause")));
            EXPECT_FALSE(kit::meets(box, boxOf("Button_prompt")));
        }
        // He is in the river, the rope hangs from the tree and he is ashore on the left bank.
        qb::Rect swimmer = boxOf("Image_waterman");
        EXPECT_FALSE(kit::meets(swimmer, boxOf("Image_left")));
        EXPECT_FALSE(kit::meets(swimmer, boxOf("Image_right")));
        qb::Rect tree = boxOf("Image_tree");
        qb::Rect rope = boxOf("Image_paRope");
        EXPECT_TRUE(rope.midX() > tree.minX() && rope.midX() < tree.maxX());
        EXPECT_TRUE(kit::meets(rope, tree));
        EXPECT_TRUE(kit::meets(rope, swimmer));
        qb::Rect ashore = boxOf("Image_shangan");
        qb::Rect bank = boxOf("Image_left");
        EXPECT_TRUE(ashore.maxX() <= bank.maxX() && ashore.minY() >= bank.maxY() - 2);
        throwRope();
        EXPECT_TRUE(until(13, [&] { return outcome() != 0; }));
        EXPECT_EQ(outcome(), 1);
    }
}

TEST_F(Level16Test, SlotSixteenOpensTheLevelAndNextAfterItGoesBackToTheMap) {
    mapWithSlot(16);
    tap("level16");
    settle();
    ASSERT_EQ(topName(), "Level16");
    EXPECT_EQ(Global::getGlobalInstance()->getCurrentLevel(), 16);
    throwRope();
    ASSERT_TRUE(until(13, [&] { return outcome() == 1; }));
    EXPECT_EQ(stage().store().getString("Level17", ""), "1");
    tap("Button_next");
    settle();
    EXPECT_EQ(topName(), "LevelWorld");
    EXPECT_EQ(stage().sceneCount(), 1);
    EXPECT_EQ(Global::getGlobalInstance()->getCurrentLevel(), 16);
}

TEST_F(Level16Test, EverySlotOpensItsLevel) {
    for (int n = 1; n <= 16; ++n) {
        if (!levelFactory(n)) {
            continue;  // not in the registry yet: the map's own tests cover such a slot
        }
        SCOPED_TRACE(n);
        mapWithSlot(n);
        tap("level" + std::to_string(n));
        settle();
        EXPECT_EQ(topName(), "Level" + std::to_string(n));
        EXPECT_EQ(Global::getGlobalInstance()->getCurrentLevel(), n);
    }
}

}  // namespace
}  // namespace game::test
