#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"
#include "game/kit/RestDrag.h"

namespace game {

// The zombie couple. Two zombies shuffle towards each other along the street and the figure
// stands in their way; the walk buttons move it, three stones can be pushed about for nothing.
// A zombie that touches the visible figure loses the level at once. Walked up to the bin and
// the bin tapped, the figure hides in it for good; when the zombies meet they fall in love, a
// heart rises, and the level is won.
class Level10 : public LevelShell {
public:
    static qb::RefPtr<Level10> create() { return make<Level10>(); }

    static constexpr float kWalkDelay = 0.8f;
    static constexpr float kWalkSeconds = 10.0f;
    // The zombies stop this far either side of the centre line.
    static constexpr float kMeetOffset = 40.0f;
    // Per tick of the fixed 60-a-second step, while a walk button is held.
    static constexpr float kFigureStep = 2.5f;
    static constexpr float kFrameInterval = 0.1f;
    static constexpr float kHeartSeconds = 1.5f;
    static constexpr float kLoveHold = 0.8f;
    // callbackTo's data: the walk has ended; the heart has risen and the pause after it is over.
    static constexpr int kWalkEnded = 1;
    static constexpr int kLoveShown = 2;

    void pauseManWoman();
    void resumeManWoman();

private:
    friend class LevelShell;
    Level10() : LevelShell(10) {}

    // What a touch holds: nothing, a stone (1 to 3), or a walk button.
    enum DragTarget { kNothing = 0, kWalkRight = 4, kWalkLeft = 5 };

    bool buildLevel() override;
    bool touchDown(const qb::Touch& touch) override;
    void touchMove(const qb::Touch& touch) override;
    void touchUp(const qb::Touch& touch) override;
    void onHintOpened() override;
    void onHintClosed() override;
    void levelCallback(qb::Node* node, int code) override;

    void startWalks();
    void update(float dt) override;
    void renAction(float dt);
    // The finger's hold ends: a stone rests where it lies and the figure stops.
    void letGo();
    bool figureCaught() const;

    qb::ImageView* heart = nullptr;
    qb::ImageView* man = nullptr;
    qb::ImageView* woman = nullptr;
    qb::ImageView* leftButton = nullptr;
    qb::ImageView* rightButton = nullptr;
    qb::ImageView* ren = nullptr;
    qb::ImageView* yincang = nullptr;
    // The stones, each with its rest point.
    kit::RestDrag stones[3];

    int manFrame = 0;
    int womanFrame = 0;
    int dragTarget = kNothing;
};

}  // namespace game
