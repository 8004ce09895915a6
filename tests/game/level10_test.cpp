/*
 * Plays Level 10 through its buttons, stones and bin, and checks who wins. The figure hides when
 * it stands at the bin and the bin is tapped; once hidden it is out of the zombies' reach, and if
 * they never touch it the level is won after they meet and the heart has risen. Walking lasts
 * while a finger is held, a stone lying over a button takes the touch first, and the hint box
 * freezes the street while it is open. Outcome 0 means still playing, 1 won and 2 lost.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/ImageView.h"
#include "game/levels/Level10.h"
#include "tests/support/LevelFixture.h"

namespace {

using game::Level10;

// Level 10 with the real built assets: the sizes and start places of the zombies, the figure
// and the bin decide whether doing nothing loses and whether the bin can be reached in time.
class Level10Test : public game::test::LevelFixture {
protected:
    static constexpr double kWalkEnds = Level10::kWalkDelay + Level10::kWalkSeconds;
    // Past the end of the walk, the heart and the pause after it.
    static constexpr double kAll = kWalkEnds + Level10::kHeartSeconds + Level10::kLoveHold + 0.5;

    // Hides the base fixture's fresh, so a plain fresh() in these tests also starts Level 10, in a
    // 960 by 540 window unless a size is given.
    Level10* fresh(qb::Size size = {960, 540}) { return start<Level10>(size); }
    qb::ImageView& ren() { return widget<qb::ImageView>("Image_ren"); }
    float renX() { return ren().positionX(); }
    bool hidden() { return !ren().isVisible(); }
    qb::Vec2 bin() { return centre("Image_yincang"); }

    // Holds the right walk button until the figure's box overlaps the bin's, and lets go.
    void walkToBin() {
        press("Image_right");
        // The figure comes from the left and is let go once it is less than 80 from the bin's
        // centre. The two seconds are a limit for the wait. A failed ASSERT returns from this
        // helper alone, so the caller carries on.
        ASSERT_TRUE(until(2, [&] { return renX() > bin().x - 80; }));
        release();
    }
    void hide() {
        walkToBin();
        tap(bin());
        ASSERT_TRUE(hidden());
    }
};

TEST_F(Level10Test, DoingNothingLosesAndTheBinSavesAtEveryShape) {
    struct Case {
        const char* what;
        qb::Size size;
        bool hides;
        int outcome;
    } cases[] = {
        {"4:3, nothing done", {1024, 768}, false, 2},
        {"16:9, nothing done", {960, 540}, false, 2},
        {"21:9, nothing done", {1260, 540}, false, 2},
        {"4:3, hidden in the bin", {1024, 768}, true, 1},
        {"16:9, hidden in the bin", {960, 540}, true, 1},
        {"21:9, hidden in the bin", {1260, 540}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh(c.size);
        if (c.hides) {
            hide();
        }
        // Waiting for any outcome rather than the expected one lets a wrong result show itself as
        // 1 against 2 instead of as a timeout.
        EXPECT_TRUE(until(kAll, [&] { return outcome() != 0; }));
        EXPECT_EQ(outcome(), c.outcome);
    }
}

TEST_F(Level10Test, OnlyATapOnTheBinWithTheFigureAtItHides) {
    struct Case {
        const char* what;
        bool walk;
        // A function and not a point, because the places are known only once fresh has started the
        // level and the figure has walked, and the table is built before either.
        std::function<qb::Vec2()> where;
        bool hides;
    } cases[] = {
        {"the bin tapped from afar", false, [this] { return bin(); }, false},
        {"the figure at the bin, the sky above it tapped", true,
         [this] {
             return bin() + qb::Vec2{0, 120};
         },
         false},
        {"the figure at the bin, the figure tapped beside it", true,
         [this] {
             // The figure stands about 80 left of the bin's centre, so 30 further left is a point
             // well away from the bin.
             return centre("Image_ren") - qb::Vec2{30, 0};
         },
         false},
        {"the figure at the bin, the bin tapped", true, [this] { return bin(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        if (c.walk) {
            walkToBin();
        }
        tap(c.where());
        EXPECT_EQ(hidden(), c.hides);
        EXPECT_EQ(frameOf("Image_yincang"), c.hides ? "backBei1.png" : "lv10_bin.png");
    }
}

TEST_F(Level10Test, AFigureTheZombiesNeverTouchWinsWhenTheWalkEnds) {
    struct Case {
        const char* what;
        std::function<void()> play;
        bool visible;
    } cases[] = {
        {"hidden and left in the bin", [this] { hide(); }, false},
        {"hidden, walked through the woman and off the screen, the empty bin tapped",
         [this] {
             // Hiding outlasts the bin: the figure walks out of it unseen, passes the woman
             // without losing, and a tap on the bin it left does not bring it back.
             hide();
             press("Image_right");
             seconds(4);
             release();
             tap(bin());
         },
         false},
        {"hidden, then walked into the man and off the left edge",
         [this] {
             hide();
             press("Image_left");
             seconds(4);
             release();
         },
         false},
        // The zombies walk towards the middle, so behind the man's back is out of their way.
        {"visible, out of their way behind the man",
         [this] { ren().setPositionX(widget("Image_man").positionX() - 150); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.play();
        EXPECT_TRUE(until(kWalkEnds, [&] { return frameOf("Image_man") == "loveNanZombie.png"; }));
        EXPECT_EQ(frameOf("Image_woman"), "loveNvZombie.png");
        EXPECT_EQ(ren().isVisible(), c.visible);
        EXPECT_TRUE(until(kAll - kWalkEnds, [&] { return outcome() != 0; }));
        EXPECT_EQ(outcome(), 1);
    }
}

TEST_F(Level10Test, AWalkLastsAsLongAsTheFingerStaysDown) {
    // Thirty steps stand for half a second, that is 60 ticks a second with one step in each.
    constexpr float kHalfSecond = 30 * Level10::kFigureStep;
    struct Case {
        const char* what;
        const char* button;
        // The finger moves off the button while it is held.
        bool slideOff;
        float direction;
        const char* frame;
    } cases[] = {
        {"held on the right button", "Image_right", false, 1, "renRight.png"},
        {"slid off the right button onto the sky", "Image_right", true, 1, "renRight.png"},
        {"held on the left button", "Image_left", false, -1, "renLeft.png"},
        {"slid off the left button onto the bin", "Image_left", true, -1, "renLeft.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        press(c.button);
        if (c.slideOff) {
            moveTo(c.direction > 0 ? qb::Vec2{400, 400} : bin());
        }
        float from = renX();
        seconds(0.5);
        // Multiplying by the direction makes a walk to the left positive too, so one expected
        // distance serves both buttons.
        EXPECT_NEAR((renX() - from) * c.direction, kHalfSecond, 0.01);
        release();
        float stopped = renX();
        seconds(0.5);
        EXPECT_EQ(renX(), stopped) << "walked on after the finger was lifted";
        EXPECT_EQ(frameOf("Image_ren"), c.frame);
    }
}

TEST_F(Level10Test, AStoneOverAWalkButtonIsWhatTheFingerTakes) {
    struct Case {
        const char* what;
        const char* stone;
        const char* button;
    } cases[] = {
        {"the first stone over the right button", "Image_stone1", "Image_right"},
        {"the third stone over the left button", "Image_stone3", "Image_left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        qb::Node& stone = find(c.stone);
        float y = stone.positionY();
        // Dragged on a slant, it slides sideways only.
        qb::Vec2 onButton = centre(c.button);
        swipe(centre(c.stone), {onButton.x - centre(c.stone).x, 50});
        EXPECT_EQ(stone.positionY(), y);
        // Guards the premise: unless the stone's centre lies in the button's box, the press below
        // would not make the two compete for the finger.
        ASSERT_TRUE(find(c.button).worldBox().contains(centre(c.stone)));

        float figure = renX();
        press(centre(c.stone));
        moveTo(centre(c.stone) + qb::Vec2{40, 0});
        seconds(0.3);
        EXPECT_EQ(renX(), figure) << "the button under the stone walked the figure";
        // A walk swaps the picture for renRight.png or renLeft.png, so the starting one shows that
        // none began.
        EXPECT_EQ(frameOf("Image_ren"), "lv10_ren.png");
        EXPECT_NEAR(stone.positionX(), onButton.x + 40, 0.5) << "the stone did not follow";
        release();
    }
}

TEST_F(Level10Test, TheHintBoxStopsTheStreetButNotTheHeart) {
    struct Case {
        const char* what;
        std::function<void()> before;
        // While the box is open, what a player could not do: put the figure on a zombie.
        bool figureOnTheMan;
    } cases[] = {
        {"during the walk", [this] { seconds(2); }, false},
        {"with the figure put on the man while the box is open", [this] { seconds(2); }, true},
        {"while the right button is held",
         [this] {
             // Finger 0 keeps the button while finger 1 taps the hint button, so the box opens in
             // the middle of a held walk.
             press("Image_right", 0);
             seconds(1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.before();
        qb::Vec2 hint = centre("Button_prompt");
        press(hint, 1);
        release(hint, 1);
        seconds(0.7);
        release(centre("Image_right"), 0);  // lost on the paused level, if it was down
        if (c.figureOnTheMan) {
            ren().setPositionX(widget("Image_man").positionX());
        }
        float man = widget("Image_man").positionX();
        float woman = widget("Image_woman").positionX();
        float figure = renX();
        std::string frame = frameOf("Image_man");
        seconds(1.5);
        EXPECT_EQ(widget("Image_man").positionX(), man);
        EXPECT_EQ(widget("Image_woman").positionX(), woman);
        EXPECT_EQ(renX(), figure);
        EXPECT_EQ(frameOf("Image_man"), frame);
        EXPECT_EQ(outcome(), 0);

        closeHint();
        // The touch counts again as soon as the box closes: the figure left on the man loses now,
        // though the 1.5 s before gave no outcome.
        EXPECT_EQ(outcome(), c.figureOnTheMan ? 2 : 0);
        if (!c.figureOnTheMan) {
            EXPECT_GT(widget("Image_man").positionX(), man);
            EXPECT_EQ(renX(), figure) << "the figure walked on without a finger";
        }
    }

    // Once the zombies have met, the heart goes on rising behind an open box, and the level
    // is won.
    fresh();
    // Hidden first, so the zombies can meet and the heart appear without the figure being caught.
    hide();
    ASSERT_TRUE(until(kWalkEnds, [&] { return find("Image_heart").isVisible(); }));
    openHint();
    float y = find("Image_heart").positionY();
    seconds(0.5);
    EXPECT_GT(find("Image_heart").positionY(), y);
    // The box is not closed again here, so the win has to come while it is still open.
    EXPECT_TRUE(until(Level10::kHeartSeconds + Level10::kLoveHold, [&] { return outcome() == 1; }));
}

}  // namespace
