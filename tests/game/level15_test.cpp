#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/ImageView.h"
#include "game/common/Global.h"
#include "game/kit/Boxes.h"
#include "game/levels/Level15.h"
#include "tests/support/LevelFixture.h"

namespace game::test {
namespace {

constexpr qb::Size k4x3{1024, 768};
constexpr qb::Size k16x9{960, 540};
constexpr qb::Size k21x9{1260, 540};
constexpr const char* kGhostSound = "sounds/guihun.mp3";
// The set reaches the child with its upper half and a band this deep below its middle.
constexpr float kContactBand = 20;

// Level 15 with the real art: the grandma's width and the socket's decide how far she must be
// pushed, the set's height and the child's where the set reaches him.
class Level15Test : public LevelFixture {
protected:
    Level15* begin(qb::Size framePixels = k16x9) {
        fresh();
        level15 = start<Level15>(framePixels);
        return level15;
    }

    qb::ImageView& view(const char* name) { return widget<qb::ImageView>(name); }
    float width(const char* name) { return view(name).contentSize().width; }
    float grandmaPushed() { return view("Image_ren3").positionX() - hs().win().width; }
    // Wall between the cabinet and the ceiling lamp: no picture of the level, no HUD button.
    qb::Vec2 wall() { return {hs().win().width * 0.5f, 440}; }

    // Pushes the grandma right by `by` from a point on her left part.
    void pushGrandma(float by) {
        qb::Vec2 from{hs().win().width - width("Image_ren3") + 5, 105};
        swipe(from, {by, 0});
    }
    void plugIn() {
        pushGrandma(0.5f * width("Image_ren3") + 10);
        tap("Image_chazuo");
        ASSERT_TRUE(level15->isTvOn());
    }
    // A tap on one half of the set, away from its middle line.
    void tapHalf(char side) {
        float off = side == 'L' ? -30.0f : side == 'R' ? 30.0f : 0.0f;
        tap(centre("Image_tv") + qb::Vec2{off, 0});
    }
    // Moves the set, held at its middle, so that its middle ends at height `y`, and lets go.
    void lowerSetTo(float y) {
        qb::Vec2 at = centre("Image_tv");
        qb::Vec2 to{at.x, y};
        press(at);
        moveTo(to);
        release(to);
    }
    // The height of the set's middle at which its contact box lies `gap` above the child's box.
    float setHeightAbove(float gap) { return level15->childBox().maxY() + kContactBand + gap; }
    // The set at channel 2 in contact with the child, the glide not yet started.
    void channelTwoOnTheChild() {
        plugIn();
        lowerSetTo(setHeightAbove(-10));
        tapHalf('R');
        ASSERT_EQ(level15->currentChannel(), 2);
        ASSERT_FALSE(level15->isTvPlaced());
    }

