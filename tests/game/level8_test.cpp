/*
 * Plays Level 8, where a pull down on the hose beside the figure puts out the fire, while a pail
 * and two stones can be dragged about without solving it. Gestures go through pull() and carry(),
 * which let a few ticks pass afterwards, or through single press, moveTo and release calls where a
 * drag must be held partway. Points come mostly from the pieces' own boxes, so they fit whatever
 * window begin() was given. Loops call fresh() before begin() for each case, and results are read
 * from frames, positions, logs, counted sounds and outcome().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioEvent.h"
#include "engine/core/Log.h"
#include "game/common/Global.h"
#include "game/levels/Level8.h"
#include "tests/support/LevelFixture.h"

namespace game::test {
namespace {

constexpr const char* kLaugh = "sounds/jianxiao.mp3";
constexpr const char* kMusic = "sounds/bg8.mp3";
// 640 x 480 design units: every place on this window is a whole number.
constexpr qb::Size k4x3{1024, 768};

class Level8Test : public LevelFixture {
protected:
    Level8* begin(qb::Size size = {960, 540}) {
        level8 = start<Level8>(size);
        return level8;
    }
    // A point by the figure's picture: x from its centre line, y from its bottom edge.
    qb::Vec2 byFigure(float x, float y) {
        // The box is looked up at each call instead of being kept, so the point belongs to the
        // level that is running now.
        qb::Rect box = find("Image_ren").worldBox();
        return {box.midX() + x, box.minY() + y};
    }
    // Where the hose lies beside his boot, inside the zone.
    qb::Vec2 onHose() { return byFigure(60, 50); }
    qb::Vec2 fireCentre() { return centre("Image_fire"); }
    // Presses at `from`, moves by `by` in `steps` and lets go.
    void pull(qb::Vec2 from, qb::Vec2 by, int steps = 5) {
        // With the usual five steps a pull of 60 arrives as five moves of 12. The 0.05 seconds
        // after it are three ticks, for whatever the level does in its update and not in the touch
        // itself.
        swipe(from, by, steps);
        seconds(0.05);
    }
    // Drags the object of that name so that its centre comes to `to`, and lets go.
    void carry(const char* name, qb::Vec2 to) {
        // Grabbing at the centre and moving by the difference brings the centre to `to`. If
        // another object comes first at that point, it is taken instead, so the order of several
        // carries can matter.
        qb::Vec2 from = centre(name);
        swipe(from, to - from);
        seconds(0.05);
    }
    bool soaked() { return frameOf("Image_ren") == "rensaniao.png"; }
    // Counts starts of the track, so a restart would show even if the track had stopped again by
    // the time of the check.
    int musicStarts() { return hs().audio().count(qb::AudioEvent::Kind::MusicPlay, kMusic); }

    Level8* level8 = nullptr;
};

// The pull has to begin in the zone, edges included, and only its downward part counts: 90
// sideways does nothing, while {40, -60} frees the hose. The limits are tried on k4x3, where whole
// units keep 50 apart from 51 and 20 from 19.
TEST_F(Level8Test, OnlyAPullOfMoreThanFiftyDownFromTheZoneFreesTheHose) {
    // x from his centre line, y from his feet; the zone runs from 20 to 100 across, 0 to 70 up.
    struct Case {
        const char* what;
        float x, y;
        qb::Vec2 by;
        bool grabbed, frees;
    };
    const Case cases[] = {
        {"down by 51", 60, 60, {0, -51}, true, true},
        {"down by exactly 50", 60, 60, {0, -50}, true, false},
        {"up", 60, 10, {0, 90}, true, false},
        {"to the right", 60, 35, {90, 0}, true, false},
        {"to the left", 60, 35, {-90, 0}, true, false},
        {"down and across", 60, 65, {40, -60}, true, true},
        {"from the zone's left edge", 20, 60, {0, -60}, true, true},
        {"from just left of the zone", 19, 60, {0, -60}, false, false},
        {"from the zone's right edge", 100, 60, {0, -60}, true, true},
        {"from just right of the zone", 101, 60, {0, -60}, false, false},
        {"from the zone's top edge", 60, 70, {0, -60}, true, true},
        {"from just above the zone", 60, 71, {0, -60}, false, false},
        {"from his other boot", -50, 20, {0, -60}, false, false},
        {"from his belly", 0, 150, {0, -120}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each freeing case expects exactly one laugh, so the count must not carry over from the
        // case before.
        fresh();
        begin(k4x3);
        // Created after begin(), so it holds messages from the pull and not from the start of the
        // level.
        qb::LogCapture logged;
        pull(byFigure(c.x, c.y), c.by);
        // This message tells a pull that took hold but fell short from one that missed the zone;
        // the other checks cannot tell the two apart.
        EXPECT_EQ(logged.contains("ren..........."), c.grabbed);
        EXPECT_EQ(level8->isSolved(), c.frees);
        EXPECT_EQ(soaked(), c.frees);
        EXPECT_EQ(effectsPlayed(kLaugh), c.frees ? 1 : 0);
        EXPECT_EQ(music(), c.frees ? "" : kMusic);
        EXPECT_TRUE(logged.contains("TouchBegan"));
        EXPECT_TRUE(logged.contains("TouchEnded"));
    }
}

TEST_F(Level8Test, TheFreedHoseDousesTheFireFrameByFrameAndWins) {
    begin();
    qb::LogCapture logged;
    // onHose() lies 50 above his feet, so this pull ends 10 below the zone: only its start has to
    // be inside.
    pull(onHose(), {0, -60});
    // The offset is measured from the press: five moves of -12 make -60.
    EXPECT_TRUE(logged.contains("offsety=-60.000000"));
    std::vector<std::string> shown;
    ASSERT_TRUE(until(1, [&] {
        std::string now = find("Image_fire").isVisible() ? frameOf("Image_fire") : "hidden";
        // Only changes are recorded, so a frame that lasts several ticks is listed once, and a
        // skipped or swapped frame makes the list differ.
        if (shown.empty() || shown.back() != now) {
            shown.push_back(now);
        }
        return now == "hidden";
    }));
    // The frame the flicker left, then the four of the dousing.
    shown.erase(shown.begin());
    EXPECT_EQ(shown, (std::vector<std::string>{"miehuo1.png", "miehuo2.png", "miehuo3.png",
                                               "miehuo4.png", "hidden"}));
    // The delay counts from the moment the fire is hidden. Looking from 0.1 before to 0.1 after
    // its end catches an early win as well as a late one.
    seconds(Level8::kSuccessDelay - 0.1);
    EXPECT_EQ(outcome(), 0);
    EXPECT_TRUE(until(0.2, [&] { return outcome() == 1; }));
    // Won before the "level" message was due, and it still went out.
    EXPECT_EQ(hs().bridge().count("level"), 1);
}

// What a touch takes is settled at the press and kept until the release, so passing through the
// zone does not hand the drag over to the hose.
TEST_F(Level8Test, ADragBegunOnAnObjectNeverFreesTheHose) {
    for (const char* name : {"Image_6", "Image_stonebig", "Image_stonesmall"}) {
        SCOPED_TRACE(name);
        fresh();
        begin();
        qb::Vec2 from = centre(name);
        // Through the zone and on down, further than any pull needs.
        drag(from, onHose(), 3);
        moveTo(onHose() + qb::Vec2(0, -40));
        // 80 below the hose point is well past the 50 that a pull needs, so the level would be
        // solved if the zone had taken over.
        moveTo(onHose() + qb::Vec2(0, -80));
        release();
        seconds(0.3);
        EXPECT_FALSE(level8->isSolved());
        EXPECT_EQ(music(), kMusic);
        qb::Vec2 at = centre(name);
        // The object ends under the finger, which shows that the drag was followed all the way and
        // not just ignored.
        EXPECT_FLOAT_EQ(at.x, onHose().x);
        EXPECT_FLOAT_EQ(at.y, onHose().y - 80);
    }
}

// The order is fixed and does not depend on what was laid down last, which is why the two stones
// are tried both ways round.
TEST_F(Level8Test, WhereBoxesOverlapThePailComesFirstThenTheBigStoneThenTheSmallOneThenTheZone) {
    struct Case {
        const char* what;
        std::vector<const char*> laid;  // carried onto the hose, in this order
        const char* taken;              // null: the zone
    };
    const Case cases[] = {
        {"nothing on the zone", {}, nullptr},
        {"the small stone on the zone", {"Image_stonesmall"}, "Image_stonesmall"},
        {"the big stone on the zone", {"Image_stonebig"}, "Image_stonebig"},
        {"the pail on the zone", {"Image_6"}, "Image_6"},
        {"the big stone over the small one",
         {"Image_stonesmall", "Image_stonebig"},
         "Image_stonebig"},
        {"the small stone laid over the big one",
         {"Image_stonebig", "Image_stonesmall"},
         "Image_stonebig"},
        {"the pail over the big stone", {"Image_stonebig", "Image_6"}, "Image_6"},
        {"the pail under both stones",
         {"Image_6", "Image_stonebig", "Image_stonesmall"},
         "Image_6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin(k4x3);
        // Kept as one common point for the objects laid down and for the final pull.
        qb::Vec2 spot = onHose();
        for (const char* name : c.laid) {
            carry(name, spot);
        }
        // One pull tells who took it: that object ends 60 lower and the others stay on the spot.
        // With nothing laid there, the same pull frees the hose.
        pull(spot, {0, -60});
        EXPECT_EQ(level8->isSolved(), c.taken == nullptr);
        for (const char* name : c.laid) {
            bool taken = c.taken && std::string(name) == c.taken;
            EXPECT_FLOAT_EQ(centre(name).y, spot.y - (taken ? 60 : 0)) << name;
        }
    }
}

TEST_F(Level8Test, DraggedObjectsStayPutAndTheNextDragGoesOnFromThere) {
    for (const char* name : {"Image_6", "Image_stonebig", "Image_stonesmall"}) {
        SCOPED_TRACE(name);
        fresh();
        begin(k4x3);
        qb::Vec2 home = centre(name);
        pull(home, {-40, 200});
        // A touch elsewhere leaves it where it is.
        pull({20, 300}, {40, 40});
        // Exact comparison works here because positions on this window are whole numbers.
        EXPECT_EQ(centre(name), home + qb::Vec2(-40, 200));
        pull(centre(name), {-40, 30});
        seconds(1);
        // The drags add up: {-40, 200} and then {-40, 30} make {-80, 230}.
        EXPECT_EQ(centre(name), home + qb::Vec2(-80, 230));
    }
}

TEST_F(Level8Test, ThePailVanishesInTheFireForGoodAndCanStillBeDragged) {
    begin(k4x3);
    carry("Image_6", fireCentre());
    EXPECT_FALSE(find("Image_6").isVisible());
    // Grabbed where it lies, unseen, and taken well away from the fire.
    pull(fireCentre(), {250, -150});
    // Thirty ticks away from the fire, in which a pail that was hidden only while touching it
    // would show again.
    seconds(0.5);
    EXPECT_FALSE(find("Image_6").isVisible());
    EXPECT_EQ(centre("Image_6"), fireCentre() + qb::Vec2(250, -150));
    EXPECT_TRUE(find("Image_fire").isVisible());
    EXPECT_FALSE(level8->isSolved());
}

// The big stone takes 0.2 off the scale and the small one 0.1, and the two add up, so both
// together leave 0.7. Touching edges count as contact: 20 units across, the big stone still
// shrinks the fire; at 21 it no longer does.
TEST_F(Level8Test, StonesShrinkTheFireWhileTheirStripsMeetItsStrip) {
    // Offsets of each stone's centre from the fire's; null: left where it lies.
    struct Place {
        float dx, dy;
    };
    struct Case {
        const char* what;
        const Place* big;
        const Place* small;
        float scale;
    };
    const Place low{18, -40}, brim{-16, -50}, edge{20, 0}, past{21, 0}, above{0, 79}, below{0, -80};
    const Case cases[] = {
        {"no stone", nullptr, nullptr, 1.0f},
        {"the big stone", &low, nullptr, 0.8f},
        {"the small stone", nullptr, &brim, 0.9f},
        {"both stones", &low, &brim, 0.7f},
        {"the big stone's strip touching the fire's at its edge", &edge, nullptr, 0.8f},
        {"the big stone's strip one unit clear", &past, nullptr, 1.0f},
        {"the small stone resting on the fire's top edge", nullptr, &above, 0.9f},
        {"the small stone just under the fire", nullptr, &below, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin(k4x3);
        // Taken before a stone arrives, so both offsets refer to the centre of the fire at full
        // size.
        qb::Vec2 fire = fireCentre();
        if (c.big) {
            carry("Image_stonebig", fire + qb::Vec2(c.big->dx, c.big->dy));
        }
        if (c.small) {
            carry("Image_stonesmall", fire + qb::Vec2(c.small->dx, c.small->dy));
        }
        // The shown scale moves to its target over kScaleSeconds. The extra 0.1 lets it arrive,
        // after which both values must agree.
        seconds(Level8::kScaleSeconds + 0.1);
        EXPECT_FLOAT_EQ(level8->targetFireScale(), c.scale);
        EXPECT_FLOAT_EQ(find("Image_fire").scaleX(), c.scale);
        EXPECT_FALSE(level8->isSolved());
        // Taken off again (the big one lies in front), the fire grows back.
        carry("Image_stonebig", {400, 380});
        carry("Image_stonesmall", {500, 380});
        seconds(Level8::kScaleSeconds + 0.1);
        EXPECT_FLOAT_EQ(level8->targetFireScale(), 1.0f);
        EXPECT_FLOAT_EQ(find("Image_fire").scaleX(), 1.0f);
    }
}

TEST_F(Level8Test, TheLaughIsHeardOnceAndTheMusicPlaysOnceAndNeverComesBack) {
    struct Case {
        const char* what;
        bool soundOn;
        int laughs, musicStarts;
    };
    for (Case c : {Case{"sound on", true, 1, 1}, Case{"sound off", false, 0, 0}}) {
        SCOPED_TRACE(c.what);
        fresh();
        // Set between fresh() and begin(), because the start of the music is already counted right
        // after begin().
        Global::getGlobalInstance()->soundOn = c.soundOn;
        begin();
        EXPECT_FALSE(hs().audio().musicLooping());
        EXPECT_EQ(musicStarts(), c.musicStarts);
        // A slow pull: a dozen moves beyond the pull distance, then a second pull.
        press(onHose());
        for (int i = 1; i <= 20; ++i) {
            // The tenth move reaches exactly 50 and frees nothing; the eleventh, at 55, does. The
            // nine after it and the whole second pull must not bring another laugh.
            moveTo(onHose() + qb::Vec2(0, -5.0f * i));
        }
        release();
        pull(onHose(), {0, -60});
        EXPECT_TRUE(level8->isSolved());
        EXPECT_EQ(effectsPlayed(kLaugh), c.laughs);
        EXPECT_EQ(music(), "");
        ASSERT_TRUE(until(3, [&] { return outcome() == 1; }));
        // Counted again after the win: the same total means that the music was not started a
        // second time.
        EXPECT_EQ(musicStarts(), c.musicStarts);
    }
}

TEST_F(Level8Test, TheHintBoxFreezesTheFlickerAndTheDousing) {
    for (bool doused : {false, true}) {
        SCOPED_TRACE(doused ? "while the fire goes out" : "while it burns");
        fresh();
        begin();
        // Lets the flicker get under way, so the box has to stop it in mid-run and not at its
        // first moment.
        seconds(0.35);
        if (doused) {
            pull(onHose(), {0, -60});
        }
        openHint();
        std::string figure = frameOf("Image_ren");
        std::string flames = frameOf("Image_fire");
        // Longer than the dousing and the delay after it need, so if they went on behind the box
        // the level would be won by now.
        seconds(3);
        EXPECT_EQ(frameOf("Image_ren"), figure);
        EXPECT_EQ(frameOf("Image_fire"), flames);
        EXPECT_TRUE(find("Image_fire").isVisible());
        EXPECT_EQ(outcome(), 0);
        closeHint();
        if (doused) {
            // The dousing has to go on from where it stopped and still end in the win.
            EXPECT_TRUE(until(2.5, [&] { return outcome() == 1; }));
        } else {
            seconds(0.3);
            EXPECT_NE(frameOf("Image_fire"), flames);
        }
    }
}

TEST_F(Level8Test, ADragHeldWhileTheHintBoxOpensEndsThere) {
    begin();
    qb::Vec2 home = centre("Image_stonebig");
    // The stone is held by the default finger and the button is pressed by finger 1, so opening
    // the box does not in itself let go of the stone.
    press(home);
    moveTo(home + qb::Vec2(-60, 0));
    // A second finger opens the hint box; the first is lifted while the level is paused.
    press(centre("Button_prompt"), 1);
    release(centre("Button_prompt"), 1);
    seconds(0.7);
    release(home + qb::Vec2(-60, 0));
    closeHint();
    // The paused level did not hear the release, so the drag must have been ended by the opening
    // of the box.
    EXPECT_EQ(level8->dragged(), Level8::kNothing);
    // A fresh touch on open lawn moves nothing, and the stone keeps the place it was left at.
    pull({40, 200}, {50, 50});
    EXPECT_EQ(centre("Image_stonebig"), home + qb::Vec2(-60, 0));
}

TEST_F(Level8Test, OnEveryWindowShapeTheSceneStaysClearOfTheHudAndInReach) {
    for (const WindowShape& shape : kWindowShapes) {
        SCOPED_TRACE(shape.what);
        qb::Size size = shape.pixels;
        fresh();
        begin(size);
        // Built from the size in design units, the space worldBox() answers in, and not from the
        // pixels passed to begin().
        qb::Rect window{0, 0, hs().win().width, hs().win().height};
        qb::Rect hud[] = {find("Button_pause").worldBox(), find("Button_prompt").worldBox()};
        const char* parts[] = {"Image_ren", "Image_fire", "Image_6", "Image_stonebig",
                               "Image_stonesmall"};
        for (const char* name : parts) {
            qb::Rect box = find(name).worldBox();
            // With two opposite corners inside the window, the whole box is inside.
            EXPECT_TRUE(window.contains(box.origin) && window.contains({box.maxX(), box.maxY()}))
                << name;
            for (const qb::Rect& button : hud) {
                EXPECT_FALSE(box.intersects(button)) << name;
            }
        }
        // Nothing is on the fire or on the zone, nor on another object, before a drag.
        const char* objects[] = {"Image_6", "Image_stonebig", "Image_stonesmall"};
        for (int i = 0; i < 3; ++i) {
            qb::Rect box = find(objects[i]).worldBox();
            // Objects come before the zone when a touch is taken, so one lying here would catch
            // the pull meant for the hose.
            EXPECT_FALSE(box.intersects(level8->figureZone())) << objects[i];
            // A stone that began on the fire's strip would shrink the fire, and the pail would
            // vanish, before the player touched anything.
            EXPECT_FALSE(Level8::contactStrip(find(objects[i])).intersects(level8->fireStrip()))
                << objects[i];
            // Starting at i + 1 compares each of the three pairs once and no object with itself.
            for (int j = i + 1; j < 3; ++j) {
                EXPECT_FALSE(box.intersects(find(objects[j]).worldBox()))
                    << objects[i] << " on " << objects[j];
            }
        }
        // Comes last because it solves the level; it shows that the hose can be reached and pulled
        // far enough on this window.
        pull(onHose(), {0, -60});
        EXPECT_TRUE(level8->isSolved());
    }
}

}  // namespace
}  // namespace game::test
