#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"

namespace game {

// The warning sign, the slide and the tilt. The hero waits on the ledge at the top right behind
// a warning sign. Started with the sign in place, the ledge crumbles and he falls. With the sign
// flicked away first he slides down, takes off, rises and glides to the left; from then on
// tilting the device carries him, and he wins on reaching the top of the left ledge before he
// sinks below the screen. The run's speeds change once a frame, not once a second.
class Level4 : public LevelShell {
public:
    static qb::RefPtr<Level4> create() { return make<Level4>(); }

    static constexpr int kStartTag = 5;
    // callbackTo's data when the flicked sign has flown its way.
    static constexpr int kSignFlown = 1;
    static constexpr float kFlickDistance = 100.0f;  // a swipe must go further than this
    static constexpr float kFlightReach = 250.0f;
    static constexpr float kFlightSpeed = 500.0f;  // px per second
    static constexpr float kSignDrop = 200.0f;
    // Where the slide's zones begin, as distances left of the ledge's x.
    static constexpr float kTakeOffAt = 35.0f;
    static constexpr float kRiseAt = 180.0f;
    static constexpr float kGlideAt = 290.0f;
    // Without the sign's flick the hero stops sliding this far left of the ledge's x.
    static constexpr float kFallEdge = 30.0f;
    static constexpr float kMaxSpin = 70.0f;

    // The zone of the slide (0 on the ledge, 1 take-off, 2 rise, 3 glide) that x lies in.
    int zoneOf(float x) const;

    bool isStarted() const { return started; }
    bool isSignGone() const { return signGone; }
    int shownSnowFrame() const { return snowFrame; }
    float currentSlideSpeed() const { return slideSpeed; }
    // How many times one reading changes slideSpeed: one for every frame spent gliding.
    int accelHandlerCount() const { return accelHandlers; }

    void levelCallback(qb::Node* node, int code) override;

private:
    friend class LevelShell;
    Level4() : LevelShell(4) {}

    bool buildLevel() override;
    bool touchDown(const qb::Touch& touch) override;
    void touchMove(const qb::Touch& touch) override;
    void levelButton(qb::Widget* sender, int tag) override;
    void onExit() override;

    void update(float dt) override;
    void rightSnow(float dt);
    // One more reading's worth of steering for every frame spent gliding.
    void addAccelHandler();
    void accelerated(const qb::Acceleration& reading);

    qb::ImageView* hero = nullptr;
    qb::ImageView* rightSnowView = nullptr;
    qb::ImageView* leftSnow = nullptr;
    qb::ImageView* sign = nullptr;
    qb::Widget* startButton = nullptr;
    qb::Listener* accelListener = nullptr;
    int accelHandlers = 0;

    qb::Vec2 touchStart;
    bool touchOnSign = false;
    bool signGone = false;
    bool started = false;
    int snowFrame = 0;
    float slideSpeed = 0;
    float fallSpeed = 0;
    float heroRotation = 0;
    float spinAngle = 0;
};

}  // namespace game
