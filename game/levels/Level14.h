#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"

namespace game {

// The mountain and the two swords. The sword in the stone on the summit is a fake: pulled out,
// or swept with the glove, further than 100 it loses at once. The real one sits on a loose slab
// at the lower right: raised by the handle on its upper right to within 10 of the window's
// middle, its sword is taken with a tap and the level is won. The stone rolls down the slope,
// the glove held on the ant wears it away and a touch on the climber sends the glove behind the
// mountain; none of them decides anything.
class Level14 : public LevelShell {
public:
    static qb::RefPtr<Level14> create() { return make<Level14>(); }

    // What touches act on. A touch down that hits something sets it; one that hits nothing leaves
    // it, so the next drag works the last thing touched.
    enum DragTarget {
        kNothing = 0,
        kStone = 1,
        kFakeSword = 2,
        kGlove = 3,
        kRealSword = 4,
        kPerson = 5,
        kRock = 6,
    };

    // Further than this from where the finger went down pulls the fake sword out.
    static constexpr float kPullLimit = 100.0f;
    static constexpr float kSpringBackSeconds = 0.3f;
    static constexpr float kFadeEvery = 0.02f;
    // The glove's drawing order while the climber is held (behind the mountain) and after.
    static constexpr int kGloveBehindZ = 2;
    static constexpr int kGloveFrontZ = 5;
    // The slab gives up its sword from this far below the window's middle...
    static constexpr float kTakeBelowMiddle = 10.0f;
    // ...and stops short of this far above it.
    static constexpr float kRaiseAboveMiddle = 20.0f;

    int dragged() const { return dragTarget; }
    bool isFading() const { return isScheduled("mayi"); }
    qb::Vec2 stoneRest() const { return stoneHome; }
    qb::Vec2 gloveRest() const { return gloveHome; }
    qb::Vec2 rockRest() const { return rockHome; }
    qb::Vec2 fakeSwordRest() const { return fakeSwordHome; }
    float stoneTop() const { return stoneStartY; }

    // In window coordinates, as the touches are.
    qb::Rect realSwordBox() const;
    qb::Rect personBox() const;
    qb::Rect rockHandle() const;
    // Where a touch down at `point` would take hold; the real sword only once the slab is high.
    DragTarget targetAt(qb::Vec2 point) const;

private:
    friend class LevelShell;
    Level14() : LevelShell(14) {}

    bool buildLevel() override;
    void place();
    void laySlope();
    bool touchDown(const qb::Touch& touch) override;
    void touchMove(const qb::Touch& touch) override;
    void touchUp(const qb::Touch& touch) override;
    void onHintOpened() override;

    void rollStone(float dx);
    void pullFakeSword(qb::Vec2 offset);
    void moveGlove(qb::Vec2 offset);
    void raiseRock(float dy);
    // What lifting the finger does to the target.
    void letGo();
    void mayi(float dt);

    qb::ImageView* mountain = nullptr;
    // The mountain's left face, drawn on its own so that it can lie under the stone's path.
    qb::ImageView* slope = nullptr;
    qb::ImageView* person = nullptr;
    qb::ImageView* rock = nullptr;
    qb::ImageView* realSword = nullptr;
    qb::ImageView* stone = nullptr;
    qb::ImageView* ant = nullptr;
    qb::ImageView* fakeSword = nullptr;
    qb::ImageView* glove = nullptr;

    int dragTarget = kNothing;
    qb::Vec2 touchStart;
    qb::Vec2 gloveHome;
    qb::Vec2 stoneHome;
    qb::Vec2 fakeSwordHome;
    qb::Vec2 rockHome;
    float stoneStartX = 0;
    float stoneStartY = 0;
    float rockStartY = 0;
    // The finger whose touch the level holds; -1 when none. Other fingers are refused meanwhile:
    // each touch down moves the start every drag is measured from, so a second finger would make
    // the held thing jump, and could pull the fake sword out.
    int holdFinger = -1;
};

}  // namespace game
