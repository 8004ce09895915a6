#include "game/levels/Level13.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "game/common/Global.h"
#include "game/kit/Boxes.h"
#include "game/kit/Fling.h"
#include "game/kit/Frames.h"
#include "game/kit/RestDrag.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
constexpr const char* kBusFrames = "busdong%d.png";
constexpr int kBusFrameCount = 5;
constexpr float kBusInterval = 0.1f;
const std::string kEngineSound = "sounds/drive_car.mp3";

// Where the stone lies: this far in from the left edge and up from the bottom.
constexpr float kStoneInset = 20.0f;
constexpr float kStoneLift = 40.0f;
// Only the leftmost strip of a dropped object counts against the piece.
constexpr float kStripWidth = 10.0f;

// Per frame.
constexpr float kDrive = 1.5f;
constexpr float kTipDrift = 0.5f;
constexpr float kTipDrop = 1.5f;
constexpr float kTipTurn = 1.0f;
// The piece still carries the bus until its middle is this close to the far edge.
constexpr float kEdgeGrip = 10.0f;
// The bus is lost once its bottom is this far below the window.
constexpr float kOutBy = 10.0f;
constexpr float kFailDelay = 1.0f;
constexpr float kSuccessDelay = 1.2f;

// The piece giving way under the whole stone.
constexpr float kStoneSink = 200.0f;
constexpr float kPieceSink = 100.0f;
constexpr float kPieceTurn = 30.0f;

constexpr float kSpinSeconds = 0.3f;
constexpr float kSpinDegrees = 180.0f;
// The sign's spin and flight, so that a second throw replaces the first.
constexpr int kSpinTag = 0x1301;
constexpr int kFlightTag = 0x1302;
}  // namespace

Level13::~Level13() {
    // The engine's hum loops until stopped; the overlays stop every effect on success and
    // failure, but leaving from the pause overlay must not carry it into the next screen.
    if (engineSound != 0) {
        qb::Stage::get().audio().stopEffect(engineSound);
    }
}

float Level13::pointOfNoReturn() const {
    return qb::Stage::get().winSize().width * 0.5f - roadPiece->contentSize().width * 0.15f;
}

bool Level13::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    bus = find.as<qb::ImageView>("Image_car");
    stone = find.as<qb::ImageView>("Image_stone");
    leftHalf = find.as<qb::ImageView>("Image_stoneleft");
    rightHalf = find.as<qb::ImageView>("Image_stoneright");
    roadPiece = find.as<qb::ImageView>("Image_tafangkuai");
    sign = find.as<qb::ImageView>("Image_tishi");
    if (!find.complete()) {
        return false;
    }

    qb::Size win = qb::Stage::get().winSize();
    qb::Size s = bus->contentSize();
    bus->setPosition(s.width * 0.5f, win.height * 0.5f);
    s = stone->contentSize();
    stoneHome = {s.width * 0.5f + kStoneInset, s.height * 0.5f + kStoneLift};
    leftHalfHome = stoneHome;
    rightHalfHome = stoneHome;
    stone->setPosition(stoneHome);
    leftHalf->setPosition(leftHalfHome);
    rightHalf->setPosition(rightHalfHome);
    s = roadPiece->contentSize();
    roadPiece->setPosition(win.width * 0.5f + s.width * 0.35f, s.height * 0.5f);
    // The sign's top is level with the piece's top; its x is the layout's.
    sign->setPositionY(roadPiece->positionY() + s.height * 0.5f -
                       sign->contentSize().height * 0.5f);
    return true;
}

void Level13::onLevelMessage() {
    scheduleUpdate();
    schedule("car", kBusInterval, [this](float dt) { car(dt); });
    if (Global::getGlobalInstance()->soundOn) {
        engineSound = qb::Stage::get().audio().playEffect(kEngineSound, true, 1.0f, 0.0f, 1.0f);
    }
}

void Level13::car(float) {
    busFrame = kit::nextFrame(busFrame, kBusFrameCount);
    kit::showFrame(*bus, kBusFrames, busFrame);
}

