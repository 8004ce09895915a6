#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"
#include "game/kit/Frames.h"
#include "game/kit/RestDrag.h"

namespace game {

// The bus: the start button sets it on a 15 s drive to the right, and arriving wins. A tree
// stands in the road and a bomb at its far end goes off 12 s after the first start; touching the
// tree, or the blast while it shows, crashes the bus. The tree lifts out of the way once the bus
// runs, and the pause button that hides under the start button lets the bus wait out the blast.
class Level11 : public LevelShell {
public:
    static qb::RefPtr<Level11> create() { return make<Level11>(); }
    ~Level11() override;

    static constexpr float kJourneySeconds = 15.0f;
    static constexpr float kBombDelay = 12.0f;
    static constexpr float kBlastSeconds = 1.2f;
    static constexpr float kCarFrameInterval = 0.1f;
    static constexpr float kFailDelay = 1.0f;
    static constexpr float kFireScale = 0.95f;
    static constexpr float kFireSeconds = 0.5f;
    // callbackTo's codes: the journey has ended, the blast has faded.
    static constexpr int kArrived = 1;
    static constexpr int kBlastFaded = 2;

    // What a finger drags: nothing, the start button, the tree.
    enum DragTarget { kNothing = 0, kStartButton = 1, kTree = 2 };

    bool hasStarted() const { return started; }
    bool isPaused() const { return paused; }
    bool hasCrashed() const { return crashed; }
    int dragging() const { return dragTarget; }
    int engineSoundHandle() const { return engineSound; }

    // The boxes the rules test, in window coordinates.
    qb::Rect startBox() const;
    qb::Rect pauseBox() const;
    qb::Rect treeBox() const;
    qb::Rect busBand() const;
    qb::Rect blastBox() const;

private:
    friend class LevelShell;
    Level11() : LevelShell(11) {}

    bool buildLevel() override;
    bool touchDown(const qb::Touch& touch) override;
    void touchMove(const qb::Touch& touch) override;
    void touchUp(const qb::Touch& touch) override;
    void levelCallback(qb::Node* node, int code) override;

    void startJourney();
    void pauseBus();
    void resumeBus();
    void playEngine();
    // Ends the drag under way: the dragged picture rests where it was let go.
    void letGo();

    void update(float dt) override;
    void crash();
    void carUpdate(float dt);
    void bomb(float dt);

    qb::ImageView* car = nullptr;
    qb::ImageView* btnStart = nullptr;
    qb::ImageView* btnPause = nullptr;
    qb::ImageView* tree = nullptr;
    qb::ImageView* bombView = nullptr;
    qb::ImageView* huohua = nullptr;
    qb::ImageView* fire = nullptr;
    kit::FrameList driveFrames;
    kit::FrameList crashFrames;

    int dragTarget = kNothing;
    // The finger that holds the drag: another finger's taps work the buttons, not the drag.
    int dragFinger = -1;
    bool started = false;
    bool paused = false;
    bool crashed = false;
    int busFrame = 0;
    // Where the start button and the tree rest between drags, and where the finger went down.
    kit::RestDrag startRest;
    kit::RestDrag treeRest;
    qb::Vec2 touchStart;
    int engineSound = 0;
};

}  // namespace game
