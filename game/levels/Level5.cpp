/*
 * Runs a race between one repeating timer and one dragged object. The timer steps witherFrame up,
 * or down while watering is set, and going past the last stage loses. A touch picks the drag
 * target, and each move tests that target's box against points and areas taken from where the
 * pictures stand; the result sets watering, arms or cancels the delayed success, or fails at once.
 * Lifting the finger ends the drag through letGo, which also serves a finger found gone when the
 * hint box closes.
 */
#include "game/levels/Level5.h"

#include "engine/actions/Easing.h"
#include "engine/scene/Stage.h"
#include "game/common/UiSounds.h"
#include "game/kit/Boxes.h"
#include "game/kit/Frames.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
constexpr const char* kWitherPattern = "kusi%d.png";
// One past the last picture, so 5. It marks a dead flower, which neither watering nor a restart of
// the timer may bring back.
constexpr int kDead = Level5::kLastStage + 1;
// The sun's area starts this far above its middle.
constexpr float kSunLift = 10.0f;
}  // namespace

bool Level5::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    flower = find.as<qb::ImageView>("Image_hua1");
    withering = find.as<qb::ImageView>("Image_hua2");
    pot = find.as<qb::ImageView>("Image_huapen2");
    can = find.as<qb::ImageView>("Image_huasa");
    water = find.as<qb::ImageView>("Image_shui");
    tool = find.as<qb::ImageView>("Image_changzi");
    sun = find.as<qb::ImageView>("Image_sun");
    if (!find.complete()) {
        return false;
    }
    // Every stage must be there before the first one is due.
    if (kit::frameList(className(), kWitherPattern, kLastStage).empty()) {
        return false;
    }

    qb::Size win = qb::Stage::get().winSize();
    qb::Size s = flower->contentSize();
    flower->setPosition(0.5f * s.width, 0.5f * s.height);
    s = pot->contentSize();
    pot->setPosition(2.5f * s.width, 0.5f * s.height);
    qb::Size canSize = can->contentSize();
    can->setPosition(win.width - 0.5f * canSize.width - 10, 0.5f * canSize.height + 10);
    s = tool->contentSize();
    tool->setPosition(win.width - canSize.width - 0.5f * s.width - 20, 0.5f * s.height + 10);
    s = sun->contentSize();
    sun->setPosition(win.width - 0.5f * s.width + 20, win.height - 0.5f * s.height);
    canDrag = kit::RestDrag(*can);
    toolDrag = kit::RestDrag(*tool);
    water->setVisible(false);
    fingers.watch(*this);

    startWithering();
    return true;
}

qb::Vec2 Level5::potTopPoint() const {
    qb::Rect box = kit::boxOf(*pot);
    return {box.midX(), box.maxY()};
}

// The area begins at the pot's top middle, not at its left edge, so it reaches half a width past
// the right edge. A pot 100 by 80 centred at (250, 40) gives x 250 to 350 and y 80 to 120.
qb::Rect Level5::potArea() const {
    qb::Size s = pot->contentSize();
    return {potTopPoint(), qb::Size(s.width, 0.5f * s.height)};
}

qb::Vec2 Level5::flowerPoint() const {
    return kit::centreOf(kit::boxOf(*flower));
}

qb::Rect Level5::flowerArea() const {
    qb::Size s = flower->contentSize();
    return {flowerPoint(), qb::Size(s.width, 0.5f * s.height)};
}

qb::Rect Level5::sunArea() const {
    qb::Vec2 corner = kit::centreOf(kit::boxOf(*sun));
    corner.y += kSunLift;
    return {corner, sun->contentSize()};
}

void Level5::startWithering() {
    schedule(
        "flowerDieTime", kWitherEvery, [this](float dt) { flowerDieTime(dt); }, qb::kForever,
        kFirstWither);
    witherStopped = false;
}

void Level5::stopWithering() {
    unschedule("flowerDieTime");
    witherStopped = true;
}

