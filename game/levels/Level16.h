#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"
#include "game/kit/RestDrag.h"

namespace game {

// The river, the stone and the rope. A man in the river calls for help; a man on the far bank
// is eager to jump in after him, and a stone with a rope wound round it lies by the tree. The
// man on the bank, touched, jumps in: the drowning man drags him under and the level is lost.
// The stone dragged onto the man in the river throws the rope over the tree's bough, the stone
// hanging in the water at its end: he climbs it for 80 ticks, comes ashore and the level is won.
class Level16 : public LevelShell {
public:
    static qb::RefPtr<Level16> create() { return make<Level16>(); }

    // One tick of both timers, the man on the bank's and the climb's.
    static constexpr float kTick = 0.15f;
    static constexpr float kSpringSeconds = 0.2f;
    static constexpr float kHangSeconds = 0.1f;
    static constexpr int kRopeRiseTick = 40;
    static constexpr float kRopeRise = 30.0f;
    static constexpr int kAshoreTick = 80;
    static constexpr float kAshoreSeconds = 0.8f;
    // The falling pair: each tick they drift this far left and fall this much further than the
    // tick before.
    static constexpr float kDrift = 2.0f;
    static constexpr float kFallGrowth = 3.1f;

    // callbackTo's data: the man has been ashore long enough.
    static constexpr int kSafeAshore = 2;

    int ticksClimbed() const { return climbTicks; }
    bool isStoneDraggable() const { return stoneDraggable; }
    bool isDragging() const { return dragTarget == kStone; }
    qb::Vec2 stoneHome() const { return stoneDrag.rest(); }

private:
    friend class LevelShell;
    Level16() : LevelShell(16) {}

    enum Target { kNothing = 0, kStone = 1 };

    bool buildLevel() override;
    void placeScene();
    bool touchDown(const qb::Touch& touch) override;
    void touchMove(const qb::Touch& touch) override;
    void touchUp(const qb::Touch& touch) override;
    void levelCallback(qb::Node* node, int code) override;
    void onHintOpened() override;

    // The stone springs home unless it hangs on the rope; the drag is over either way.
    void letGo();
    // The man on the bank jumps in after the man in the river.
    void jumpIn();
    // The stone has reached the man in the river: the rope goes over the bough.
    void throwRope();
    void rightRen(float dt);
    void leftMan(float dt);

    qb::ImageView* water = nullptr;
    qb::ImageView* waterUp = nullptr;
    qb::ImageView* swimmer = nullptr;
    qb::ImageView* leftBank = nullptr;
    qb::ImageView* rightBank = nullptr;
    qb::ImageView* tree = nullptr;
    qb::ImageView* caller = nullptr;
    qb::ImageView* stone = nullptr;
    qb::ImageView* rescuer = nullptr;
    qb::ImageView* pulled = nullptr;
    qb::ImageView* rope = nullptr;
    qb::ImageView* ashore = nullptr;
    // The stone's home is its rest.
    kit::RestDrag stoneDrag;

    int dragTarget = kNothing;
    // The finger that drags the stone; -1 when none. Other fingers are refused meanwhile, so
    // that none can snatch the stone or end its drag.
    int dragFinger = -1;
    bool stoneDraggable = true;
    int callerFrame = 0;
    int swimmerFrame = 0;
    int rescuerFrame = 0;
    float fallStep = 0;
    int ropeFrame = 0;
    int climbTicks = 0;
};

}  // namespace game
