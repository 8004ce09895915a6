/*
 * Plays Level 13 against its moving bus: the tests tap the stone apart, drop it or one of its
 * halves on the piece, throw the sign or let the bus run, then compare positions, the state of the
 * road and the outcome. begin() rebuilds the level and records the stone's place in `home`, on
 * which later taps and expected positions are based. A test that needs a half calls breakStone()
 * first, and dropAt() turns a wanted position into a finger path. Taps and drags cost frames
 * during which the level runs on, so the steps before a drop count against the bus's point of no
 * return.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/RecordingAudio.h"
#include "engine/core/Log.h"
#include "engine/ui/ImageView.h"
#include "game/common/Global.h"
#include "game/kit/Boxes.h"
#include "game/levels/Level13.h"
#include "tests/support/LevelFixture.h"

namespace game::test {
namespace {

using Kind = qb::AudioEvent::Kind;

constexpr qb::Size k4x3{1024, 768};
constexpr qb::Size k16x9{960, 540};
constexpr qb::Size k21x9{1260, 540};
constexpr const char* kHum = "sounds/drive_car.mp3";

// Level 13 with the real art: the sizes of the bus, the stone and the piece decide how long the
// bus takes to reach the piece and where it falls.
class Level13Test : public LevelFixture {
protected:
    // Calls fresh() itself, so a test that has to set something between fresh() and the start of
    // the level cannot use it and must start the level by hand.
    Level13* begin(qb::Size framePixels = k16x9) {
        fresh();
        level13 = start<Level13>(framePixels);
        home = stone().position();
        // Drops what the start-up logged, so that a test finds the lines of its own touches.
        log.clear();
        return level13;
    }

    // These accessors look the widget up on each call, because a new level has new widgets; a
    // reference must not be kept across begin().
    qb::ImageView& stone() { return widget<qb::ImageView>("Image_stone"); }
    qb::ImageView& leftHalf() { return widget<qb::ImageView>("Image_stoneleft"); }
    qb::ImageView& rightHalf() { return widget<qb::ImageView>("Image_stoneright"); }
    qb::ImageView& piece() { return widget<qb::ImageView>("Image_tafangkuai"); }
    qb::ImageView& sign() { return widget<qb::ImageView>("Image_tishi"); }
    qb::ImageView& bus() { return widget<qb::ImageView>("Image_car"); }
    qb::ImageView& view(int target) {
        // Whatever is not one of the halves falls through to the stone, kSign and kNothing
        // included, so a case about the sign has to stay away from this call.
        return target == Level13::kLeftHalf    ? leftHalf()
               : target == Level13::kRightHalf ? rightHalf()
                                               : stone();
    }
    // A point inside the box the level tests a touch on that object against.
    qb::Vec2 grip(int target) {
        qb::Vec2 at = view(target).position();
        // Both halves have the stone's place as their position but lie on either side of it, so
        // the point is half a width out. For halves 40 wide at x = 400 the left grip is at 380 and
        // the right one at 420.
        float w = view(target).contentSize().width;
        return target == Level13::kLeftHalf    ? qb::Vec2{at.x - w * 0.5f, at.y}
               : target == Level13::kRightHalf ? qb::Vec2{at.x + w * 0.5f, at.y}
                                               : at;
    }

    void breakStone() {
        // The taps count because the stone still lies at `home`; a test must not have moved it
        // before. A failed ASSERT below leaves just this helper.
        for (int i = 0; i < Level13::kTapsToBreak; ++i) {
            tap(home);
        }
        ASSERT_FALSE(stone().isVisible());
    }
    // Drags the object from where it lies so that its position ends at `to`, and lets go.
    void dropAt(int target, qb::Vec2 to) {
        qb::Vec2 from = grip(target);
        // Moves the finger by the distance the object has to go, which keeps the offset between
        // the two. A right half at x = 400, held at 420 and wanted at 500, needs the finger to end
        // at 520.
        drag(from, from + (to - view(target).position()));
        release();
    }
    bool untilPassed() {
        return until(12, [&] { return level13->isCarPassed(); });
    }
    // The piece's left edge and top, where the road gives way.
    qb::Vec2 pieceCorner() {
        qb::Rect box = kit::boxOf(piece());
        return {box.minX(), box.maxY()};
    }
    int humHandle() {
        // Looks for the first start of the hum among the recorded events. A result of 0 means that
        // none has been started.
        for (const qb::AudioEvent& e : hs().audio().events()) {
            if (e.kind == Kind::EffectPlay && e.path == kHum) {
                return e.handle;
            }
        }
        return 0;
    }

    qb::LogCapture log;
    Level13* level13 = nullptr;
    qb::Vec2 home;
};

// The limit holds for each axis apart: 19.5 left and 19.5 up are about 27.6 away in a straight
// line and still count, while 20 along a single axis does not.
TEST_F(Level13Test, TapsCountOnlyWhileTheStoneLiesCloserThan20ToItsPlace) {
    struct Case {
        const char* what;
        qb::Vec2 off;  // where the first finger holds the stone, from its place
        bool counts;   // a second finger's tap on it
    } cases[] = {
        {"at its place", {0, 0}, true},
        {"19.5 to the right", {19.5f, 0}, true},
        {"19.5 left and up", {-19.5f, 19.5f}, true},
        {"20 to the right", {20, 0}, false},
        {"20 down", {0, -20}, false},
        {"20 up", {0, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        press(home, 0);  // at its place: this one counts
        moveTo(home + c.off, 0);
        ASSERT_EQ(level13->clicksNeeded(), 3);
        // The tap needs a second finger because the first has to keep the stone off its place;
        // lifting it would be a drop, and the stone would slide home.
        press(home + c.off, 1);
        EXPECT_EQ(level13->target(), Level13::kStone);
        EXPECT_EQ(level13->clicksNeeded(), c.counts ? 2 : 3);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().back().text, c.counts ? "needClickCount =2" : "needClickCount =3");
    }
}

TEST_F(Level13Test, TheFourthTapBreaksTheStoneAndItsTouchDragsNothing) {
    struct Case {
        const char* what;
        qb::Vec2 off;  // where the fourth tap lands, from the stone's middle
    } cases[] = {
        {"in the middle", {0, 0}},
        {"over the left half", {-30, 0}},
        {"over the right half", {30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        for (int i = 0; i < 3; ++i) {
            tap(home);
        }
        // This press is the fourth tap. The finger then goes on by (150, 100), far enough to show
        // if the touch had taken up one of the halves that appear under it.
        drag(home + c.off, home + c.off + qb::Vec2{150, 100});
        EXPECT_FALSE(stone().isVisible());
        EXPECT_TRUE(leftHalf().isVisible());
        EXPECT_TRUE(rightHalf().isVisible());
        EXPECT_EQ(level13->target(), Level13::kNothing);
        release();
        seconds(1);
        EXPECT_EQ(leftHalf().position(), home);
        EXPECT_EQ(rightHalf().position(), home);
        EXPECT_EQ(level13->road(), Level13::kRoadOpen);

        // A new touch does take a half up, so the refusal above belongs to the breaking touch
        // alone.
        press(grip(Level13::kRightHalf));
        EXPECT_EQ(level13->target(), Level13::kRightHalf);
        release();
    }
}

// The rows bracket the limits of a good drop. The right half counts with its position 10 left of
// the piece's edge and misses at 15; the left half counts 10 above the piece's top and misses at
// 33. The same drops that count in time leave the road open once the bus has passed, and the
// object goes home.
TEST_F(Level13Test, OnlyTheLeftStripDroppedOnThePieceBeforeThePointOfNoReturnCounts) {
    struct Case {
        const char* what;
        int target;
        bool late;      // dropped once the bus is past the point of no return
        qb::Vec2 at;    // the object's position, from the piece's left edge and top
        int road;       // the road afterwards
        bool backHome;  // it slides back to the stone's place
    } cases[] = {
        {"the stone on the piece", Level13::kStone, false, {45, 10}, 2, false},
        {"the stone beside the piece", Level13::kStone, false, {25, 10}, 1, true},
        {"the stone on the piece too late", Level13::kStone, true, {45, 10}, 1, true},
        {"the left half on the piece", Level13::kLeftHalf, false, {45, 10}, 3, false},
        {"the left half just above the piece", Level13::kLeftHalf, false, {45, 33}, 1, true},
        {"the right half on the piece", Level13::kRightHalf, false, {5, 10}, 3, false},
        {"the right half's strip at the piece's edge",
         Level13::kRightHalf,
         false,
         {-10, 10},
         3,
         false},
        {"the right half over the piece but for its strip",
         Level13::kRightHalf,
         false,
         {-15, 10},
         1,
         true},
        {"the right half on the piece too late", Level13::kRightHalf, true, {5, 10}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin(k4x3);  // whole units: the strip's edge case lands exactly on the piece's edge
        if (c.target != Level13::kStone) {
            breakStone();
            seconds(0.9);  // the last tap's half-glide home has ended
        }
        if (c.late) {
            ASSERT_TRUE(untilPassed());
        }
        qb::Vec2 to = pieceCorner() + c.at;
        // Both places are noted before the drop, because a stone on the piece moves the piece and
        // the sign.
        qb::Vec2 pieceAt = piece().position();
        qb::Vec2 signAt = sign().position();
        dropAt(c.target, to);
        EXPECT_EQ(level13->road(), c.road);
        // Waits out the glide home or the sinking, so that resting places are compared.
        seconds(Level13::kGlideSeconds + 0.05);
        qb::Vec2 expected = c.backHome ? home : to;
        if (c.road == Level13::kStoneOnPiece) {
            // The stone takes the others down with it: stone and sign go down 200, the piece 100
            // with a turn of 30. Dropped 10 above the piece's old top, the stone ends 190 below
            // it. A half on the piece stays where it was laid.
            expected.y -= 200;
            EXPECT_NEAR(piece().positionY(), pieceAt.y - 100, 0.01f);
            EXPECT_NEAR(piece().rotation(), 30, 0.01f);
            EXPECT_NEAR(sign().positionY(), signAt.y - 200, 0.01f);
            // Lying there it still takes taps, but they count for nothing.
            tap(kit::centreOf(kit::boxOf(stone())));
            // The press that began the drop was made at the stone's place and took the count from
            // 4 to 3; this tap leaves it there.
            EXPECT_EQ(level13->clicksNeeded(), 3);
        }
        EXPECT_NEAR(view(c.target).positionX(), expected.x, 0.01f);
        EXPECT_NEAR(view(c.target).positionY(), expected.y, 0.01f);
    }
}

TEST_F(Level13Test, CaughtOnThePieceOnItsWayHomeAnObjectStaysWithThePiece) {
    struct Case {
        const char* what;
        int target;
        float beyond;  // dropped this far right of the piece, where its strip misses it
        int road;
    } cases[] = {
        {"the stone", Level13::kStone, 45, Level13::kStoneOnPiece},
        {"the right half", Level13::kRightHalf, 5, Level13::kHalfOnPiece},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin(k4x3);
        if (c.target != Level13::kStone) {
            breakStone();
        }
        qb::Rect box = kit::boxOf(piece());
        // Low on the piece's face, clear of the sign, whose box would take the touch first.
        dropAt(c.target, {box.maxX() + c.beyond, 100});
        ASSERT_EQ(level13->road(), Level13::kRoadOpen);
        qb::ImageView& object = view(c.target);
        // Until its strip is over the piece, well inside the edge.
        ASSERT_TRUE(until(0.4, [&] {
            qb::Rect b = kit::boxOf(object);
            float left = c.target == Level13::kRightHalf ? b.midX() : b.minX();
            // Leaves at least 20 between the strip's right end and the piece's edge: with that
            // edge at 600, the wait ends once the strip starts left of 570.
            return left + 10 < box.maxX() - 20;
        }));
        press(grip(c.target));
        // Read once the finger holds the object, since it was gliding until then. The lift that
        // follows without a move counts as a drop at this spot.
        qb::Vec2 caught = object.position();
        release();
        EXPECT_EQ(level13->road(), c.road);
        seconds(Level13::kGlideSeconds + 0.05);
        float sunk = c.target == Level13::kStone ? 200 : 0;
        EXPECT_NEAR(object.positionX(), caught.x, 0.01f);
        EXPECT_NEAR(object.positionY(), caught.y - sunk, 0.01f);
    }
}

TEST_F(Level13Test, ADraggedObjectNeverRisesAboveTheMiddle) {
    begin();
    // The drag asks for 400 up. The height stops at 240, while the 100 sideways goes through in
    // full.
    drag(home, home + qb::Vec2{100, 400});
    EXPECT_FLOAT_EQ(stone().positionX(), home.x + 100);
    EXPECT_FLOAT_EQ(stone().positionY(), 240);
}

// A throw covers 250 sideways and keeps the slope of the drag: (160, -40) gives (250, -62.5). With
// no sideways part there is no such slope, and the sign flies 250 straight up or down. A drag of
// (-60, 80) is exactly 100 long and not enough; with 80.8 it is about 100.6 and throws.
TEST_F(Level13Test, ASignDragOfMoreThan100ThrowsItSpinningAndItIsHiddenWhereItLands) {
    struct Case {
        const char* what;
        qb::Vec2 by;
        bool throws;
        qb::Vec2 flight;
    } cases[] = {
        {"of exactly 100", {-60, 80}, false, {0, 0}},
        {"of just over 100", {-60, 80.8f}, true, {-250, 250 * 80.8f / 60}},
        {"down and to the right", {160, -40}, true, {250, -62.5f}},
        {"level to the right", {150, 0}, true, {250, 0}},
        {"straight up", {0, 150}, true, {0, 250}},
        {"straight down", {0, -101}, true, {0, -250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        qb::Vec2 from = sign().position();
        drag(from, from + c.by);
        // Looked at before the lift: the throw sets off in the course of the drag, and from then
        // on the finger holds nothing.
        EXPECT_EQ(level13->target(), c.throws ? Level13::kNothing : Level13::kSign);
        release();
        // The flight's time is its length divided by the speed. The landing place counts from
        // where the sign lay before the drag, so the sign itself does not follow the finger.
        float s = std::hypot(c.flight.x, c.flight.y) / Level13::kThrowSpeed;
        seconds(s + 0.05);
        EXPECT_EQ(sign().isVisible(), !c.throws);
        EXPECT_NEAR(sign().positionX(), from.x + c.flight.x, 0.01f);
        EXPECT_NEAR(sign().positionY(), from.y + c.flight.y, 0.01f);
        EXPECT_EQ(level13->road(), Level13::kRoadOpen);
    }
}

TEST_F(Level13Test, TheHiddenSignIsThrownAgainByADragFromWhereItLies) {
    begin();
    qb::Vec2 from = sign().position();
    swipe(from, {150, 0});
    seconds(0.6);
    ASSERT_FALSE(sign().isVisible());
    qb::Vec2 landed = sign().position();
    ASSERT_NEAR(landed.x, from.x + 250, 0.01f);

    // The sign still answers a touch at its position though it cannot be seen. The second flight
    // is measured from the first landing place, and the sign stays hidden throughout.
    swipe(landed, {0, -120});
    seconds(0.6);
    EXPECT_FALSE(sign().isVisible());
    EXPECT_NEAR(sign().positionX(), landed.x, 0.01f);
    EXPECT_NEAR(sign().positionY(), landed.y - 250, 0.01f);
}

TEST_F(Level13Test, TheBusTipsOverTheFarEdgeOrSoonerOnceTheStoneHasSunkThePiece) {
    struct Case {
        const char* what;
        qb::Size size;
        bool stoneDropped;
    } cases[] = {
        {"4:3, left alone", k4x3, false},         {"16:9, left alone", k16x9, false},
        {"21:9, left alone", k21x9, false},       {"4:3, the stone dropped", k4x3, true},
        {"16:9, the stone dropped", k16x9, true}, {"21:9, the stone dropped", k21x9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin(c.size);
        float pieceX = piece().positionX();
        float pieceW = piece().contentSize().width;
        if (c.stoneDropped) {
            dropAt(Level13::kStone, pieceCorner() + qb::Vec2{45, 10});
            ASSERT_EQ(level13->road(), Level13::kStoneOnPiece);
        }
        // The edge follows from the piece's place and width. A piece 200 wide at x = 500 carries
        // the bus to 590, or to 440 once the stone has sunk it.
        float edge = c.stoneDropped ? pieceX - pieceW * 0.3f : pieceX + pieceW * 0.5f - 10;
        float lastX = bus().positionX();
        ASSERT_TRUE(until(15, [&] {
            // `lastX` keeps the value of the last look before any tilt, which is the place where
            // the tipping began.
            if (bus().rotation() > 0) {
                return true;
            }
            lastX = bus().positionX();
            return false;
        }));
        EXPECT_GT(lastX, edge);
        // The bus covers 1.5 units a frame, so this says that one frame earlier it was not yet
        // past the edge.
        EXPECT_LE(lastX - 1.5f, edge);
        // It tips while still in the window, where the player sees it go.
        ASSERT_TRUE(until(3, [&] { return bus().rotation() >= 45; }));
        EXPECT_GT(bus().positionY() + bus().contentSize().height * 0.5f, 0);
        EXPECT_LT(bus().positionX(), hs().win().width);
        EXPECT_EQ(outcome(), 0);
        EXPECT_TRUE(until(4, [&] { return outcome() == 2; }));
    }
}

TEST_F(Level13Test, FourTapsAndAHalfAtAPlayersPaceBeatTheBusOnEveryAspect) {
    for (qb::Size size : {k4x3, k16x9, k21x9}) {
        SCOPED_TRACE(std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
        begin(size);
        // Half a second's pause, four taps with 0.25 s after each and a drag of 36 frames make
        // about 2.1 s, to which the frames of the taps themselves are added.
        seconds(0.5);
        for (int i = 0; i < Level13::kTapsToBreak; ++i) {
            tap(home);
            seconds(0.25);
        }
        qb::Vec2 from = grip(Level13::kRightHalf);
        // The half still has `home` as its position, so the target less `home` is the way the
        // finger has to go.
        drag(from, from + (pieceCorner() + qb::Vec2{5, 10} - home), 36);  // 0.6 s
        release();
        EXPECT_EQ(level13->road(), Level13::kHalfOnPiece);
        ASSERT_TRUE(until(0.2, [&] { return level13->isFinished(); }));
        EXPECT_FALSE(level13->isCarPassed());
        float stopped = bus().positionX();
        // The 1.5 is one frame's travel: the bus may cross the point in the frame in which it is
        // stopped, but go no further.
        EXPECT_LE(stopped, level13->pointOfNoReturn() + 1.5f);
        EXPECT_TRUE(until(1.3, [&] { return outcome() == 1; }));
        EXPECT_EQ(bus().positionX(), stopped);
    }
}

TEST_F(Level13Test, OnceTheResultIsDecidedTouchesCannotChangeIt) {
    struct Case {
        const char* what;
        bool solved;
        int outcome;
    } cases[] = {
        {"after the success touches are refused", true, 1},
        {"after the failure touches move things, to no avail", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        breakStone();
        seconds(0.9);
        if (c.solved) {
            dropAt(Level13::kRightHalf, pieceCorner() + qb::Vec2{5, 10});
            ASSERT_TRUE(until(1.3, [&] { return level13->isFinished(); }));
        } else {
            // Waits until the failure is scheduled but not yet delivered, the span in which a late
            // drop might still change the result.
            ASSERT_TRUE(until(15, [&] { return level13->isScheduled("toFail"); }));
        }
        qb::Vec2 from = grip(Level13::kLeftHalf);
        qb::Vec2 onPiece = pieceCorner() + qb::Vec2{45, 10};
        drag(from, from + (onPiece - home));
        // Checked with the finger still down. After the success the half has not left its place;
        // after the failure it follows the finger onto the piece, yet letting go there leaves the
        // road open.
        EXPECT_EQ(leftHalf().position(), c.solved ? home : onPiece);
        release();
        EXPECT_EQ(level13->road(), c.solved ? Level13::kHalfOnPiece : Level13::kRoadOpen);
        EXPECT_TRUE(until(1.3, [&] { return outcome() != 0; }));
        EXPECT_EQ(outcome(), c.outcome);
    }
}

// The lift goes unheard behind the box, so the level has to end the drag when the box opens and
// treat the place reached as a drop. A hold kept until the lift would leave the object stuck to a
// finger that is no longer there.
TEST_F(Level13Test, ADragHeldWhenTheHintBoxOpensEndsThere) {
    struct Case {
        const char* what;
        int target;  // the stone, the left half, or nothing for the sign
        bool onPiece;
        int road;
    } cases[] = {
        {"the stone over the road: home it goes", Level13::kStone, false, Level13::kRoadOpen},
        {"the left half on the piece: laid there", Level13::kLeftHalf, true, Level13::kHalfOnPiece},
        {"the sign, not yet thrown", Level13::kNothing, false, Level13::kRoadOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        if (c.target == Level13::kLeftHalf) {
            breakStone();
        }
        qb::Vec2 signAt = sign().position();
        if (c.target == Level13::kNothing) {
            press(centre("Image_tishi"));
            // A move of 30 is well short of the 100 that a throw needs, so the sign's drag is
            // undecided when the box opens.
            moveTo(centre("Image_tishi") + qb::Vec2{30, 0});
        } else {
            qb::ImageView& object = view(c.target);
            qb::Vec2 to = object.position() + qb::Vec2{120, 60};
            if (c.onPiece) {
                // Its left strip just inside the piece's left edge, level with its top.
                to = pieceCorner() + qb::Vec2{20 + object.contentSize().width, 0};
            }
            qb::Vec2 from = grip(c.target);
            press(from);
            moveTo(from + (to - object.position()));
        }
        // The box opened by a second finger; the first is lifted behind it, unheard.
        press(centre("Button_prompt"), 1);
        release(centre("Button_prompt"), 1);
        seconds(0.7);
        release(0);
        EXPECT_EQ(level13->target(), Level13::kNothing);
        EXPECT_EQ(level13->road(), c.road);
        press(centre("Button_close"), 1);
        release(centre("Button_close"), 1);
        seconds(0.7);
        if (c.target == Level13::kStone) {
            EXPECT_NEAR(stone().positionX(), home.x, 0.01f);
            EXPECT_NEAR(stone().positionY(), home.y, 0.01f);
        }
        // A long stroke from the sky afterwards takes up no drag of before.
        swipe({600, 420}, {150, -40});
        seconds(0.5);
        EXPECT_TRUE(sign().isVisible());
        EXPECT_NEAR(sign().positionX(), signAt.x, 0.01f);
        if (c.target == Level13::kStone) {
            EXPECT_NEAR(stone().positionX(), home.x, 0.01f);
        }
        // until() gives false when its time runs out, so the rows without a half on the piece also
        // check that no success comes within 1.5 s.
        EXPECT_EQ(until(1.5, [&] { return outcome() == 1; }), c.road == Level13::kHalfOnPiece);
    }
}

TEST_F(Level13Test, TheBusAndItsHumStartWithTheLevelsMessage) {
    struct Case {
        const char* what;
        bool soundOn;
    } cases[] = {{"sound on", true}, {"sound off", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // Set between fresh() and the start of the level, which begin() leaves no room for.
        Global::getGlobalInstance()->soundOn = c.soundOn;
        level13 = start<Level13>();
        float x = bus().positionX();
        EXPECT_FLOAT_EQ(x, bus().contentSize().width * 0.5f);
        seconds(1.1);
        EXPECT_EQ(bus().positionX(), x);
        EXPECT_EQ(humHandle(), 0);
        // The bus has to set off between 1.1 and 1.3 s after the level's start; until then it
        // stands and no hum has been started.
        ASSERT_TRUE(until(0.2, [&] { return bus().positionX() > x; }));
        EXPECT_EQ(hs().audio().isEffectPlaying(humHandle()), c.soundOn);
        float before = bus().positionX();
        hs().ticks(10);
        // Fifteen units in ten frames is the 1.5 a frame that the edge and stopping checks allow
        // for.
        EXPECT_NEAR(bus().positionX() - before, 15, 0.01f);
        EXPECT_EQ(music(), "");
    }
}

TEST_F(Level13Test, TheHumStopsWhenTheBusIsStoppedOrTheLevelIsLeft) {
    struct Case {
        const char* what;
        const char* button;  // on the pause panel; null: the level is solved
    } cases[] = {
        {"the bus stopped by a half", nullptr},
        {"back to the map from the pause", "Button_menu"},
        {"retried from the pause", "Button_retry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        seconds(1.3);
        // By 1.3 s the bus is under way and the hum runs. The handle is taken now because the last
        // check is about this hum, and a retry replaces the level it belongs to.
        int hum = humHandle();
        ASSERT_TRUE(hs().audio().isEffectPlaying(hum));
        if (c.button) {
            tap("Button_pause");
            hs().ticks(1);
            ASSERT_EQ(outcome(), 3);
            FrameFixture::tap(c.button, "Panel_pause");
            settle();
            hs().ticks(2);
        } else {
            breakStone();
            seconds(0.9);
            dropAt(Level13::kRightHalf, pieceCorner() + qb::Vec2{5, 10});
            hs().ticks(1);
        }
        EXPECT_FALSE(hs().audio().isEffectPlaying(hum));
    }
}

}  // namespace
}  // namespace game::test
