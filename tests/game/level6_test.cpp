#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Geometry.h"
#include "game/common/Global.h"
#include "game/kit/Boxes.h"
#include "game/levels/Level6.h"
#include "tests/support/LevelFixture.h"

namespace game::test {
namespace {

constexpr const char* kHitSound = "sounds/beida.mp3";
// An overlap too thin to see, so that rounding cannot keep apart two boxes meant to meet.
constexpr float kHair = 0.25f;

class Level6Test : public LevelFixture {
protected:
    Level6* begin(qb::Size framePixels = {960, 540}) {
        fresh();
        level6 = start<Level6>(framePixels);
        return level6;
    }
    qb::Vec2 snore() { return centre("Image_fuhao"); }
    // Sky right of the sleeper: no picture of the level, no HUD button.
    qb::Vec2 nowhere() { return {660, 260}; }

    // Lays `item` down with its box's centre at `at`: pressed in its middle, moved, let go.
    void lay(const char* item, qb::Vec2 at) {
        press(centre(item));
        moveTo(at);
        release(at);
    }
    // The paper's fold, where the scissors cut: 5 wide left of the reader's middle line, from
    // 15 above his feet up to his middle.
    qb::Rect paperFold() {
        qb::Rect r = boxOf("Image_kanbaozhi");
        return {r.midX() - 5, r.minY() + 15, 5, 0.5f * r.size.height - 15};
    }
    // Where the stone wakes the sleeper: from 20 in from his left, half his width across, from
    // 20 above his middle up to half his height above his head.
    qb::Rect sleepersHead() {
        qb::Rect r = boxOf("Image_shuijiao");
        return {r.minX() + 20, r.midY() + 20, 0.5f * r.size.width, r.size.height - 20};
    }
    void throwStone() { lay("Image_stone", kit::centreOf(sleepersHead())); }

    // The hint box's buttons pressed by a second finger, so a first one can go on holding.
    void hintWithSecondFinger(const char* button) {
        qb::Vec2 at = centre(button);
        press(at, 1);
        release(at, 1);
        seconds(0.7);
    }

