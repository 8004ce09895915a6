/*
 * Plays the level through simulated touches and a stepped clock, then reads the result from widget
 * positions, picture names and the level's own queries. A test starts the level, moves pieces with
 * carry or with separate press, move and release steps, fires with shoot, and lets time pass
 * before it looks. The winning path is fixed: the axe and the stone come off the stand, the stand
 * goes onto the crossbow, and then the shot is fired. A shot without the stand flies to a random
 * spot and returns, so tests that check its landing seed the generator first. The level pointer in
 * the fixture is shared by the helpers and is set by begin or beginAt, which therefore come first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ImageView.h"
#include "game/kit/Boxes.h"
#include "game/levels/Level9.h"
#include "tests/support/LevelFixture.h"
#include "tests/support/TableCase.h"

namespace game::test {
namespace {

using qb::test::PrintTo;

// Seeds whose first loose shot is known: std::minstd_rand is the same everywhere.
constexpr std::uint32_t kLeftShot = 1;        // s -1, dx -94, dy 66
constexpr std::uint32_t kStraightRight = 52;  // s +1, dx 0, dy 95
constexpr std::uint32_t kStraightLeft = 261;  // s -1, dx 0, dy 114

// Holds the running level and the moves that several tests share. Positions are mostly given
// relative to the window's width, so that the same moves work in windows of different shapes.
class Level9Test : public LevelFixture {
protected:
    void begin(qb::Size frame = {960, 540}) { level9 = start<Level9>(frame); }
    // The level built with the clock at `clock` seconds.
    void beginAt(double clock) {
        useStage({});
        // The clock has to move before the level is created, because the time of building decides
        // which random shots the level will fire. Moving it afterwards would leave two levels with
        // equal shots.
        hs().seconds(clock);
        level9 = hs().run(Level9::create());
    }

    float w() { return hs().win().width; }
    qb::Vec2 at(std::string_view name) { return find(name).position(); }
    // Both crossbow widgets have a child called Image_arrow, so the search starts at the given
    // bow. If the child is missing, the failure is recorded and the bow itself is returned, which
    // keeps the reference valid and lets the test run on.
    qb::ImageView& arrowOf(std::string_view bow) {
        auto* arrow = qb::Widget::findIn<qb::ImageView>(&find(bow), "Image_arrow");
        EXPECT_NE(arrow, nullptr) << bow;
        return arrow ? *arrow : widget<qb::ImageView>(bow);
    }
    // A picture taken where it lies and dropped with its centre on `to`.
    void carry(std::string_view name, qb::Vec2 to) {
        // The start is read at the moment of the call, so a piece can be carried again from
        // wherever it was last left. From (100, 200) to (300, 50) the swipe is (200, -150).
        qb::Vec2 from = at(name);
        swipe(from, to - from);
    }
    // The axe and the stone off the stand, clear of its way to the crossbow.
    void clearPile() {
        carry("Image_futou", {w() - 100, 300});
        carry("Image_stone", {w() - 100, 210});
    }
    void mountStand() {
        clearPile();
        carry("Image_xiaojia", {w() * 0.5f, 55});
        // A failed ASSERT leaves just this helper, not the test that called it; the caller goes on
        // with an unmounted stand and reports its own failures as well.
        ASSERT_TRUE(level9->isMounted());
    }
    void shoot() { tap("Button_shoot"); }
    // The middle of the strip of the target's leg that the axe breaks.
    qb::Vec2 legStrip() {
        // The strip is asked from the level instead of being written as numbers, so the axe still
        // meets it when the window's shape moves the target.
        qb::Rect strip = level9->targetStrip();
        return {strip.midX(), strip.midY()};
    }

    // Equality compares the floats exactly. That suits repeated runs from one seed, which must
    // agree to the last bit, but not a comparison with rounded figures.
    struct Landing {
        qb::Vec2 moved;
        float turn = 0;
        bool operator==(const Landing&) const = default;
    };
    // One loose shot: where its arrow has gone once the flight is over; then its return.
    Landing looseShot() {
        qb::ImageView& arrow = arrowOf("Image_nu");
        qb::Vec2 rest = arrow.position();
        shoot();
        // The extra 0.1 s puts the reading after the flight but still inside the hold, while the
        // arrow rests where it landed. Waiting the hold time from there ends 0.1 s after the
        // arrow's return, so the next shot starts from the rest position.
        seconds(Level9::kFlightSeconds + 0.1);
        Landing landed{arrow.position() - rest, arrow.rotation()};
        seconds(Level9::kHoldSeconds);
        return landed;
    }

    // Null until begin or beginAt has run, and replaced each time one of them runs again, as
    // happens in the loops over cases.
    Level9* level9 = nullptr;
};

TEST_F(Level9Test, TheStandFreedAndMountedWinsAtEveryAspect) {
    for (const WindowShape& c : kWindowShapes) {
        SCOPED_TRACE(c.what);
        begin(c.pixels);
        mountStand();
        shoot();
        seconds(Level9::kFlightSeconds + 0.1);
        qb::Rect arrow = kit::boxOf(arrowOf("Image_nu1"));
        qb::Rect target = kit::boxOf(find("Image_bazi"));
        // The arrow points up and y grows upwards, so its tip is the middle of the top edge of its
        // box.
        qb::Vec2 tip{arrow.midX(), arrow.maxY()};
        EXPECT_TRUE(kit::inside(target, tip) && tip.y > target.midY())
            << "the tip ends in the board, on the target's upper half";
        // The win is not there at once when the arrow lands; it may take up to 1.2 s more.
        EXPECT_TRUE(until(1.2, [&] { return outcome() == 1; }));
    }
}

// The expected turns can be checked by hand: for dx -94 and dy 66, atan(94 / 66) is 54.93 degrees,
// and a further quarter turn gives 144.93, negative because the shot goes left. With dx 0 just the
// quarter turn is left, and the side alone decides its sign.
TEST_F(Level9Test, ALooseShotFliesOffAtRandomAndComesBack) {
    struct Case {
        const char* what;
        std::uint32_t seed;
        float dx, dy, turn;
    } cases[] = {
        {"off to the left, the remainder keeping its sign", kLeftShot, -94, 66, -144.93f},
        {"dx 0 on the right: straight up, turned a quarter clockwise", kStraightRight, 0, 95, 90},
        {"dx 0 on the left: straight up, turned a quarter back", kStraightLeft, 0, 114, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        // Seeding comes after the level is built and before the first press, since the known
        // figures belong to the first shot drawn from that seed.
        level9->seedShots(c.seed);
        qb::ImageView& arrow = arrowOf("Image_nu");
        qb::Vec2 rest = arrow.position();
        shoot();
        seconds(Level9::kFlightSeconds + 0.1);
        EXPECT_NEAR(arrow.positionX() - rest.x, c.dx, 0.01);
        EXPECT_NEAR(arrow.positionY() - rest.y, c.dy, 0.01);
        EXPECT_NEAR(arrow.rotation(), c.turn, 0.01);
        seconds(Level9::kHoldSeconds);
        // Compared without a tolerance: the arrow is put back exactly where it was, so repeated
        // shots cannot make it drift.
        EXPECT_EQ(arrow.position(), rest);
        EXPECT_EQ(arrow.rotation(), 0);
        EXPECT_EQ(arrow.pictureName(), "arrow1.png");
        EXPECT_FALSE(level9->isShotInFlight());
        EXPECT_FALSE(level9->isMounted());
        EXPECT_EQ(frameOf("Image_bazi"), "bazi0.png");
        // One more second shows that a loose shot decides nothing, neither a win nor a failure,
        // even with some delay.
        seconds(1);
        EXPECT_EQ(outcome(), 0);
    }
}

TEST_F(Level9Test, AShotShowsTheArrowAndTheCrossbowFrames) {
    struct Case {
        const char* what;
        bool mounted;
        const char* bow;
    } cases[] = {
        {"loose", false, "Image_nu"},
        {"mounted", true, "Image_nu1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        if (c.mounted) {
            mountStand();
        }
        // Both lists begin with the picture shown before the shot. This records the starting frame
        // and also lets back() be called in the loop without an empty check.
        std::vector<std::string> arrows{arrowOf(c.bow).pictureName()};
        std::vector<std::string> bows{frameOf(c.bow)};
        shoot();
        // Sixty steps of 1/60 s watch one second of the shot. A name is added when it differs from
        // the last one, so the lists check the order of the frames and not how long each is shown.
        // The bow's first picture appears twice because it comes back at the end.
        for (int tick = 0; tick < 60; ++tick) {
            seconds(1.0 / 60);
            if (arrows.back() != arrowOf(c.bow).pictureName()) {
                arrows.push_back(arrowOf(c.bow).pictureName());
            }
            if (bows.back() != frameOf(c.bow)) {
                bows.push_back(frameOf(c.bow));
            }
        }
        EXPECT_EQ(arrows, (std::vector<std::string>{"arrow1.png", "arrow2.png", "arrow3.png",
                                                    "arrow4.png", "arrow5.png"}));
        EXPECT_EQ(bows, (std::vector<std::string>{"nu1.png", "nu2.png", "nu3.png", "nu1.png"}));
    }
}

TEST_F(Level9Test, APressDuringAShotOrUnderTheHintBoxIsIgnored) {
    struct Case {
        const char* what;
        bool hintOpen;
        qb::Vec2 landed;  // where the one shot, if any, has taken the arrow
    } cases[] = {
        {"a second press while the arrow is out", false, {-94, 66}},
        {"a press while the hint box is open", true, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        level9->seedShots(kLeftShot);
        qb::ImageView& arrow = arrowOf("Image_nu");
        qb::Vec2 rest = arrow.position();
        if (c.hintOpen) {
            openHint();
        } else {
            shoot();
            // The second press comes 0.2 s into the flight. If it started the flight again or drew
            // new random numbers, the arrow would not end at (-94, 66), the landing of the first
            // shot from this seed.
            seconds(0.2);
        }
        shoot();
        seconds(Level9::kFlightSeconds + 0.1);
        EXPECT_NEAR(arrow.positionX() - rest.x, c.landed.x, 0.01);
        EXPECT_NEAR(arrow.positionY() - rest.y, c.landed.y, 0.01);
        // A shot still counts as in flight during the hold after landing, which is why this is
        // true here although the flight time has passed.
        EXPECT_EQ(level9->isShotInFlight(), !c.hintOpen);
        if (c.hintOpen) {
            closeHint();
            shoot();
            EXPECT_TRUE(level9->isShotInFlight()) << "the button works again";
        }
    }
}

TEST_F(Level9Test, TheStandComesOnlyWithNothingOnIt) {
    enum Off { kNone, kAxe, kStone, kBoth, kMounted };
    struct Case {
        const char* what;
        Off off;
        const char* touched;  // null: the stand's leg, below the axe and the stone
        int holds;
    } cases[] = {
        {"its leg, under the axe and the stone", kNone, nullptr, Level9::kNothing},
        {"its leg, under the stone alone", kAxe, nullptr, Level9::kNothing},
        {"its leg, under the axe alone", kStone, nullptr, Level9::kNothing},
        {"its leg, with both moved off", kBoth, nullptr, Level9::kStand},
        {"the axe lying on it", kNone, "Image_futou", Level9::kAxe},
        {"the stone lying on it", kNone, "Image_stone", Level9::kStone},
        {"where it lies hidden once mounted", kMounted, nullptr, Level9::kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        if (c.off == kAxe || c.off == kBoth) {
            carry("Image_futou", {w() - 100, 300});
        }
        if (c.off == kStone || c.off == kBoth) {
            carry("Image_stone", {w() - 100, 210});
        }
        if (c.off == kMounted) {
            mountStand();
        }
        qb::Vec2 stand = at("Image_xiaojia");
        // The grip 35 below the stand's centre is on the leg, which the axe and the stone do not
        // cover. A refusal there comes from their lying on the stand, not from their catching the
        // touch.
        qb::Vec2 from = c.touched ? at(c.touched) : stand + qb::Vec2(0, -35);
        // The finger stays down here, because what is being dragged can be asked only before the
        // release.
        drag(from, from + qb::Vec2(-80, 0));
        EXPECT_EQ(level9->dragging(), c.holds);
        release();
        float moved = at("Image_xiaojia").x - stand.x;
        EXPECT_EQ(moved, c.holds == Level9::kStand ? -80 : 0);
        // The axe turns when it is picked up and keeps that turn after it is dropped. Mounting
        // counts as well, since mountStand clears the pile first; in the cases that leave the axe
        // alone its rotation must still be 0.
        bool axeTaken =
            c.off == kAxe || c.off == kBoth || c.off == kMounted || c.holds == Level9::kAxe;
        EXPECT_EQ(find("Image_futou").rotation(), axeTaken ? Level9::kAxeHeld : 0);
    }
}

TEST_F(Level9Test, TheStoneLetsOnlyTheFreeAxisFollow) {
    enum Side { kRight, kLeft, kAbove, kBelow };
    // The stand is grabbed a pixel away from the stone; the first move puts it 2 px into one of
    // the stone's 5 px edge strips, the second pushes on.
    struct Case {
        const char* what;
        Side stone;  // where the stone lies beside the stand
        // Both moves are measured from the starting point, not from one another. With a gap of 1,
        // a first move of 3 goes 2 into the stone's edge; the second then asks for (40, 10), x
        // stays at 3 and y follows to 10.
        qb::Vec2 first, second;
        qb::Vec2 moved;
    } cases[] = {
        {"pushed right into its left side: only y follows", kRight, {3, 0}, {40, 10}, {3, 10}},
        {"pushed left into its right side: only y follows", kLeft, {-3, 0}, {-40, 10}, {-3, 10}},
        {"pushed up into its bottom: only x follows", kAbove, {0, 3}, {10, 40}, {10, 3}},
        {"pushed down onto its top: only x follows", kBelow, {0, -3}, {10, -40}, {10, -3}},
        {"drawn back from its left side: both follow", kRight, {3, 0}, {-40, 10}, {-40, 10}},
        {"drawn back from its bottom: both follow", kAbove, {0, 3}, {10, -40}, {10, -40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        carry("Image_futou", {w() - 100, 300});
        // The stone waits at a quarter of the width while the stand is carried to an open place.
        // It must leave the stand first, or the stand would not come along.
        carry("Image_stone", {w() * 0.25f, 100});
        carry("Image_xiaojia", {w() * 0.6f, 240});
        qb::Rect stand = kit::boxOf(find("Image_xiaojia"));
        qb::Size rock = find("Image_stone").contentSize();
        qb::Vec2 stoneAt = {stand.midX(), stand.midY()};
        if (c.stone == kRight) {
            // Half the stone's width is added because positions are centres. With the stand ending
            // at 600 and a stone 80 wide, the centre goes to 641 and the stone's left edge to 601,
            // one unit clear.
            stoneAt.x = stand.maxX() + 1 + rock.width / 2;
        } else if (c.stone == kLeft) {
            stoneAt.x = stand.minX() - 1 - rock.width / 2;
        } else if (c.stone == kAbove) {
            stoneAt.y = stand.maxY() + 1 + rock.height / 2;
        } else {
            stoneAt.y = stand.minY() - 1 - rock.height / 2;
        }
        carry("Image_stone", stoneAt);
        qb::Vec2 before = at("Image_xiaojia");
        press(before);
        moveTo(before + c.first);
        moveTo(before + c.second);
        release();
        qb::Vec2 moved = at("Image_xiaojia") - before;
        EXPECT_NEAR(moved.x, c.moved.x, 0.01);
        EXPECT_NEAR(moved.y, c.moved.y, 0.01);
    }
}

TEST_F(Level9Test, TheStandMountsOnItsFirstTouchOfTheCrossbow) {
    struct Case {
        const char* what;
        float gap;  // between the stand's box and the crossbow's strip after the one move
        bool mounts;
    } cases[] = {
        {"a move that reaches into the strip", -1, true},
        {"a move that stops a pixel short", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        clearPile();
        qb::Vec2 from = at("Image_xiaojia");
        float half = find("Image_xiaojia").contentSize().width / 2;
        // The stand comes from the right, so its left edge matters. If the strip ends at 500 and
        // half the stand is 40, a gap of -1 puts the centre at 539 and the edge at 499, inside; a
        // gap of 1 leaves the edge at 501.
        qb::Vec2 to = {level9->crossbowStrip().maxX() + c.gap + half, from.y};
        press(from);
        moveTo(to);
        release();
        EXPECT_EQ(level9->isMounted(), c.mounts);
        // Mounting swaps pictures: the loose stand is hidden, and the mounted stand and its own
        // crossbow appear in line with each other. The hidden stand stays in the tree, so it can
        // still be found by name.
        EXPECT_EQ(find("Image_xiaojia").isVisible(), !c.mounts);
        EXPECT_EQ(find("Image_nujia").isVisible(), c.mounts);
        EXPECT_EQ(find("Image_nu1").isVisible(), c.mounts);
        if (c.mounts) {
            EXPECT_EQ(at("Image_nujia").x, at("Image_nu1").x);
        }
    }
}

TEST_F(Level9Test, TheStandIsNeverDroppedOutOfReach) {
    // Grabbed by its edge and drawn past an edge of the window, it stops with its box at that
    // edge, and from there it still mounts.
    struct Case {
        const char* what;
        // The grip lies close to the edge opposite the one being crossed. A finger near the
        // stand's left side can thus pull most of the stand past the window's right edge while
        // staying inside itself.
        qb::Vec2 grip;  // from the stand's centre, as fractions of its size
        qb::Vec2 by;    // the finger's travel
    } cases[] = {
        {"past the right edge", {-0.45f, 0}, {300, 0}},
        {"past the bottom", {0, 0.45f}, {0, -300}},
        {"past the bottom right corner", {-0.45f, 0.45f}, {300, -300}},
    };
    for (const WindowShape& shape : kWindowShapes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(shape.what) + ", " + c.what);
            fresh();
            begin(shape.pixels);
            clearPile();
            qb::Size size = find("Image_xiaojia").contentSize();
            qb::Vec2 from =
                at("Image_xiaojia") + qb::Vec2{c.grip.x * size.width, c.grip.y * size.height};
            swipe(from, c.by);
            qb::Rect box = kit::boxOf(find("Image_xiaojia"));
            EXPECT_LE(box.maxX(), w());
            EXPECT_GE(box.minY(), 0);
            // This carry grips the stand by its centre again, so it also proves that the stopped
            // stand can still be picked up.
            carry("Image_xiaojia", {w() * 0.5f, 55});
            EXPECT_TRUE(level9->isMounted());
        }
    }
}

TEST_F(Level9Test, TheMountedShotRacesTheTargetsBreak) {
    struct Case {
        const char* what;
        double afterHit;
        int outcome;
    } cases[] = {
        {"fired before the first break frame: it wins", 0, 1},
        {"fired once the failure timer runs: the failure comes first", 0.7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        mountStand();
        carry("Image_futou", legStrip());
        ASSERT_TRUE(level9->isTargetHit());
        seconds(c.afterHit);
        shoot();
        // Waiting ends at the first outcome that is not 0, so the next check sees which of the
        // two, the win or the failure, came first.
        EXPECT_TRUE(until(3, [&] { return outcome() != 0; }));
        EXPECT_EQ(outcome(), c.outcome);
    }
}

TEST_F(Level9Test, AfterTheAxeHasHitOnlyTheAxeStillMoves) {
    struct Case {
        const char* what;
        const char* name;
        bool moves;
    } cases[] = {
        {"the axe", "Image_futou", true},
        {"the stone", "Image_stone", false},
        {"the log", "Image_mutou", false},
        {"the stand", "Image_xiaojia", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        // With the pile cleared the stand would normally be free to move, so its staying put below
        // is due to the hit and not to something lying on it.
        clearPile();
        carry("Image_futou", legStrip());
        ASSERT_TRUE(level9->isTargetHit());
        qb::Vec2 before = at(c.name);
        swipe(before, {0, 40});
        EXPECT_EQ(at(c.name) != before, c.moves);
    }
}

TEST_F(Level9Test, ClosingTheHintBoxClearsTheShotInFlight) {
    begin();
    level9->seedShots(kLeftShot);
    qb::ImageView& arrow = arrowOf("Image_nu");
    qb::Vec2 rest = arrow.position();
    shoot();
    tap("Button_prompt");
    // Gives the hint box time to open before its close button is tapped; the shot stays
    // interrupted meanwhile.
    seconds(0.65);
    tap("Button_close");
    ASSERT_TRUE(until(1, [&] { return !level9->isShotInFlight(); }));
    EXPECT_NE(arrow.position(), rest) << "the first arrow is still out";
    shoot();
    EXPECT_TRUE(level9->isShotInFlight()) << "a new shot starts on the same arrow";
}

TEST_F(Level9Test, ADragCutShortByTheHintBoxLeavesThePictureWhereItWasDropped) {
    begin();
    qb::Vec2 axe = at("Image_futou");
    press(axe);
    moveTo(axe + qb::Vec2(-30, 120));
    qb::Vec2 dropped = at("Image_futou");
    // A second finger opens the hint box; the paused level never hears the first one lifted.
    hs().tap(centre("Button_prompt"), 1);
    seconds(0.65);
    release();
    closeHint();
    // The swipe starts on empty ground. A level that still believed the axe was held would move it
    // by (40, 40) here.
    swipe({w() * 0.3f, 60}, {40, 40});
    EXPECT_EQ(at("Image_futou"), dropped) << "a touch on nothing moves nothing";
    swipe(dropped, {10, 0});
    EXPECT_EQ(at("Image_futou"), dropped + qb::Vec2(10, 0)) << "it goes on from where it lay";
}

TEST_F(Level9Test, TheSameClockFiresTheSameShots) {
    struct Case {
        const char* what;
        double clock;
        bool same;
    } cases[] = {
        {"built at the same time", 0.5, true},
        {"built a second later", 1.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Landing> first, second;
        beginAt(0.5);
        // Three shots are compared, because a single pair could land alike by chance even with
        // different seeds.
        for (int i = 0; i < 3; ++i) {
            first.push_back(looseShot());
        }
        // A fresh stage starts the clock again, so the second level is built at the case's own
        // time and not at that time added to the first run's.
        fresh();
        beginAt(c.clock);
        for (int i = 0; i < 3; ++i) {
            second.push_back(looseShot());
        }
        EXPECT_EQ(first == second, c.same);
        fresh();
    }
}

}  // namespace
}  // namespace game::test
