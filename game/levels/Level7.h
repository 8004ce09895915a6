#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"

namespace game {

// The bounce: one touch above the blue ball sends it towards the touch; it bounces off the
// board's sides and ceiling and is lost when it drops into the pit along the bottom. It wins when
// it meets the pink ball hanging at the top. A glass shield hangs over the pink ball: the first
// touch turns the blue ball sideways and breaks it, and from then on the pink ball can be dragged
// into the path and the trapdoor under the start swings open when the blue ball comes down on it.
// The trapdoor slides sideways under a finger at any time. Everything is in the board's space.
class Level7 : public LevelShell {
public:
    static qb::RefPtr<Level7> create() { return make<Level7>(); }

    // Vertical travel per tick of the fixed 60-a-second step.
    static constexpr float kStep = 4.0f;
    static constexpr float kSuccessDelay = 1.2f;
    static constexpr float kSwingSeconds = 0.5f;
    static constexpr float kSwingDegrees = 90.0f;
    enum DragMode { kNoDrag = 0, kDragGoal = 1, kDragTrapdoor = 2 };

    bool isLaunched() const { return launched; }
    bool isTrapdoorOpened() const { return trapdoorOpened; }
    int directionX() const { return dirX; }
    int directionY() const { return dirY; }
    int drag() const { return dragMode; }
    // The horizontal travel per tick, from the launch point.
    float horizontalStep() const;
    // Covers both halves, from the left one's hinge end; their rotation does not change it.
    qb::Rect trapdoorBox() const;

private:
    friend class LevelShell;
    Level7() : LevelShell(7) {}

    bool buildLevel() override;
    bool touchDown(const qb::Touch& touch) override;
    void touchMove(const qb::Touch& touch) override;
    void touchUp(const qb::Touch& touch) override;
    // The paused level never hears the finger lifted while the hint box is open.
    void onHintOpened() override { dragMode = kNoDrag; }

    void update(float dt) override;
    void launch(qb::Vec2 p);
    void openTrapdoor();
    void reachGoal();

    qb::ImageView* kuang = nullptr;
    qb::ImageView* shield = nullptr;
    qb::ImageView* goal = nullptr;
    qb::ImageView* leftPlank = nullptr;
    qb::ImageView* rightPlank = nullptr;
    qb::ImageView* mover = nullptr;

    bool launched = false;
    bool trapdoorOpened = false;
    int dirX = 0;
    int dirY = 1;
    qb::Vec2 launchPoint;
    qb::Vec2 moverStart;
    qb::Vec2 goalStart;
    qb::Vec2 leftPlankStart;
    qb::Vec2 rightPlankStart;
    int dragMode = kNoDrag;
    qb::Vec2 goalGrabPoint;
    qb::Vec2 trapdoorGrabPoint;
};

}  // namespace game
