#pragma once

#include <array>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"
#include "game/kit/Frames.h"
#include "game/kit/RestDrag.h"

namespace game {

// The gardener whose straw hat is on fire. The pail and the two stones can be dragged about:
// the pail vanishes in the flames, the stones only make them smaller while they lie on them.
// He stands on his own hose; pulling it down from under his boot sets the spray gun going on
// his hat, the fire goes out, and the level is won. There is no way to lose.
class Level8 : public LevelShell {
public:
    static qb::RefPtr<Level8> create() { return make<Level8>(); }

    // What the finger took at touch down.
    enum DragTarget { kNothing = 0, kItem = 1, kBigStone = 2, kSmallStone = 3, kFigure = 4 };

    static constexpr float kTickSeconds = 0.1f;
    static constexpr float kScaleSeconds = 0.5f;
    static constexpr float kSuccessDelay = 1.2f;
    // The hose comes free once the finger is further than this below where it went down.
    static constexpr float kPullDistance = 50.0f;
    // The figure's zone: a strip this high along the bottom of his picture, from this far right
    // of his centre to as far inside his right edge.
    static constexpr float kZoneHeight = 70.0f;
    static constexpr float kZoneInset = 20.0f;
    // Half the width of the contact strips round the centre lines of the objects and the fire.
    static constexpr float kStripHalfWidth = 10.0f;
    static constexpr int kFrames = 4;

    bool isSolved() const { return solved; }
    int dragged() const { return dragTarget; }
    float targetFireScale() const { return fireScale; }
    // In window coordinates, as the touches are.
    qb::Rect figureZone() const;
    qb::Rect fireStrip() const;
    // The strip a dragged object touches the fire with.
    static qb::Rect contactStrip(const qb::Node& node);

private:
    friend class LevelShell;
    Level8() : LevelShell(8) {}

    bool buildLevel() override;
    bool loadFrames();
    void place();
    bool touchDown(const qb::Touch& touch) override;
    void touchMove(const qb::Touch& touch) override;
    void touchUp(const qb::Touch& touch) override;
    void onHintOpened() override;
    // Ends a drag as a lifted finger does: the object stays where it is.
    void letGo();
    // The hose is off his boot: the music stops, he laughs and the spray starts.
    void pullHoseFree();

    void scheduleOne(float dt);
    void update(float dt) override;
    // What one stone does to the fire this frame.
    struct StoneRule {
        float onFire[2][2];   // (from, to) while the stone touches the fire
        float offFire[2][2];  // (from, to) while it does not
    };
    void weighFire(const qb::Node& stone, const StoneRule& rule);
    void scaleFire(float scale);

    qb::ImageView* closeScene = nullptr;
    qb::ImageView* figure = nullptr;
    qb::ImageView* fire = nullptr;
    qb::ImageView* item = nullptr;
    qb::ImageView* bigStone = nullptr;
    qb::ImageView* smallStone = nullptr;

    kit::FrameList breathFrames;
    kit::FrameList fireFrames;
    kit::FrameList outFrames;
    kit::FrameList soakedFrame;

    qb::Vec2 touchStart;
    int dragTarget = kNothing;
    // The rest points of the item, the big and the small stone (drag targets 1 to 3).
    std::array<kit::RestDrag, 3> drags;
    bool solved = false;
    int breathFrame = 0;
    int fireFrame = 0;
    int outTicks = 0;
    float fireScale = 1.0f;
};

}  // namespace game
