/*
 * Makes two-finger gestures on Level 12 and checks when they solve it: each of the first two
 * fingers down has to travel 30 units from where it landed. Events go through send(), which hands
 * the host one set of fingers and runs one tick; isSolved() can then be read at once, while the
 * outcome follows after the success delay. Further tests compare the pictures the widgets show
 * before and after the solve, and the layout at several window shapes. Each case begins with
 * fresh() and begin(), so fingers and timers do not carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Stage.h"
#include "game/kit/Boxes.h"
#include "game/kit/Frames.h"
#include "game/levels/Level12.h"
#include "tests/support/LevelFixture.h"

namespace game::test {
namespace {

using Fingers = std::vector<qb::HeadlessHost::Finger>;
using Names = std::vector<std::string>;

// Where the two fingers of most cases go down: well apart, clear of the HUD.
constexpr qb::Vec2 kA{300, 240};
constexpr qb::Vec2 kB{550, 240};

class Level12Test : public LevelFixture {
protected:
    Level12* begin(qb::Size size = {960, 540}) {
        level12 = start<Level12>(size);
        return level12;
    }
    // Several fingers in one event, and the tick that delivers it.
    enum Phase { kDown, kMove, kUp, kCancel };
    // One call is one event and one frame, however many fingers it lists. A test that times
    // something has to count these frames.
    void send(Phase phase, const Fingers& f) {
        qb::HeadlessHost& host = hs().host();
        switch (phase) {
            case kDown:
                host.touchesDown(f);
                break;
            case kMove:
                host.touchesMove(f);
                break;
            case kUp:
                host.touchesUp(f);
                break;
            case kCancel:
                host.touchesCancel(f);
                break;
        }
        hs().ticks(1);
    }
    void down(const Fingers& f) { send(kDown, f); }
    void move(const Fingers& f) { send(kMove, f); }
    void up(const Fingers& f) { send(kUp, f); }
    // Fingers 1 and 2 (0 is the one the HUD is tapped with) down together at kA and kB, moved
    // together by `by` in four steps and lifted.
    void spread(qb::Vec2 by = {0, 40}) {
        // With the default of 40 the steps reach 10, 20, 30 and 40, so the 30 needed is there on
        // the third move, two frames before the helper returns. The second finger goes the
        // opposite way by the same distance. The whole takes six frames: one down, four moves, one
        // up.
        down({{1, kA}, {2, kB}});
        for (int i = 1; i <= 4; ++i) {
            move({{1, kA + by * (i / 4.0f)}, {2, kB - by * (i / 4.0f)}});
        }
        up({{1, kA + by}, {2, kB - by}});
    }
    bool wins() {
        // Allows a tenth of a second beyond the delay. For an unsolved level the full wait is what
        // shows that no success comes.
        return until(Level12::kSuccessDelay + 0.1, [&] { return outcome() == 1; });
    }
    // The frames a widget shows over `s` seconds, each change once.
    Names framesOver(const char* name, double s) {
        Names shown{frameOf(name)};
        // The callback never reports that it is done, so until() serves as a clock that looks at
        // the widget as it goes and runs for the whole of `s`.
        until(s, [&] {
            if (frameOf(name) != shown.back()) {
                shown.push_back(frameOf(name));
            }
            return false;
        });
        return shown;
    }

    Level12* level12 = nullptr;
};

// pattern 1..count from `first`, `n` frames long.
Names cycle(const char* pattern, int count, int first, int n) {
    Names names;
    // Steps through the pictures with kit::nextFrame(), which wraps at `count`. A count of 3, a
    // first of 2 and an n of 4 give the frames 2, 3, 1, 2.
    for (int i = 0, f = first; i < n; ++i, f = kit::nextFrame(f, count)) {
        names.push_back(kit::frameName(pattern, f));
    }
    return names;
}

// The rows sit on both sides of the limit: 30 counts and 29 does not, whichever finger falls
// short. The distance is a straight line, as 18 across and 24 up make 30 (324 + 576 = 900).
// Direction plays no part, so both fingers may go the same way.
TEST_F(Level12Test, BothOfTheTwoFingersHaveToTravelThirtyFromWhereEachWentDown) {
    struct Case {
        const char* what;
        bool downTogether;   // both in one event, or the second in an event of its own
        qb::Vec2 by1, by2;   // how far each finger moves, in four steps
        bool movesTogether;  // each step in one event, or one event per finger
        bool solves;
    };
    const Case cases[] = {
        {"both 30 across", true, {30, 0}, {-30, 0}, true, true},
        {"both 29", true, {29, 0}, {-29, 0}, true, false},
        {"the first 30, the second 29", true, {0, 30}, {0, 29}, true, false},
        {"the first 29, the second 30", true, {0, -29}, {0, -30}, true, false},
        {"both 30 on a slant", true, {18, 24}, {-24, -18}, true, true},
        {"both 40 the same way", true, {0, 40}, {0, 40}, true, true},
        {"only the first, far", true, {300, 0}, {0, 0}, true, false},
        {"only the second, far", true, {0, 0}, {0, -200}, true, false},
        {"down one after the other, held still", false, {1, 0}, {0, -1}, true, false},
        {"down one after the other, moved 40", false, {0, 40}, {0, -40}, true, true},
        {"each finger's moves in events of their own", true, {40, 0}, {-40, 0}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        if (c.downTogether) {
            // Finger 0 can take part here because no row touches the HUD.
            down({{0, kA}, {1, kB}});
        } else {
            down({{0, kA}});
            seconds(0.2);
            down({{1, kB}});
        }
        for (int i = 1; i <= 4; ++i) {
            qb::Vec2 at1 = kA + c.by1 * (i / 4.0f);
            qb::Vec2 at2 = kB + c.by2 * (i / 4.0f);
            if (c.movesTogether) {
                move({{0, at1}, {1, at2}});
            } else {
                // Here one finger is ahead of the other at each step, so the level has to keep the
                // progress of each between events.
                move({{0, at1}});
                move({{1, at2}});
            }
        }
        // Read before the lift, because the solve has to come with the moves and not with the
        // release.
        EXPECT_EQ(level12->isSolved(), c.solves);
        up({{0, kA + c.by1}, {1, kB + c.by2}});
        EXPECT_EQ(wins(), c.solves);
    }
}

// The value of `far` is twice the distance needed, so a failing row fails for the fingers it uses
// and not for want of travel. A third finger is ignored while two are down, but takes the place of
// one that is lifted or cancelled and is measured from its own landing point. What a lifted finger
// had travelled is not kept for a later one.
TEST_F(Level12Test, OnlyTheFirstTwoFingersOnTheScreenCount) {
    struct Step {
        Phase phase;
        Fingers fingers;
    };
    const qb::Vec2 c{420, 120};
    const qb::Vec2 far{0, 60};
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool solves;
    };
    const Case cases[] = {
        {"a third finger moves with the first",
         {{kDown, {{0, kA}, {1, kB}}}, {kDown, {{2, c}}}, {kMove, {{0, kA + far}, {2, c + far}}}},
         false},
        {"three at once, the second and the third move",
         {{kDown, {{0, kA}, {1, kB}, {2, c}}}, {kMove, {{1, kB + far}, {2, c + far}}}},
         false},
        {"three at once, the first two move",
         {{kDown, {{0, kA}, {1, kB}, {2, c}}}, {kMove, {{0, kA + far}, {1, kB + far}}}},
         true},
        {"one finger right across the screen",
         {{kDown, {{0, {40, 240}}}}, {kMove, {{0, {400, 200}}}}, {kMove, {{0, {800, 240}}}}},
         false},
        {"one finger dragged and lifted, then another",
         {{kDown, {{0, kA}}},
          {kMove, {{0, kA + far}}},
          {kUp, {{0, kA + far}}},
          {kDown, {{1, kB}}},
          {kMove, {{1, kB + far}}}},
         false},
        {"the second lifted, a third takes its place",
         {{kDown, {{0, kA}, {1, kB}}},
          {kUp, {{1, kB}}},
          {kDown, {{2, c}}},
          {kMove, {{0, kA + far}, {2, c + far}}}},
         true},
        {"the second cancelled, a third takes its place",
         {{kDown, {{0, kA}, {1, kB}}},
          {kCancel, {{1, kB}}},
          {kDown, {{2, c}}},
          {kMove, {{0, kA + far}, {2, c + far}}}},
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fresh();
        begin();
        for (const Step& s : k.steps) {
            send(s.phase, s.fingers);
        }
        EXPECT_EQ(level12->isSolved(), k.solves);
    }
}

// Fingers 1 and 2 make the gesture because finger 0 works the box. A press made before or under
// the box cannot be completed after it; the fingers have to go down afresh.
TEST_F(Level12Test, TheHintBoxKeepsTheGestureFromTheStage) {
    enum When { kWhileOpen, kHeldThroughIt, kDownWhileOpen, kAfterwards };
    struct Case {
        const char* what;
        When when;
        bool solves;
    };
    const Case cases[] = {
        {"spread while the box is open", kWhileOpen, false},
        {"held down before it opened, spread after it closed", kHeldThroughIt, false},
        {"put down while it was open, spread after it closed", kDownWhileOpen, false},
        {"a fresh spread after it closed", kAfterwards, true},
    };
    const qb::Vec2 far{0, 60};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        if (c.when == kHeldThroughIt) {
            down({{1, kA}, {2, kB}});
        }
        openHint();
        if (c.when == kWhileOpen) {
            spread();
        } else if (c.when == kDownWhileOpen) {
            down({{1, kA}, {2, kB}});
        }
        closeHint();
        if (c.when == kAfterwards) {
            // The spread made under the box has been lifted already, so that row has nothing left
            // to do. In the other two the fingers are still down and now move 60, which would
            // solve the level if their presses still counted.
            spread();
        } else if (c.when != kWhileOpen) {
            move({{1, kA + far}, {2, kB + far}});
            up({{1, kA + far}, {2, kB + far}});
        }
        EXPECT_EQ(level12->isSolved(), c.solves);
        EXPECT_EQ(wins(), c.solves);
    }
}

TEST_F(Level12Test, SolvedOnceTheSuccessFollowsTheFirstGestureAndWaitsForTheHintBox) {
    struct Case {
        const char* what;
        bool againLater;   // a second gesture 1 s after the first
        bool hintBetween;  // the hint box open for 3 s after the gesture
    };
    const Case cases[] = {
        {"one gesture", false, false},
        {"a second gesture does not put the success off", true, false},
        {"the hint box holds the success back", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        spread();
        ASSERT_TRUE(level12->isSolved());
        double waited = 0;
        if (c.againLater) {
            seconds(1);
            waited = 1;
            spread();
            // spread() takes six frames, which at 60 a second is 0.1 s.
            waited += 6 / 60.0;
        }
        if (c.hintBetween) {
            openHint();
            seconds(3);
            closeHint();
            // Far past 2.2 s of the clock, but the countdown stood still with the level.
            EXPECT_EQ(outcome(), 0);
            // The whole delay is allowed, although a few frames of it had run before the box
            // opened.
            EXPECT_TRUE(until(Level12::kSuccessDelay, [&] { return outcome() == 1; }));
            continue;
        }
        // Stops 0.1 s short of the due time, measured from the end of the first gesture, and then
        // allows 0.2 s for the success. In the row with a second gesture 1.1 s are gone by now, so
        // a countdown begun again by it would miss that window by about a second.
        seconds(Level12::kSuccessDelay - waited - 0.1);
        EXPECT_EQ(outcome(), 0);
        EXPECT_TRUE(until(0.2, [&] { return outcome() == 1; }));
    }
}

TEST_F(Level12Test, TheLampTheStageTheCrowdAndTheSingerCycleFromFrameOne) {
    // Sampled midway between two changes, from the start of the level.
    struct Case {
        const char* widget;
        const char* pattern;
        int count;
        float delay, interval;
    };
    const Case cases[] = {
        {"Image_deng", "pandeng%d.png", 3, 0.1f, 0.1f},
        {"Image_wutai", "wutai%d.png", 4, 0.1f, 0.1f},
        {"Image_leftMan", "leftguanzhong%d.png", 4, 0.1f, 0.1f},
        {"Image_rightMan", "rightguanzhong%d.png", 4, 0.1f, 0.1f},
        {"Image_hero", "fatren%d.png", 4, 0.1f, 0.08f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        fresh();
        begin();
        // The clock is taken to stand one frame in when begin() returns. The lamp is then sampled
        // at 0.15, 0.25, 0.35 s and so on, the singer at 0.14, 0.22, 0.30 s. Half an interval on
        // either side leaves room for rounding to whole frames.
        double now = 1 / 60.0;
        Names shown;
        for (int k = 0; k < 6; ++k) {
            double at = c.delay + c.interval * (k + 0.5);
            seconds(at - now);
            now = at;
            shown.push_back(frameOf(c.widget));
        }
        // Six samples run past the end of the longest cycle: four pictures give 1, 2, 3, 4, 1, 2
        // and the lamp's three give 1, 2, 3, 1, 2, 3.
        EXPECT_EQ(shown, cycle(c.pattern, c.count, 1, 6));
    }
}

// The two crowds trade patterns when the level is solved, while the stage keeps its own.
TEST_F(Level12Test, OnceSolvedTheLampBlazesTheSingerShinesAndEachGroupTurnsToTheStage) {
    struct Case {
        const char* widget;
        const char* pattern;  // the pictures it cycles through afterwards
        int count;
    };
    const Case cases[] = {
        {"Image_deng", "soudeng%d.png", 3},           {"Image_wutai", "wutai%d.png", 4},
        {"Image_leftMan", "rightguanzhong%d.png", 4}, {"Image_rightMan", "leftguanzhong%d.png", 4},
        {"Image_hero", "sourenhuxi%d.png", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        fresh();
        begin();
        spread();
        // From the next tick of its timer on.
        seconds(0.1);
        Names shown = framesOver(c.widget, 1.0);
        ASSERT_FALSE(shown.empty());
        int first = 0;
        // Where the new cycle stands by now is not fixed, so the number is read from the first
        // name and the expected list is built from there. A name of another pattern does not match
        // and ends the test.
        ASSERT_EQ(std::sscanf(shown.front().c_str(), c.pattern, &first), 1) << shown.front();
        EXPECT_EQ(shown, cycle(c.pattern, c.count, first, static_cast<int>(shown.size())));
        // One picture more than the cycle holds shows that it came round. Without this, a widget
        // stuck on one picture would pass the comparison above with a list of one.
        EXPECT_GE(shown.size(), static_cast<size_t>(c.count + 1));
    }
}

TEST_F(Level12Test, TheCrowdsKeepToTheSidesAndTheLampWidensOnlyWithTheBackground) {
    std::vector<WindowShape> shapes(std::begin(kWindowShapes), std::end(kWindowShapes));
    // Wider than the background: the lamp is widened with it.
    shapes.push_back({"32:9", {1920, 540}});
    for (const WindowShape& c : shapes) {
        SCOPED_TRACE(c.what);
        fresh();
        begin(c.pixels);
        qb::Size win = qb::Stage::get().winSize();
        float backdrop = level12->background->contentSize().width;
        // The lamp is stretched by the ratio of window to background but not shrunk: a window 1.2
        // times as wide gives 1.2, a narrower one gives 1.
        EXPECT_NEAR(find("Image_deng").scaleX(), std::max(1.0f, win.width / backdrop), 1e-4);
        EXPECT_NEAR(centre("Image_deng").x, win.width / 2, 0.01);
        EXPECT_NEAR(boxOf("Image_leftMan").minX(), 10, 0.01);
        EXPECT_NEAR(boxOf("Image_rightMan").maxX(), win.width - 10, 0.01);
        EXPECT_NEAR(centre("Image_hero").x, win.width / 2, 0.01);
        EXPECT_NEAR(centre("Image_wutai").x, win.width / 2, 0.01);
        // Nothing of the level under the HUD's buttons, and the singer clear of both crowds.
        for (const char* part : {"Image_leftMan", "Image_rightMan", "Image_hero", "Image_wutai"}) {
            for (const char* button : {"Button_pause", "Button_prompt"}) {
                EXPECT_FALSE(kit::meets(boxOf(part), find(button).worldBox()))
                    << part << " under " << button;
            }
        }
        for (const char* crowd : {"Image_leftMan", "Image_rightMan"}) {
            EXPECT_FALSE(kit::meets(boxOf(crowd), boxOf("Image_hero"))) << crowd;
        }
    }
}

}  // namespace
}  // namespace game::test