    Level15* level15 = nullptr;
};

TEST_F(Level15Test, TheSocketCountsOnlyOnceTheGrandmaIsPushedByItsWidth) {
    struct Case {
        const char* what;
        float push;  // in socket widths; 0: not pushed
        bool plugs;
    } cases[] = {
        {"not pushed", 0, false},
        {"a unit short of the socket's width", -1, false},
        {"by the socket's width", 1, true},
        {"far past her end: she stops half out of the window", 2.2f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        float socket = width("Image_chazuo"), half = 0.5f * width("Image_ren3");
        float push = c.push < 0 ? socket - 1 : c.push * socket;
        if (push > 0) {
            pushGrandma(push);
        }
        EXPECT_FLOAT_EQ(grandmaPushed(), std::min(push, half));
        // Pressed on the socket's right edge, which she covers until pushed by its width, and
        // moved: when the socket is not free, the touch takes the grandma.
        qb::Rect socketBox = level15->socketBox();
        qb::Vec2 at{socketBox.maxX() - 2, socketBox.midY()};
        press(at);
        moveTo(at + qb::Vec2{-10, 0});
        release(at + qb::Vec2{-10, 0});
        EXPECT_EQ(level15->isTvOn(), c.plugs);
        EXPECT_EQ(frameOf("Image_tv"), c.plugs ? "tv1.png" : "l15_tvoff.png");
        float after = push == 0 ? 0 : std::min(push, half) - (c.plugs ? 0 : 10);
        EXPECT_FLOAT_EQ(grandmaPushed(), std::max(after, 0.0f)) << "she moved, or did not";
    }
}

TEST_F(Level15Test, TheChannelGoesUpOnTheRightHalfAndDownToOneOnTheLeft) {
    // L / R: a tap on the set's left / right half; M: on its middle line; S: on the socket.
    struct Case {
        const char* what;
        bool plugged;
        const char* taps;
        int channel;
        const char* shows;
    } cases[] = {
        {"unplugged, it takes no taps", false, "RR", 1, "l15_tvoff.png"},
        {"left at channel 1 stays at 1", true, "L", 1, "tv1.png"},
        {"right once", true, "R", 2, "tv2.png"},
        {"the middle line counts as the right half", true, "M", 2, "tv2.png"},
        {"right and left again", true, "RL", 1, "tv1.png"},
        {"never below 1", true, "RLL", 1, "tv1.png"},
        {"the socket tapped again keeps the channel on the screen", true, "RS", 2, "tv2.png"},
        {"right twice: the ghost's channel", true, "RR", 3, "tv3.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        if (c.plugged) {
            plugIn();
        }
        for (const char* t = c.taps; *t; ++t) {
            if (*t == 'S') {
                tap("Image_chazuo");
            } else {
                tapHalf(*t);
            }
        }
        EXPECT_EQ(level15->currentChannel(), c.channel);
        EXPECT_EQ(frameOf("Image_tv"), c.shows);
        bool lost = c.channel == Level15::kLastChannel;
        EXPECT_EQ(frameOf("Image_pangzi") == "panzixia.png", lost);
        EXPECT_EQ(frameOf("Image_souzi") == "souzidia.png", lost);
        EXPECT_EQ(effectsPlayed(kGhostSound), lost ? 1 : 0);
        seconds(1.1);
        EXPECT_EQ(outcome(), 0) << "lost early";
        seconds(2);
        EXPECT_EQ(outcome(), lost ? 2 : 0);
    }
}

TEST_F(Level15Test, ATapOnTheSetCountsOnlyIfItStaysATapAndEndsOnTheSet) {
    // Pressed at `from` (from the set's middle), moved by `by` and let go there.
    struct Case {
        const char* what;
        qb::Vec2 from, by;
        bool counts;
    } cases[] = {
        {"still", {30, 0}, {0, 0}, true},
        {"20 up, the set going along", {30, 0}, {0, 20}, true},
        {"21 down", {30, 0}, {0, -21}, false},
        {"15 across and 15 up: over 20", {30, 0}, {15, 15}, false},
        {"let go just inside its right edge", {46, 0}, {12, 0}, true},
        {"let go just outside its right edge", {58, 0}, {12, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        plugIn();
        qb::Vec2 at = centre("Image_tv") + c.from;
        press(at);
        moveTo(at + c.by);
        release(at + c.by);
        EXPECT_EQ(level15->currentChannel(), c.counts ? 2 : 1);
        EXPECT_EQ(frameOf("Image_tv"), c.counts ? "tv2.png" : "tv1.png");
    }
}

TEST_F(Level15Test, TheSetSettlesOnTheChildOnlyAtChannelTwoOnceTheyMeet) {
    // The set is laid with its contact box `gap` above the child's box, turned to `channel`, and
    // then pushed a unit further down: that move starts the glide when the two already meet.
    struct Case {
        const char* what;
        int channel;
        float gap;
        bool settles;
    } cases[] = {
        {"channel 1, well on him: it only moves", 1, -40, false},
        {"channel 2, a unit above him", 2, 1, false},
        {"channel 2, touching his box's top", 2, 0, true},
        {"channel 2, well on him", 2, -40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        plugIn();
        float y = setHeightAbove(c.gap);
        lowerSetTo(y);
        EXPECT_FLOAT_EQ(centre("Image_tv").y, y);
        if (c.channel == 2) {
            tapHalf('R');
        }
        qb::Vec2 at = centre("Image_tv") + qb::Vec2{-30, 0};
        press(at);
        moveTo(at + qb::Vec2{0, -1});
        EXPECT_EQ(level15->isTvPlaced(), c.settles);
        release(at + qb::Vec2{0, -1});
        if (!c.settles) {
            EXPECT_FLOAT_EQ(centre("Image_tv").y, y - 1) << "it should have moved";
            seconds(3);
            EXPECT_EQ(outcome(), 0);
            continue;
        }
        seconds(Level15::kGlideSeconds + 0.05);
        qb::Vec2 rest = level15->tvRestingPlace();
        EXPECT_FLOAT_EQ(centre("Image_tv").x, rest.x);
        EXPECT_FLOAT_EQ(centre("Image_tv").y, rest.y);
        EXPECT_EQ(frameOf("Image_tv"), "tv2.png") << "the touch that started it changed channel";
        seconds(0.85);
        EXPECT_EQ(outcome(), 0) << "won early";
        seconds(0.2);
        EXPECT_EQ(outcome(), 1);
    }
}

TEST_F(Level15Test, TheYoungManCoversTheDoorWhereTheirBoxesOverlap) {
    // A point over the door's middle line, `above` the top of his box, pressed and dragged 30
    // to the left. His box and the door's are as wide: the door shows only above his head until
    // he is pushed aside.
    struct Case {
        const char* what;
        bool pushedAside;
        float above;
        bool opens;
    } cases[] = {
        {"inside both: the man", false, -100, false},
        {"on the top edge of his box: the man", false, 0, false},
        {"a unit above his box: the door", false, 1, true},
        {"where he stood, once he is pushed aside", true, -100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        float half = 0.5f * width("Image_ren1");
        if (c.pushedAside) {
            swipe(centre("Image_ren1"), {-(half + 20), 0});
            EXPECT_FLOAT_EQ(view("Image_ren1").positionX(), -half);
        }
        qb::Vec2 at{level15->doorBox().midX(), level15->leftPersonBox().maxY() + c.above};
        float manAt = view("Image_ren1").positionX();
        press(at);
        moveTo(at + qb::Vec2{-30, 0});
        release(at + qb::Vec2{-30, 0});
        EXPECT_EQ(frameOf("Image_door"), c.opens ? "opendoor.png" : "l15_door.png");
        EXPECT_EQ(level15->dragged() == Level15::kDoorOpened, c.opens);
        float expected = c.opens ? manAt : std::max(manAt - 30, -half);
        EXPECT_FLOAT_EQ(view("Image_ren1").positionX(), expected) << "he moved, or did not";
    }
}

TEST_F(Level15Test, EveryTouchIsRefusedOnceTheLevelIsLostOrTheSetIsOnItsWay) {
    enum class Way { Door, Channel, Glide };
    struct Case {
        const char* what;
        Way way;
        bool soundOn;
        int outcome;
    } cases[] = {
        {"the door opened, sound on", Way::Door, true, 2},
        {"the door opened, sound off", Way::Door, false, 2},
        {"channel 3, sound on", Way::Channel, true, 2},
        {"the glide started", Way::Glide, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        Global::getGlobalInstance()->soundOn = c.soundOn;
        level15 = start<Level15>(k16x9);
        plugIn();
        if (c.way == Way::Door) {
            qb::Rect door = level15->doorBox();
            tap(qb::Vec2{door.midX(), door.maxY() - 5});
        } else if (c.way == Way::Channel) {
            tapHalf('R');
            tapHalf('R');
        } else {
            tapHalf('R');
            drag(centre("Image_tv"), centre("Image_ren2"));
            release();
            ASSERT_TRUE(level15->isTvPlaced());
        }
        EXPECT_EQ(effectsPlayed(kGhostSound), c.way != Way::Glide && c.soundOn ? 1 : 0);
        int channel = level15->currentChannel();
        float grandma = grandmaPushed();
        qb::LogCapture logged;
        swipe(centre("Image_ren1"), {-40, 0});
        pushGrandma(-30);
        tapHalf('L');
        tap(centre("Image_tv") + qb::Vec2{30, 0});
        tap(level15->doorBox().origin + qb::Vec2{50, 190});
        EXPECT_FALSE(logged.contains("TouchBegan")) << logged.text();
        EXPECT_FLOAT_EQ(view("Image_ren1").positionX(), 20);
        EXPECT_FLOAT_EQ(grandmaPushed(), grandma);
        EXPECT_EQ(level15->currentChannel(), channel);
        EXPECT_TRUE(until(2, [&] { return outcome() != 0; }));
        EXPECT_EQ(outcome(), c.outcome);
    }
}

TEST_F(Level15Test, AFingerLiftedBehindTheHintBoxEndsItsDrag) {
    struct Case {
        const char* what;
        bool theSet;  // the set at channel 1; otherwise the grandma
    } cases[] = {
        {"the grandma", false},
        {"the set", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        plugIn();
        qb::Rect grandmaBox = level15->rightPersonBox();
        qb::Vec2 held = c.theSet ? centre("Image_tv") + qb::Vec2{30, 0}
                                 : qb::Vec2{grandmaBox.minX() + 10, grandmaBox.midY()};
        press(held);
        moveTo(held + qb::Vec2{-10, -10});
        qb::Vec2 grandma = centre("Image_ren3"), set = centre("Image_tv");
        // The hint box, opened and closed by another finger while this one is lifted.
        qb::Vec2 hint = centre("Button_prompt");
        press(hint, 1);
        release(hint, 1);
        seconds(0.7);
        release(held + qb::Vec2{-10, -10});
        qb::Vec2 close = centre("Button_close");
        press(close, 1);
        release(close, 1);
        seconds(0.7);
        ASSERT_FALSE(level15->panelOpen);
        // A drag on the bare wall moves nothing, and its end on the set changes no channel.
        press(wall());
        moveTo(wall() + qb::Vec2{-40, -40});
        release(set);
        EXPECT_EQ(centre("Image_ren3").x, grandma.x);
        EXPECT_EQ(centre("Image_tv").y, set.y);
        EXPECT_EQ(level15->currentChannel(), 1);
        // And the next touch on it takes it again, from where it was left.
        qb::Vec2 again = c.theSet ? set : qb::Vec2{level15->rightPersonBox().minX() + 10, 170};
        swipe(again, {-5, -30});
        EXPECT_NE(c.theSet ? centre("Image_tv").y : centre("Image_ren3").x,
                  c.theSet ? set.y : grandma.x);
    }
}

TEST_F(Level15Test, ATouchTakenAwayFromTheLevelIsNoTapOnTheSet) {
    // A finger held still on the set's right half at channel 2, where lifting it would turn the
    // set to the ghost's channel, is taken away from the level instead of lifted.
    enum class Cover { None, Pause, ExitDialog };
    struct Case {
        const char* what;
        Cover cover;
    } cases[] = {
        {"the platform cancels it", Cover::None},
        {"a second finger pauses the level", Cover::Pause},
        {"the back key opens the exit dialog", Cover::ExitDialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        plugIn();
        tapHalf('R');
        ASSERT_EQ(level15->currentChannel(), 2);
        qb::Vec2 held = centre("Image_tv") + qb::Vec2{30, 0};
        press(held);
        if (c.cover == Cover::None) {
            hs().host().touchesCancel({{0, held}});
            hs().ticks(1);
        } else {
            if (c.cover == Cover::Pause) {
                qb::Vec2 pause = centre("Button_pause");
                press(pause, 1);
                release(pause, 1);
            } else {
                key(qb::KeyCode::Back);
            }
            hs().ticks(1);
            ASSERT_NE(topName(), "Level15");
            release(held);
            FrameFixture::tap(c.cover == Cover::Pause ? "Button_continue" : "exit_no");
            settle();
            ASSERT_EQ(topName(), "Level15");
        }
        EXPECT_EQ(level15->currentChannel(), 2);
        EXPECT_EQ(frameOf("Image_tv"), "tv2.png");
        EXPECT_EQ(effectsPlayed(kGhostSound), 0);
        seconds(1.5);
        EXPECT_EQ(outcome(), 0) << "lost by a touch nobody lifted";
        // And the level takes the next touch.
        tapHalf('L');
        EXPECT_EQ(level15->currentChannel(), 1);
    }
}

TEST_F(Level15Test, ASecondFingerIsLeftAlone) {
    begin();
    plugIn();
    qb::Vec2 at = centre("Image_tv");
    press(at);
    moveTo(at + qb::Vec2{0, -30});
    // A second finger on the door above the man's head, then on the set.
    qb::Vec2 door = level15->doorBox().origin + qb::Vec2{50, 190};
    press(door, 1);
    release(door, 1);
    press(at, 1);
    moveTo(at + qb::Vec2{0, 60}, 1);
    release(at + qb::Vec2{0, 60}, 1);
    EXPECT_EQ(frameOf("Image_door"), "l15_door.png");
    EXPECT_FLOAT_EQ(centre("Image_tv").y, at.y - 30);
    // The first finger goes on as before.
    moveTo(at + qb::Vec2{0, -40});
    EXPECT_FLOAT_EQ(centre("Image_tv").y, at.y - 40);
}

TEST_F(Level15Test, TheSetCannotBeDraggedOutOfTheWindow) {
    struct Case {
        const char* what;
        float toY;  // where the finger goes
    } cases[] = {
        {"up to the top edge", 480},
        {"down to the bottom edge", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        plugIn();
        qb::Rect box = level15->tvBox();
        // Gripped at the edge away from where it goes, so that the finger would carry it out.
        qb::Vec2 grip{box.midX(), c.toY > box.midY() ? box.minY() + 1 : box.maxY() - 1};
        drag(grip, {grip.x, c.toY}, 8);
        release();
        box = level15->tvBox();
        EXPECT_GE(box.minY(), 0);
        EXPECT_LE(box.maxY(), hs().win().height);
        // Still there for the finger: brought back, it goes on as before.
        qb::Vec2 back = kit::centreOf(box);
        swipe(back, {0, c.toY > 240 ? -100.0f : 100.0f});
        EXPECT_FLOAT_EQ(level15->tvBox().midY(), back.y + (c.toY > 240 ? -100 : 100));
    }
}

TEST_F(Level15Test, TheFriendsBreatheUntilTheyTakeFright) {
    begin();
    EXPECT_EQ(frameOf("Image_pangzi"), "panzihuxi4.png");
    seconds(0.95);
    EXPECT_EQ(frameOf("Image_pangzi"), "panzihuxi4.png") << "breathing before 1 s";
    struct Step {
        double after;
        const char* fat;
        const char* thin;
    } steps[] = {
        {0.1, "panzihuxi1.png", "souzihuxi1.png"},  {0.15, "panzihuxi2.png", "souzihuxi2.png"},
        {0.15, "panzihuxi3.png", "souzihuxi3.png"}, {0.15, "panzihuxi4.png", "souzihuxi4.png"},
        {0.15, "panzihuxi1.png", "souzihuxi1.png"},
    };
    for (const Step& s : steps) {
        seconds(s.after);
        EXPECT_EQ(frameOf("Image_pangzi"), s.fat);
        EXPECT_EQ(frameOf("Image_souzi"), s.thin);
    }
    tap(level15->doorBox().origin + qb::Vec2{50, 190});
    seconds(0.6);
    EXPECT_EQ(frameOf("Image_pangzi"), "panzixia.png");
    EXPECT_EQ(frameOf("Image_souzi"), "souzidia.png");
}

TEST_F(Level15Test, EveryWindowShowsTheSceneAndTheWayThroughIt) {
    struct Case {
        const char* what;
        qb::Size pixels;
    } cases[] = {
        {"4:3", k4x3},
        {"16:9", k16x9},
        {"21:9", k21x9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin(c.pixels);
        qb::Size win = hs().win();
        qb::Rect window{0, 0, win.width, win.height};
        auto within = [&](const qb::Rect& r) {
            return window.contains(r.origin) && window.contains({r.maxX(), r.maxY()});
        };
        // The socket fits her left half, so that pushing her half out can free it, and she hides
        // it at the start.
        EXPECT_LE(width("Image_chazuo"), 0.5f * width("Image_ren3"));
        qb::Rect socket = level15->socketBox(), grandma = level15->rightPersonBox();
        EXPECT_TRUE(grandma.contains(socket.origin) &&
                    grandma.contains({socket.maxX(), socket.maxY()}));
        EXPECT_FALSE(kit::meets(level15->tvContactBox(), level15->childBox()));
        for (const qb::Rect& box :
             {level15->doorBox(), level15->leftPersonBox(), grandma, socket, level15->tvBox()}) {
            EXPECT_TRUE(within(box)) << "a box leaves the window";
            for (const char* button : {"Button_pause", "Button_prompt"}) {
                EXPECT_FALSE(kit::meets(box, kit::boxOf(find(button)))) << "under " << button;
            }
        }

        qb::LogCapture logged;
        plugIn();
        EXPECT_FALSE(level15->rightPersonBox().contains(centre("Image_chazuo")));
        tapHalf('R');
        drag(centre("Image_tv"), centre("Image_ren2"));
        release();
        EXPECT_TRUE(logged.contains("TouchBegan"));
        EXPECT_TRUE(logged.contains("TouchEnded"));
        EXPECT_TRUE(until(2, [&] { return outcome() == 1; }));
    }
}

}  // namespace
}  // namespace game::test
