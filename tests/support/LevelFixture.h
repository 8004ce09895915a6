#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/audio/AudioEvent.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Node.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Widget.h"
#include "game/common/LevelFactory.h"
#include "game/frame/LevelShell.h"
#include "game/frame/SucFaiPauLayer.h"
#include "tests/support/FrameFixture.h"

namespace game::test {

// The three window shapes every level is made to work at: a table for tests that go over them.
struct WindowShape {
    const char* what;
    qb::Size pixels;
};
inline constexpr WindowShape kWindowShapes[] = {
    {"4:3", {1024, 768}}, {"16:9", {960, 540}}, {"21:9", {1260, 540}}};

// One level on the headless host with the real built assets, driven as a player would:
//
//   class Level5Test : public LevelFixture {};
//   TEST_F(Level5Test, ...) {
//       auto* level = start<Level5>();            // 960 x 540 unless a frame size is given
//       drag("Image_huasa", centre("Image_sun"));  // press on it, move there, keep holding
//       EXPECT_TRUE(until(3.3, [&] { return outcome() == 1; }));
//   }
//
// Look-ups never return null: a name that is missing fails the test and yields a blank stand-in,
// so a test that goes on with it fails instead of crashing.
class LevelFixture : public FrameFixture {
protected:
    // Level L (its factory) on a fresh stage of `framePixels`, on the stage after one tick.
    template <class L>
    L* start(qb::Size framePixels = {960, 540}) {
        return start<L>(optionsFor(framePixels));
    }
    // The same on a stage of one's own (another renderer).
    template <class L>
    L* start(qb::HeadlessOptions options) {
        startStage(std::move(options));
        auto level = L::create();
        EXPECT_NE(level, nullptr) << "the level could not be built";
        level_ = level.get();
        if (level) {
            hs().run(std::move(level));
        }
        return static_cast<L*>(level_);
    }
    // Level n through the registry.
    LevelShell* start(int n, qb::Size framePixels = {960, 540});

    LevelShell* level() { return level_; }

    // The node of that name in the level (or, after a hand-off, on the running scene).
    qb::Node& find(std::string_view name);
    template <class T = qb::Widget>
    T& widget(std::string_view name) {
        auto* w = dynamic_cast<T*>(&find(name));
        if (!w) {
            ADD_FAILURE() << name << " is not of the class asked for";
            return standIn<T>();
        }
        return *w;
    }
    // The picture an image view shows.
    std::string frameOf(std::string_view name) { return widget<qb::ImageView>(name).pictureName(); }

    // The middle of a node's drawn box, in window coordinates.
    qb::Vec2 centre(std::string_view name);
    // The box the levels test a node against (its unscaled size centred on its position).
    qb::Rect boxOf(std::string_view name);
    // Where `item`'s centre goes for its box to lie `gap` beyond one side of `target` (side
    // (1, 0) is the right), centred along that side; a negative gap overlaps.
    qb::Vec2 against(const qb::Rect& target, std::string_view item, qb::Vec2 side, float gap);
    // Equal to a hundredth of a unit.
    static bool near(qb::Vec2 a, qb::Vec2 b);

    // Fingers: each ticks once, so the level has seen the event when it returns.
    void press(qb::Vec2 at, int id = 0) {
        last_ = at;
        hs().press(at, id);
    }
    void press(std::string_view name, int id = 0) { press(centre(name), id); }
    void moveTo(qb::Vec2 to, int id = 0) {
        last_ = to;
        hs().drag(to, id);
    }
    void release(qb::Vec2 at, int id = 0) { hs().release(at, id); }
    void release(int id = 0) { hs().release(last_, id); }
    // A tap, and the tick after it, so that a scene change it asked for lands.
    void tap(qb::Vec2 at) {
        hs().tap(at);
        hs().ticks(1);
    }
    void tap(std::string_view name) { tap(centre(name)); }
    // Presses at `from` and moves to `to` in `steps` even moves, the finger kept down.
    void drag(qb::Vec2 from, qb::Vec2 to, int steps = 4, int id = 0);
    void drag(std::string_view name, qb::Vec2 to, int steps = 4, int id = 0) {
        drag(centre(name), to, steps, id);
    }
    // A drag and its release at the end.
    void swipe(qb::Vec2 from, qb::Vec2 by, int steps = 4);

    // Runs the game for `s` seconds of its clock.
    void seconds(double s) { hs().seconds(s); }
    // Ticks until `done` holds or `s` seconds have passed; whether it holds.
    bool until(double s, const std::function<bool()>& done);

    // 0 while the level is playing; 1 success, 2 failure, 3 pause once the overlay is up.
    int outcome();
    // How often the effect was started / the music was started.
    int effectsPlayed(const std::string& path) {
        return hs().audio().count(qb::AudioEvent::Kind::EffectPlay, path);
    }
    std::string music() { return hs().audio().currentMusic(); }

    // Opens the hint box and waits until it stands; closes it and waits until the level runs.
    void openHint();
    void closeHint();

private:
    static qb::HeadlessOptions optionsFor(qb::Size framePixels);
    void startStage(qb::HeadlessOptions options);
    template <class T>
    T& standIn() {
        static qb::RefPtr<T> blank = T::create();
        return *blank;
    }

    LevelShell* level_ = nullptr;
    qb::Vec2 last_;
};

}  // namespace game::test