    Level6* level6 = nullptr;
};

TEST_F(Level6Test, OnlyAFingerKeptOnTheSnoreForThreeSecondsWins) {
    // After 2 s of holding, the finger moves by `slide` from the middle of the bubble; with
    // `back` it returns to the middle at 3 s. 0 for `winsAt` means no win within 8 s.
    struct Case {
        const char* what;
        double liftAt;  // 0: kept down
        float slide;
        bool back;
        double winsAt;
    } cases[] = {
        {"a tap", 0.02, 0, false, 0},
        {"lifted after 2.9 s", 2.9, 0, false, 0},
        {"kept for 3 s", 0, 0, false, 3},
        {"moved about inside the bubble", 0, 25, false, 3},
        {"slid off and left off", 0, 80, false, 0},
        {"slid off and back on: a fresh 3 s", 0, 80, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        qb::Vec2 on = snore();
        press(on);
        double t = 0;
        auto runTo = [&](double until) {
            seconds(until - t);
            t = until;
        };
        if (c.liftAt > 0) {
            runTo(c.liftAt);
            release(on);
        } else {
            runTo(2);
            moveTo(on + qb::Vec2{c.slide, 0});
            if (c.back) {
                runTo(3);
                moveTo(on);
            }
        }
        if (c.winsAt == 0) {
            runTo(8);
            EXPECT_EQ(outcome(), 0);
            EXPECT_FALSE(level6->successPending());
            continue;
        }
        runTo(c.winsAt - 0.1);
        EXPECT_EQ(outcome(), 0) << "won early";
        runTo(c.winsAt + 0.1);
        EXPECT_EQ(outcome(), 1);
    }
}

TEST_F(Level6Test, AnotherFingerNeitherEndsTheHoldNorStartsItAfresh) {
    // The second finger goes down at `from` (from the middle of the bubble, or nowhere),
    // moves by `by` and is lifted, a second into the first finger's hold.
    struct Case {
        const char* what;
        bool onBubble;
        qb::Vec2 by;
    } cases[] = {
        {"a tap on the grass", false, {0, 0}},
        {"a stroke across the grass", false, {0, 60}},
        {"a stroke from the bubble off it", true, {0, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        press(snore());
        seconds(1);
        qb::Vec2 from = c.onBubble ? snore() + qb::Vec2{10, 0} : nowhere();
        press(from, 1);
        moveTo(from + c.by, 1);
        release(1);
        EXPECT_TRUE(level6->isHoldingSymbol());
        seconds(1.9);
        EXPECT_EQ(outcome(), 0) << "won early";
        seconds(0.2);
        EXPECT_EQ(outcome(), 1) << "3 s after the first finger went down";
    }
}

TEST_F(Level6Test, TheStoneWakesTheSleeperOnceAndTheLevelFailsThreeSecondsLater) {
    struct Case {
        const char* what;
        bool soundOn;
        int hitSounds;
    } cases[] = {
        {"sound on: the music stops and the hit sounds", true, 1},
        {"sound off: silent", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        Global::getGlobalInstance()->soundOn = c.soundOn;
        level6 = start<Level6>();
        EXPECT_EQ(!music().empty(), c.soundOn);
        press(centre("Image_stone"));
        moveTo(kit::centreOf(sleepersHead()));
        EXPECT_TRUE(level6->isAwake());
        EXPECT_FALSE(widget<qb::ImageView>("Image_fuhao").isVisible());
        EXPECT_EQ(frameOf("Image_shuijiao"), "ren2xing.png");
        EXPECT_EQ(music(), "");
        // Off him and on again, and then a second throw: nothing more happens.
        moveTo(nowhere());
        seconds(1);
        moveTo(kit::centreOf(sleepersHead()));
        release();
        seconds(0.5);
        throwStone();
        EXPECT_EQ(effectsPlayed(kHitSound), c.hitSounds);
        EXPECT_EQ(frameOf("Image_shuijiao"), "ren2xing.png") << "the sleeper moved again";
        seconds(1.3);
        EXPECT_EQ(outcome(), 0) << "failed early";
        seconds(0.2);
        EXPECT_EQ(outcome(), 2);
    }
}

TEST_F(Level6Test, AHoldStartedAfterTheHitLosesToTheFailure) {
    struct Case {
        const char* what;
        bool heldBefore;
    } cases[] = {
        {"held after the hit, on the hidden bubble", false},
        {"held before the hit: the hit calls it off", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        qb::Vec2 on = snore();
        if (c.heldBefore) {
            // A second finger holds the bubble while the first throws and stays down.
            press(on, 1);
            seconds(1);
            press(centre("Image_stone"));
            moveTo(kit::centreOf(sleepersHead()));
        } else {
            throwStone();
        }
        seconds(0.5);
        if (!c.heldBefore) {
            press(on, 1);
            EXPECT_TRUE(level6->successPending()) << "the hidden bubble still counts";
        }
        EXPECT_TRUE(until(3, [&] { return outcome() != 0; }));
        EXPECT_EQ(outcome(), 2);
    }
}

TEST_F(Level6Test, TheHintBoxFreezesTheSnoreAndBothCountdowns) {
    // The box is opened 1 s into the countdown and stays open for 5 s; what the holding finger
    // does meanwhile decides the outcome once it has gone.
    enum class Behind { Kept, Lifted, SlidOff, Stone };
    struct Case {
        const char* what;
        Behind behind;
        int outcomeAfter;
    } cases[] = {
        {"a hold kept through the box wins when the rest has run", Behind::Kept, 1},
        {"a hold lifted behind the box is over", Behind::Lifted, 0},
        {"a hold slid off behind the box is over", Behind::SlidOff, 0},
        {"the failure waits for the box", Behind::Stone, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        qb::Vec2 on = snore();
        if (c.behind == Behind::Stone) {
            throwStone();
        } else {
            press(on);
        }
        seconds(1);
        hintWithSecondFinger("Button_prompt");
        std::string sleeperShows = frameOf("Image_shuijiao");
        std::string snoreShows = frameOf("Image_fuhao");
        if (c.behind == Behind::Lifted) {
            release(on);
        } else if (c.behind == Behind::SlidOff) {
            moveTo(on + qb::Vec2{0, -90});
        }
        seconds(5);
        EXPECT_EQ(outcome(), 0);
        EXPECT_EQ(frameOf("Image_shuijiao"), sleeperShows);
        EXPECT_EQ(frameOf("Image_fuhao"), snoreShows);
        hintWithSecondFinger("Button_close");
        seconds(1);
        EXPECT_EQ(outcome(), 0) << "the countdown ran behind the box";
        if (c.behind != Behind::Stone) {
            EXPECT_NE(frameOf("Image_fuhao"), snoreShows) << "the snore did not go on";
        }
        seconds(1.5);
        EXPECT_EQ(outcome(), c.outcomeAfter);
    }
}

TEST_F(Level6Test, ATouchOnNothingGoesOnWithWhatWasTouchedLast) {
    struct Case {
        const char* what;
        const char* dragged;  // before the touch on nothing; null: nothing
    } cases[] = {
        {"the scissors, from where they were left", "Image_jiandao"},
        {"the stone, from where it was left", "Image_stone"},
        {"nothing touched yet: nothing moves", nullptr},
    };
    const qb::Vec2 by{40, 30};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        if (c.dragged) {
            lay(c.dragged, centre(c.dragged) + qb::Vec2{-60, 0});
        }
        qb::Vec2 scissorsAt = centre("Image_jiandao"), stoneAt = centre("Image_stone");
        press(nowhere());
        moveTo(nowhere() + by);
        release();
        std::string dragged = c.dragged ? c.dragged : "";
        EXPECT_TRUE(near(centre("Image_jiandao"),
                         dragged == "Image_jiandao" ? scissorsAt + by : scissorsAt));
        EXPECT_TRUE(near(centre("Image_stone"), dragged == "Image_stone" ? stoneAt + by : stoneAt));
    }
}

TEST_F(Level6Test, AfterTheSnoreWasTouchedATouchSlidingOntoItStartsTheCountdown) {
    begin();
    tap(snore());
    press(nowhere());
    EXPECT_FALSE(level6->isHoldingSymbol());
    moveTo(snore());
    EXPECT_TRUE(level6->isHoldingSymbol());
    EXPECT_TRUE(until(3.1, [&] { return outcome() == 1; }));
}

TEST_F(Level6Test, TheScissorsCutThePaperOnlyOnItsFoldAndNothingFollows) {
    struct Case {
        const char* what;
        qb::Vec2 side;  // of the strip up the paper's fold that the scissors are laid against
        float gap;
        bool cut;
    } cases[] = {
        {"just over its right edge", {1, 0}, -kHair, true},
        {"a unit right of it", {1, 0}, 1, false},
        {"just over its top, the reader's middle", {0, 1}, -kHair, true},
        {"a unit above its top", {0, 1}, 1, false},
        {"just over its foot", {0, -1}, -kHair, true},
        {"a unit below its foot", {0, -1}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        lay("Image_jiandao", against(paperFold(), "Image_jiandao", c.side, c.gap));
        EXPECT_EQ(frameOf("Image_kanbaozhi"), c.cut ? "ren1baozhi2.png" : "ren1baozhi1.png");
        seconds(8);
        EXPECT_EQ(outcome(), 0) << "the cut ended the level";
        EXPECT_FALSE(level6->isAwake());
    }
}

TEST_F(Level6Test, TheStoneWakesTheSleeperOnlyOnHisHeadAndAbove) {
    struct Case {
        const char* what;
        qb::Vec2 side;  // of the area that the stone is laid against
        float gap;
        bool wakes;
    } cases[] = {
        {"just over its right edge", {1, 0}, -kHair, true},
        {"a unit right of it", {1, 0}, 1, false},
        {"just over its foot", {0, -1}, -kHair, true},
        {"a unit below it, on his belly", {0, -1}, 1, false},
        {"just over its left edge", {-1, 0}, -kHair, true},
        {"a unit left of it", {-1, 0}, 1, false},
        {"just under its top, high over his head", {0, 1}, -kHair, true},
        {"a unit above its top", {0, 1}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        lay("Image_stone", against(sleepersHead(), "Image_stone", c.side, c.gap));
        EXPECT_EQ(level6->isAwake(), c.wakes);
        EXPECT_EQ(effectsPlayed(kHitSound), c.wakes ? 1 : 0);
    }
}

TEST_F(Level6Test, TheSceneFitsEveryWindow) {
    for (const WindowShape& c : kWindowShapes) {
        SCOPED_TRACE(c.what);
        begin(c.pixels);
        qb::Size win = hs().win();
        qb::Rect window{0, 0, win.width, win.height};
        qb::Rect bubble = boxOf("Image_fuhao");
        EXPECT_GE(bubble.size.width, 60);
        EXPECT_GE(bubble.size.height, 60);
        for (const char* button : {"Button_pause", "Button_prompt"}) {
            EXPECT_FALSE(kit::meets(bubble, boxOf(button))) << "the bubble is under " << button;
        }
        for (const char* item : {"Image_jiandao", "Image_stone", "Image_fuhao"}) {
            qb::Rect box = boxOf(item);
            EXPECT_TRUE(window.contains(box.origin) && window.contains({box.maxX(), box.maxY()}))
                << item << " is not wholly in the window";
        }
        // Neither the scissors nor the stone starts on its target, nor over the bubble, whose
        // touch they would take.
        EXPECT_FALSE(kit::meets(boxOf("Image_jiandao"), paperFold()));
        EXPECT_FALSE(kit::meets(boxOf("Image_stone"), sleepersHead()));
        EXPECT_FALSE(kit::meets(boxOf("Image_jiandao"), bubble));
        EXPECT_FALSE(kit::meets(boxOf("Image_stone"), bubble));
        EXPECT_TRUE(kit::meets(sleepersHead(), bubble)) << "the bubble is over his head";
    }
}

}  // namespace
}  // namespace game::test