Level13::Movable Level13::movable(int target) {
    switch (target) {
        case kLeftHalf:
            return {leftHalf, &leftHalfHome, &leftHalfDraggable, kLeftHalfBack};
        case kRightHalf:
            return {rightHalf, &rightHalfHome, &rightHalfDraggable, kRightHalfBack};
        default:
            return {stone, &stoneHome, &stoneDraggable, kStoneBack};
    }
}

qb::Rect Level13::boxOfTarget(int target) const {
    switch (target) {
        case kStone:
            return kit::boxOf(*stone);
        case kSign:
            return kit::boxOf(*sign);
        case kLeftHalf: {
            qb::Rect box = kit::boxOf(*leftHalf);
            box.origin.x -= box.size.width * 0.5f;
            return box;
        }
        case kRightHalf: {
            qb::Rect box = kit::boxOf(*rightHalf);
            box.origin.x += box.size.width * 0.5f;
            return box;
        }
        default:
            return {};
    }
}

bool Level13::stoneAtPlace() const {
    qb::Vec2 at = stone->position();
    return std::abs(at.x - stoneHome.x) < kPlaceTolerance &&
           std::abs(at.y - stoneHome.y) < kPlaceTolerance;
}

bool Level13::touchDown(const qb::Touch& touch) {
    if (finished) {
        return false;
    }
    qb::log::debug("TouchBegan");
    touchStart = touch.location;
    if (stone->isVisible() && kit::inside(boxOfTarget(kStone), touchStart)) {
        tapStone();
    } else if (kit::inside(boxOfTarget(kSign), touchStart)) {
        // Hidden after a throw, the sign still takes a drag where it landed.
        dragTarget = kSign;
    } else if (leftHalf->isVisible() && kit::inside(boxOfTarget(kLeftHalf), touchStart)) {
        dragTarget = kLeftHalf;
    } else if (rightHalf->isVisible() && kit::inside(boxOfTarget(kRightHalf), touchStart)) {
        dragTarget = kRightHalf;
    }
    // A touch on nothing keeps the target as it was: nothing, since every touch up clears it.
    return true;
}

void Level13::tapStone() {
    dragTarget = kStone;
    if (stoneAtPlace()) {
        --needClickCount;
    }
    qb::log::debug("needClickCount =" + std::to_string(needClickCount));
    if (needClickCount <= 0) {
        // The touch that breaks the stone drags nothing.
        dragTarget = kNothing;
        stone->setVisible(false);
        leftHalf->setVisible(true);
        rightHalf->setVisible(true);
    }
}

void Level13::touchMove(const qb::Touch& touch) {
    qb::Vec2 d = touch.location - touchStart;
    if (dragTarget == kSign) {
        if (std::sqrt(d.x * d.x + d.y * d.y) > kThrowDistance) {
            throwSign(d);
        }
        return;
    }
    if (dragTarget == kNothing) {
        return;
    }
    Movable m = movable(dragTarget);
    if (*m.draggable) {
        // It follows the finger from its place but never rises above the middle of the window.
        float top = qb::Stage::get().winSize().height * 0.5f;
        m.view->setPosition(m.home->x + d.x, std::min(m.home->y + d.y, top));
    }
}

void Level13::throwSign(qb::Vec2 drag) {
    dragTarget = kNothing;
    sign->stopActionByTag(kSpinTag);
    sign->stopActionByTag(kFlightTag);
    auto spin = qb::RepeatForever::create(qb::RotateBy::create(kSpinSeconds, kSpinDegrees));
    spin->setTag(kSpinTag);
    sign->runAction(spin);
    qb::Vec2 by = kit::flingOffset(drag, kThrowReach);
    float seconds = std::sqrt(by.x * by.x + by.y * by.y) / kThrowSpeed;
    auto flight = qb::Sequence::create(qb::MoveBy::create(seconds, by), callBack(kSignLanded));
    flight->setTag(kFlightTag);
    sign->runAction(flight);
}

