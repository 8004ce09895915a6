#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"

namespace game {

// The throw: holding a finger charges the needle, lifting it throws the ball to the left. The
// stand starts at the left edge, where every ball flies past; a swipe on it to the right rolls
// it to the middle, and from then on every ball falls into its basket. The fifth one wins.
class Level3 : public LevelShell {
public:
    static qb::RefPtr<Level3> create() { return make<Level3>(); }

    static constexpr float kNeedleRise = 2.0f;    // per frame, while charging
    static constexpr float kNeedleFall = 4.5f;    // per frame, otherwise
    static constexpr float kNeedleMargin = 8.0f;  // from either end of the bar
    static constexpr float kGravity = 0.55f;      // per frame
    static constexpr float kShooterInterval = 0.08f;
    static constexpr float kSwipeDistance = 100.0f;
    static constexpr float kStandMoveSeconds = 1.0f;
    static constexpr int kBalls = 5;
    // callbackTo's data when the stand has arrived.
    static constexpr int kStandArrived = 1;

    // x of the stand in the middle: W * 0.5 - 30.
    float closeX() const;
    // The ball stops flying sideways at or left of this x once the stand is close.
    float stopX() const;
    bool standIsClose() const;

    bool isCharging() const { return charging; }
    bool isStandGrabbed() const { return standGrabbed; }
    bool isStandMoved() const { return standMoved; }
    int shotsLeftCount() const { return shotsLeft; }

    void levelCallback(qb::Node* node, int code) override;

private:
    friend class LevelShell;
    Level3() : LevelShell(3) {}

    bool buildLevel() override;
    bool touchDown(const qb::Touch& touch) override;
    void touchMove(const qb::Touch& touch) override;
    void touchUp(const qb::Touch& touch) override;
    void onHintOpened() override;
    // Ends a hold on the stand that has not set it rolling; a rolling stand lets go on arrival.
    void letGoOfStand();

    void update(float dt) override;
    void moveNeedle();
    void moveBall();
    // The ball has left the screen: back to the shooter, and counted when the stand is close.
    void ballOut();
    void renwuAction(float dt);
    void launch();

    qb::ImageView* hero = nullptr;
    qb::ImageView* ball = nullptr;
    qb::ImageView* jia = nullptr;
    qb::ImageView* kuang = nullptr;
    qb::ImageView* number = nullptr;
    qb::ImageView* bar = nullptr;
    qb::ImageView* zhen = nullptr;

    qb::Vec2 touchStart;
    bool charging = false;
    bool standGrabbed = false;
    bool standMoved = false;
    int shooterFrame = 0;
    int shooterState = 1;
    int netFrame = 0;
    float ballSpeedY = 0;
    qb::Vec2 ballStart;
    float power = 0;
    int shotsLeft = kBalls;
};

}  // namespace game