void Level5::restartWithering() {
    // pourOver calls this on every move away from the targets; witherStopped keeps a timer that is
    // still running from being scheduled again.
    if (witherStopped && witherFrame != kDead) {
        startWithering();
    }
}

void Level5::flowerDieTime(float) {
    // Water works at the timer's own pace: from stage 3, two ticks show 2 and 1, and a third
    // reaches 0 and stops the timer.
    if (watering) {
        --witherFrame;
        if (witherFrame > 0) {
            kit::showFrame(*withering, kWitherPattern, witherFrame);
            return;
        }
        // Revived as far as water goes: the first stage, held until the can is taken away.
        witherFrame = 1;
        stopWithering();
        return;
    }
    ++witherFrame;
    if (witherFrame <= kLastStage) {
        kit::showFrame(*withering, kWitherPattern, witherFrame);
        return;
    }
    witherFrame = kDead;
    stopWithering();
    handOff(kFailure);
}

bool Level5::touchDown(const qb::Touch& touch) {
    // Even a touch that hits nothing claims dragFinger, so other fingers are refused until it is
    // lifted.
    if (dragFinger >= 0 && touch.id != dragFinger) {
        return false;
    }
    dragFinger = touch.id;
    dragTarget = kNothing;
    if (kit::inside(kit::boxOf(*tool), touch.location)) {
        dragTarget = kTool;
        toolDrag.grab(touch.location);
    } else if (kit::inside(kit::boxOf(*can), touch.location)) {
        dragTarget = kCan;
        canDrag.grab(touch.location);
    }
    if (dragTarget != kNothing) {
        UiSounds::effect(UiSounds::kButton);
    }
    return true;
}

void Level5::touchMove(const qb::Touch& touch) {
    if (dragTarget == kTool) {
        // The tool is tested against two single points, so its box may overlap the pot or flower
        // without losing until it covers one of them.
        qb::Rect before = kit::boxAt(*tool, toolDrag.follow(touch.location));
        if (kit::inside(before, potTopPoint()) || kit::inside(before, flowerPoint())) {
            handOff(kFailure);
        }
    } else if (dragTarget == kCan) {
        pourOver(kit::boxAt(*can, canDrag.follow(touch.location)));
    }
}

void Level5::pourOver(const qb::Rect& canBox) {
    bool overPot = kit::meets(canBox, potArea());
    if (overPot || kit::meets(canBox, flowerArea())) {
        // Only the pot's soil revives it; water on the leaves does nothing.
        water->setVisible(true);
        watering = overPot && witherFrame != kDead;
    } else if (kit::meets(canBox, sunArea())) {
        // A running timer is not stopped here, so an unwatered flower still dies at 10.3 s and the
        // pour must begin by about 7.1 s.
        water->setVisible(true);
        succeedIn(kSunSeconds);
        watering = false;
    } else {
        water->setVisible(false);
        restartWithering();
        cancelSuccess();
        watering = false;
    }
}

void Level5::touchUp(const qb::Touch&) {
    letGo();
}

void Level5::letGo() {
    watering = false;
    water->setVisible(false);
    if (dragTarget == kTool) {
        toolDrag.glideHome(kGlideSeconds, qb::easing::sineOut);
    } else {
        // A touch that grabbed nothing takes this branch as well.
        canDrag.glideHome(kGlideSeconds, qb::easing::sineOut);
        restartWithering();
        cancelSuccess();
    }
    dragTarget = kNothing;
    dragFinger = -1;
}

void Level5::onHintClosed() {
    // A finger lifted while the box was open never reached the paused level: without this the
    // tool would hang in the air where it was, and the can over the sun would still win.
    if (dragFinger >= 0 && !fingers.isDown(dragFinger)) {
        letGo();
    }
}

void Level5::beforeHandOff(int outcome) {
    if (outcome == kSuccess) {
        sun->setVisible(false);
    }
}

}  // namespace game