void Level13::touchUp(const qb::Touch&) {
    qb::log::debug("TouchEnded");
    endDrag();
}

void Level13::onHintOpened() {
    // The paused level never hears the finger lifted behind the box: the drag ends here, as if
    // it had been, rather than leave the object hanging in the air for the next touch to take.
    endDrag();
}

void Level13::endDrag() {
    if (dragTarget == kStone || dragTarget == kLeftHalf || dragTarget == kRightHalf) {
        letGo(dragTarget);
    }
    dragTarget = kNothing;
}

void Level13::letGo(int target) {
    Movable m = movable(target);
    *m.draggable = false;
    qb::Rect strip = kit::leftStrip(boxOfTarget(target), kStripWidth);
    if (!kit::meets(strip, kit::boxOf(*roadPiece)) || carPassed) {
        // Every one of them goes back to the stone's place.
        kit::RestDrag home(*m.view);
        home.setRest(stoneHome);
        home.glideHome(kGlideSeconds, qb::easing::sineOut, callBack(m.backCode));
        return;
    }
    if (target == kStone) {
        // The piece gives way once: a tap on the stone lying on it sinks nothing further.
        if (roadState != kStoneOnPiece) {
            dropStone();
        }
    } else {
        // The half stays where it was dropped, for good, even when caught on its way home.
        m.view->stopAllActions();
        roadState = kHalfOnPiece;
    }
}

void Level13::dropStone() {
    roadState = kStoneOnPiece;
    // Caught on the piece on its way home, it goes down with the piece instead.
    stone->stopAllActions();
    qb::Vec2 sink{0, -kStoneSink};
    stone->runAction(qb::EaseSineOut::create(qb::MoveBy::create(kGlideSeconds, sink)));
    roadPiece->runAction(qb::EaseSineOut::create(
        qb::Spawn::create(qb::MoveBy::create(kGlideSeconds, {0, -kPieceSink}),
                          qb::RotateBy::create(kGlideSeconds, kPieceTurn))));
    // The sign goes down with the stone, as far.
    sign->runAction(qb::EaseSineOut::create(qb::MoveBy::create(kGlideSeconds, sink)));
}

void Level13::levelCallback(qb::Node*, int code) {
    switch (code) {
        case kSignLanded:
            sign->setVisible(false);
            break;
        case kStoneBack:
            stoneDraggable = true;
            break;
        case kLeftHalfBack:
            leftHalfDraggable = true;
            break;
        case kRightHalfBack:
            rightHalfDraggable = true;
            break;
        default:
            break;
    }
}

void Level13::update(float) {
    qb::Vec2 at = bus->position();
    qb::Size size = bus->contentSize();
    float middle = qb::Stage::get().winSize().height * 0.5f;
    if (at.x <= pointOfNoReturn()) {
        if (roadState == kHalfOnPiece) {
            if (Global::getGlobalInstance()->soundOn) {
                qb::Stage::get().audio().stopAllEffects();
            }
            unscheduleAll();
            finished = true;
            succeedIn(kSuccessDelay);
        }
        bus->setPositionX(at.x + kDrive);
        return;
    }

    carPassed = true;
    if (roadState != kHalfOnPiece) {
        float pieceX = roadPiece->positionX();
        float pieceW = roadPiece->contentSize().width;
        float edge = roadState == kStoneOnPiece ? pieceX - pieceW * 0.3f
                                                : pieceX + pieceW * 0.5f - kEdgeGrip;
        if (at.x > edge) {
            carDrop -= kTipDrop;
            carAngle += kTipTurn;
            bus->setPosition(at.x + kTipDrift, middle + carDrop);
        } else {
            bus->setPosition(at.x + kDrive, middle + carDrop);
        }
    }
    bus->setRotation(carAngle);
    if (at.y - size.height * 0.5f + kOutBy < 0) {
        // The hum goes on until the overlay silences it.
        unscheduleAll();
        failIn(kFailDelay);
    }
}

}  // namespace game
