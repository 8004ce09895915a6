#include "game/levels/Level15.h"

#include <algorithm>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "game/common/UiSounds.h"
#include "game/kit/Boxes.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
const std::string kGhostSound = "sounds/guihun.mp3";
constexpr const char* kChannelFrames = "tv%d.png";
// The door and the young man stand from their left edge, the grandma from her right edge.
constexpr float kLeftEdge = 20.0f;
// The plug's nose goes this far into the socket.
constexpr float kPlugDepth = 10.0f;
// The contact box reaches this far below the set's middle.
constexpr float kContactBand = 20.0f;
// The set comes to rest this far up the child's picture, in parts of its height.
constexpr double kRestingHeight = 0.28;
// callbackTo's code at the end of the set's settling.
constexpr int kSettled = 1;

// The box of a picture that stands on its left or right edge's middle.
qb::Rect boxFromLeftEdge(const qb::Node& node) {
    qb::Rect box = kit::boxOf(node);
    box.origin.x += 0.5f * box.size.width;
    return box;
}

qb::Rect boxFromRightEdge(const qb::Node& node) {
    qb::Rect box = kit::boxOf(node);
    box.origin.x -= 0.5f * box.size.width;
    return box;
}
}  // namespace

bool Level15::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    door = find.as<qb::ImageView>("Image_door");
    leftPerson = find.as<qb::ImageView>("Image_ren1");
    rightPerson = find.as<qb::ImageView>("Image_ren3");
    table = find.as<qb::ImageView>("Image_zhuozi");
    cabinet = find.as<qb::ImageView>("Image_guizi");
    child = find.as<qb::ImageView>("Image_ren2");
    tv = find.as<qb::ImageView>("Image_tv");
    socket = find.as<qb::ImageView>("Image_chazuo");
    line = find.as<qb::ImageView>("Image_line");
    fat = find.as<qb::ImageView>("Image_pangzi");
    thin = find.as<qb::ImageView>("Image_souzi");
    if (!find.complete()) {
        return false;
    }
    fatBreath = kit::frameList(className(), "panzihuxi%d.png", kBreathFrames);
    thinBreath = kit::frameList(className(), "souzihuxi%d.png", kBreathFrames);
    channels = kit::frameList(className(), kChannelFrames, kLastChannel);
    if (fatBreath.empty() || thinBreath.empty() || channels.empty()) {
        return false;
    }
    // The pictures of the fright are shown only at the end; a missing one must show now.
    for (const char* picture : {"opendoor.png", "panzixia.png", "souzidia.png"}) {
        if (kit::frameList(className(), picture, 1).empty()) {
            return false;
        }
    }

    place();
    schedule(
        "ren", kBreathEvery, [this](float dt) { ren(dt); }, qb::kForever, kFirstBreath);
    return true;
}

void Level15::place() {
    qb::Size win = qb::Stage::get().winSize();
    door->setPositionX(kLeftEdge);
    leftPerson->setPosition(kLeftEdge, leftPerson->contentSize().height * 0.5f);
    leftPersonHome = leftPerson->position();
    rightPerson->setPosition(win.width, rightPerson->contentSize().height * 0.5f);
    rightPersonHome = rightPerson->position();
    table->setPosition(win.width * 0.5f, table->contentSize().height * 0.5f);
    table->setLocalZOrder(3);
    cabinet->setPositionX(win.width * 0.5f);
    child->setPositionX(win.width * 0.5f);
    tv->setPositionX(win.width * 0.5f);
    tv->setLocalZOrder(2);
    tvHome = tv->position();
    // The socket stands in the grandma's left half, so that pushing her half out frees it.
    socket->setPositionX(win.width - rightPerson->contentSize().width * 0.5f -
                         socket->contentSize().width * 0.5f);
}

qb::Rect Level15::doorBox() const {
    return boxFromLeftEdge(*door);
}

qb::Rect Level15::leftPersonBox() const {
    return boxFromLeftEdge(*leftPerson);
}

qb::Rect Level15::rightPersonBox() const {
    return boxFromRightEdge(*rightPerson);
}

qb::Rect Level15::socketBox() const {
    return kit::boxOf(*socket);
}

qb::Rect Level15::tvBox() const {
    return kit::boxOf(*tv);
}

qb::Rect Level15::tvContactBox() const {
    qb::Rect box = tvBox();
    float middle = box.midY();
    return {box.minX(), middle - kContactBand, box.size.width,
            0.5f * box.size.height + kContactBand};
}

qb::Rect Level15::childBox() const {
    return kit::boxOf(*child);
}

qb::Vec2 Level15::tvRestingPlace() const {
    double up = kRestingHeight * static_cast<double>(child->contentSize().height);
    return {child->positionX(), static_cast<float>(static_cast<double>(child->positionY()) + up)};
}

void Level15::ren(float) {
    breathFrame = kit::nextFrame(breathFrame, kBreathFrames);
    fat->setSpriteFrame(fatBreath[breathFrame - 1]);
    thin->setSpriteFrame(thinBreath[breathFrame - 1]);
}

