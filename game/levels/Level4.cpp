#include "game/levels/Level4.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "game/kit/Boxes.h"
#include "game/kit/Fling.h"
#include "game/kit/Frames.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
constexpr float kSnowDelay = 0.4f;
constexpr float kSnowInterval = 0.1f;
constexpr int kLastSnowFrame = 4;
constexpr float kSpinSeconds = 0.3f;
constexpr float kDropSeconds = 0.3f;

// Per frame, while the sign stands: the hero slips off the crumbling ledge.
constexpr float kFallSlide = 0.1f;
constexpr float kFallGravity = 0.2f;
constexpr float kFallTurn = 0.2f;
// Per frame, once the sign is gone.
constexpr float kSlideGain = 0.12f;
constexpr float kLedgeSpin = 0.5f;
constexpr float kLedgeGravity = 0.19f;
constexpr float kTakeOffSpin = 7.0f;
constexpr float kTakeOffLift = 2.0f;
constexpr float kRiseLift = 0.2f;
constexpr float kGlideGravity = 0.1f;
constexpr float kGlideDrag = 0.6f;
}  // namespace

int Level4::zoneOf(float x) const {
    float r = rightSnowView->positionX();
    if (x >= r - kTakeOffAt) {
        return 0;
    }
    if (x >= r - kRiseAt) {
        return 1;
    }
    if (x >= r - kGlideAt) {
        return 2;
    }
    return 3;
}

bool Level4::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    hero = find.as<qb::ImageView>("Image_hero");
    rightSnowView = find.as<qb::ImageView>("Image_rightSnow");
    leftSnow = find.as<qb::ImageView>("Image_leftSnow");
    sign = find.as<qb::ImageView>("Image_xiaoxin");
    startButton = find("Button_start");
    if (!find.complete()) {
        return false;
    }
    qb::Size win = qb::Stage::get().winSize();
    qb::Size s = startButton->contentSize();
    startButton->setPosition(win.width - s.width, s.height);
    wireButton(*startButton, kStartTag);
    s = hero->contentSize();
    hero->setPosition(win.width - 0.9f * s.width, win.height - 0.5f * s.height);
    s = rightSnowView->contentSize();
    rightSnowView->setPosition(win.width - 0.5f * s.width, win.height - 0.5f * s.height);
    s = leftSnow->contentSize();
    leftSnow->setPosition(0.5f * s.width, 0.5f * s.height);
    // The sign stays where the layout stands it: on the ledge, which carries it as its child.
    return true;
}

bool Level4::touchDown(const qb::Touch& touch) {
    touchStart = touch.location;
    touchOnSign = !started && kit::inside(kit::boxOf(*sign), touchStart);
    return true;
}

void Level4::touchMove(const qb::Touch& touch) {
    float dx = touch.location.x - touchStart.x;
    float dy = touch.location.y - touchStart.y;
    if (std::sqrt(dx * dx + dy * dy) <= kFlickDistance || signGone || !touchOnSign) {
        return;
    }
    signGone = true;
    sign->runAction(qb::RepeatForever::create(qb::RotateBy::create(kSpinSeconds, 180)));
    qb::Vec2 offset = kit::flingOffset({dx, dy}, kFlightReach);
    float seconds = std::sqrt(offset.x * offset.x + offset.y * offset.y) / kFlightSpeed;
    sign->runAction(
        qb::Sequence::create(qb::MoveBy::create(seconds, offset), callBack(kSignFlown)));
}

void Level4::levelButton(qb::Widget*, int tag) {
    if (tag != kStartTag || panelOpen || started) {
        return;
    }
    startButton->setVisible(false);
    started = true;
    scheduleUpdate();
    schedule(
        "rightSnow", kSnowInterval, [this](float dt) { rightSnow(dt); }, qb::kForever, kSnowDelay);
}

void Level4::levelCallback(qb::Node*, int code) {
    if (code == kSignFlown) {
        sign->setVisible(false);
    }
}

void Level4::rightSnow(float) {
    if (!started || signGone) {
        return;
    }
    ++snowFrame;
    if (snowFrame > kLastSnowFrame) {
        unschedule("rightSnow");
        snowFrame = kLastSnowFrame;
        sign->runAction(qb::EaseSineIn::create(qb::MoveBy::create(kDropSeconds, {0, -kSignDrop})));
    }
    kit::showFrame(*rightSnowView, "right_snow%d.png", snowFrame);
}

void Level4::update(float) {
    if (!started) {
        return;
    }
    float x = hero->positionX();
    float y = hero->positionY();
    if (!signGone) {
        slideSpeed = x < rightSnowView->positionX() - kFallEdge ? 0 : slideSpeed + kFallSlide;
        x -= slideSpeed;
        fallSpeed += kFallGravity;
        y -= fallSpeed;
        heroRotation += kFallTurn;
    } else {
        slideSpeed += kSlideGain;
        switch (zoneOf(x)) {
            case 0:
                spinAngle += kLedgeSpin;
                fallSpeed += kLedgeGravity;
                break;
            case 1:
                spinAngle += kTakeOffSpin;
                fallSpeed = std::max(fallSpeed - kTakeOffLift, 0.0f);
                break;
            case 2:
                fallSpeed -= kRiseLift;
                break;
            default:
                qb::Stage::get().input().setAccelerometerEnabled(true);
                addAccelHandler();
                fallSpeed += kGlideGravity;
                slideSpeed = std::max(slideSpeed - kGlideDrag, 0.0f);
                break;
        }
        // Landed: tested where the hero was drawn last, before this frame's move.
        qb::Size ledge = leftSnow->contentSize();
        if (x <= leftSnow->positionX() + ledge.width * 0.5f && y > 2 * ledge.height / 3) {
            callbackToSucOrFail(this, kSuccess);  // stops every timer, then hands off
            return;
        }
        y -= fallSpeed;
        spinAngle = std::min(spinAngle, kMaxSpin);
        x -= slideSpeed;
        heroRotation = spinAngle;
    }
    hero->setPosition(x, y);
    hero->setRotation(heroRotation);
    if (y < 0) {
        callbackToSucOrFail(this, kFailure);
    }
}

// The glide registers one more handler every frame it lasts, so that after n frames a reading
// counts n times. One listener that counts does the same without a growing pile of them.
void Level4::addAccelHandler() {
    if (!accelListener) {
        auto listener = qb::AccelListener::create();
        listener->onReading = [this](const qb::Acceleration& a) { accelerated(a); };
        accelListener = addListener(listener);
    }
    ++accelHandlers;
}

void Level4::accelerated(const qb::Acceleration& reading) {
    // One subtraction per handler, as the pile of them would do, so rounding matches too.
    for (int i = 0; i < accelHandlers; ++i) {
        slideSpeed -= static_cast<float>(reading.x);
    }
}

void Level4::onExit() {
    // Nothing else in the game reads the sensor; the glide turns it on again when it resumes.
    qb::Stage::get().input().setAccelerometerEnabled(false);
    LevelShell::onExit();
}

}  // namespace game