bool Level15::touchDown(const qb::Touch& touch) {
    // Nothing more once the level is lost or the set is on its way; a second finger is left
    // alone, so that it can neither snatch the drag nor end it.
    if (channel == kLastChannel || dragTarget == kDoorOpened || tvPlaced || finger >= 0) {
        return false;
    }
    finger = touch.id;
    qb::log::debug("TouchBegan");
    touchStart = touch.location;

    qb::Rect set = tvBox();
    qb::Rect leftHalf{set.origin, qb::Size(0.5f * set.size.width, set.size.height)};
    qb::Rect rightHalf{{set.midX(), set.minY()}, leftHalf.size};
    if (tvOn && kit::inside(leftHalf, touchStart)) {
        tvSide = kLeftHalf;
    }
    if (tvOn && kit::inside(rightHalf, touchStart)) {
        tvSide = kRightHalf;
    }

    // The young man before the door, the socket before the grandma who hides it.
    if (kit::inside(leftPersonBox(), touchStart)) {
        dragTarget = kLeftPerson;
    } else if (socketFree && kit::inside(socketBox(), touchStart)) {
        plugIn();
    } else if (kit::inside(rightPersonBox(), touchStart)) {
        dragTarget = kRightPerson;
    } else if (kit::inside(doorBox(), touchStart)) {
        openDoor();
    } else if (tvOn && kit::inside(set, touchStart)) {
        dragTarget = kTelevision;
    }
    return true;
}

void Level15::touchMove(const qb::Touch& touch) {
    if (touch.id != finger) {
        return;
    }
    qb::Vec2 by = touch.location - touchStart;
    float width = qb::Stage::get().winSize().width;
    switch (dragTarget) {
        case kLeftPerson: {
            // Far enough left that half of him is out of the window, never right of his place.
            float half = 0.5f * leftPerson->contentSize().width;
            leftPerson->setPositionX(std::clamp(leftPersonHome.x + by.x, -half, kLeftEdge));
            break;
        }
        case kRightPerson: {
            float x = std::clamp(rightPersonHome.x + by.x, width,
                                 width + 0.5f * rightPerson->contentSize().width);
            rightPerson->setPositionX(x);
            if (x >= width + socket->contentSize().width) {
                socketFree = true;
            }
            break;
        }
        case kTelevision: {
            if (tvPlaced) {
                break;
            }
            if (channel == kChildsChannel && kit::meets(tvContactBox(), childBox())) {
                settleOnChild();
            } else {
                // Up and down only, and never out of the window, where no finger could reach it.
                float half = 0.5f * tv->contentSize().height;
                float top = qb::Stage::get().winSize().height - half;
                tv->setPositionY(std::clamp(tvHome.y + by.y, half, top));
            }
            if (by.length() > kTapSlack) {
                tvSide = kNoSide;
            }
            break;
        }
        default:
            break;
    }
}

void Level15::touchUp(const qb::Touch& touch) {
    qb::log::debug("TouchEnded");
    if (touch.id != finger) {
        return;
    }
    if (dragTarget == kTelevision) {
        // The touch that set the glide going changes no channel on its way up.
        if (!tvPlaced && kit::inside(tvBox(), touch.location)) {
            pressChannel();
        }
    }
    letGo();
}

void Level15::touchCancel(const qb::Touch& touch) {
    qb::log::debug("TouchEnded");
    if (touch.id == finger) {
        letGo();
    }
}

void Level15::letGo() {
    if (dragTarget == kLeftPerson) {
        leftPersonHome = leftPerson->position();
    } else if (dragTarget == kRightPerson) {
        rightPersonHome = rightPerson->position();
    } else if (dragTarget == kTelevision) {
        tvHome = tv->position();
    }
    // An opened door stays open: every later touch is refused.
    if (dragTarget != kDoorOpened) {
        dragTarget = kNothing;
    }
    tvSide = kNoSide;
    finger = -1;
}

void Level15::onHintOpened() {
    // The paused level never hears this finger lifted; the touch ends here instead of living on
    // into the next one.
    letGo();
}

void Level15::plugIn() {
    // Plugged in once: a second tap must not put channel 1's picture over another channel.
    if (tvOn) {
        return;
    }
    line->setPositionX(kPlugDepth - line->contentSize().width * 0.5f);
    tv->setSpriteFrame(channels.front());
    tvOn = true;
}

void Level15::openDoor() {
    dragTarget = kDoorOpened;
    kit::showFrame(*door, "opendoor.png");
    scare();
}

void Level15::pressChannel() {
    if (!tvOn) {
        return;
    }
    if (tvSide == kLeftHalf) {
        channel = std::max(1, channel - 1);
    } else if (tvSide == kRightHalf) {
        channel = std::min(channel + 1, kLastChannel);
        if (channel == kLastChannel) {
            scare();
        }
    } else {
        return;
    }
    tv->setSpriteFrame(channels[channel - 1]);
}

void Level15::scare() {
    UiSounds::effect(kGhostSound);
    // The breathing stops; the "level" message still goes out when it is due.
    unschedule("ren");
    kit::showFrame(*fat, "panzixia.png");
    kit::showFrame(*thin, "souzidia.png");
    failIn(kFailDelay);
}

void Level15::settleOnChild() {
    tvPlaced = true;
    tv->runAction(qb::Sequence::create(qb::MoveTo::create(kGlideSeconds, tvRestingPlace()),
                                       qb::DelayTime::create(kSettleSeconds), callBack(kSettled)));
}

void Level15::levelCallback(qb::Node* node, int code) {
    if (code == kSettled) {
        callbackToSucOrFail(node, kSuccess);
    }
}

}  // namespace game
