#include "game/levels/Level9.h"

#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "game/common/UiSounds.h"
#include "game/kit/Boxes.h"
#include "game/kit/Frames.h"
#include "game/kit/OnScreen.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
const std::string kShootSound = "sounds/shoot.mp3";
constexpr float kDegreesPerRadian = 57.29578f;

// The host's clock in milliseconds, wrapped to 32 bits. A headless host's clock is virtual, so a
// replay of the same script builds the level at the same time and fires the same shots.
std::uint32_t clockMillis() {
    double now = qb::Stage::get().time();
    auto whole = static_cast<std::uint32_t>(static_cast<std::uint64_t>(now));
    auto micros = static_cast<std::uint32_t>((now - std::floor(now)) * 1e6);
    return whole * 1000u + micros / 1000u;
}

float winWidth() {
    return qb::Stage::get().winSize().width;
}

// One loose shot from three draws of the generator: the side s (-1 for an odd first draw), the
// move (dx, dy) and the turn s * atan2(dy, dx) in degrees. dx keeps the sign of s, as a
// remainder keeps its dividend's, so a dx of 0 sends the arrow straight up turned by +-90.
struct LooseShot {
    int s = 1;
    int dx = 0;
    int dy = 0;
    float turn = 0;
};

LooseShot looseShot(int first, int second, int third) {
    LooseShot shot;
    shot.s = first % 2 == 1 ? -1 : 1;
    shot.dx = (second * shot.s) % 100;
    shot.dy = third % 60 + 60;
    float angle = std::atan2(static_cast<float>(shot.dy), static_cast<float>(shot.dx));
    shot.turn = static_cast<float>(shot.s) * angle * kDegreesPerRadian;
    return shot;
}
}  // namespace

qb::Rect Level9::targetStrip() const {
    qb::Rect box = kit::boxOf(*bazi);
    float w = box.size.width;
    float h = box.size.height;
    return {winWidth() * 0.5f - w * 0.2f, box.minY() + 20, 20, h * 0.5f - 20};
}

qb::Rect Level9::crossbowStrip() const {
    qb::Rect box = kit::boxOf(*nu);
    return kit::stripAroundX(box, kit::centreOf(box).x, kMountHalfWidth);
}

bool Level9::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    auto* shootButton = find("Button_shoot");
    nu = find.as<qb::ImageView>("Image_nu");
    nu1 = find.as<qb::ImageView>("Image_nu1");
    nujia = find.as<qb::ImageView>("Image_nujia");
    bazi = find.as<qb::ImageView>("Image_bazi");
    xiaojia = find.as<qb::ImageView>("Image_xiaojia");
    futou = find.as<qb::ImageView>("Image_futou");
    stone = find.as<qb::ImageView>("Image_stone");
    mutou = find.as<qb::ImageView>("Image_mutou");
    if (!find.complete()) {
        return false;
    }
    // Each crossbow carries an arrow of the same name.
    nuArrow = nu->findAs<qb::ImageView>("Image_arrow");
    nu1Arrow = nu1->findAs<qb::ImageView>("Image_arrow");
    if (!nuArrow || !nu1Arrow) {
        qb::log::error(std::string(params().layout) + ": a crossbow has no Image_arrow");
        return false;
    }
    arrowFrames = kit::frameList("Level9", "arrow%d.png", kArrowFrames);
    bowFrames = kit::frameList("Level9", "nu%d.png", kBowFrames);
    targetFrames = kit::frameList("Level9", "bazi%d.png", kTargetFrames);
    if (arrowFrames.empty() || bowFrames.empty() || targetFrames.empty()) {
        return false;
    }

    wireButton(*shootButton, kShootTag);
    shootButton->setPosition(shootButton->contentSize().width, shootButton->contentSize().height);
    place();
    shotRandom.seed(clockMillis());
    schedule("arrow", kArrowInterval, [this](float dt) { arrow(dt); });
    return true;
}

void Level9::place() {
    float w = winWidth();
    float bowHeight = nu->contentSize().height;
    nu->setPosition(w * 0.5f, bowHeight * 0.5f);
    arrowRest = nuArrow->position();
    nu1->setPosition(w * 0.5f, bowHeight * 0.5f);
    bazi->setPositionX(w * 0.5f - bazi->contentSize().width * 0.22f);
    float standWidth = xiaojia->contentSize().width;
    xiaojia->setPositionX(w - standWidth);
    standRest = xiaojia->position();
    futou->setPositionX(w - standWidth);
    axeRest = futou->position();
    stone->setPositionX(w - standWidth);
    stoneRest = stone->position();
    logRest = mutou->position();
}

bool Level9::touchDown(const qb::Touch& touch) {
    qb::log::debug("TouchBegan");
    touchStart = touch.location;
    if (kit::inside(kit::boxOf(*futou), touchStart)) {
        dragTarget = kAxe;
        futou->setRotation(kAxeHeld);
    } else if (kit::inside(kit::boxOf(*stone), touchStart)) {
        dragTarget = kStone;
    } else if (kit::inside(kit::boxOf(*mutou), touchStart)) {
        dragTarget = kLog;
    }
    // The stand comes free only when nothing lies on it; once mounted it is not there to take.
    qb::Rect stand = kit::boxOf(*xiaojia);
    if (xiaojia->isVisible() && !kit::meets(kit::boxOf(*stone), stand) &&
        !kit::meets(kit::boxOf(*futou), stand) && kit::inside(stand, touchStart)) {
        dragTarget = kStand;
    }
    return true;
}

void Level9::touchMove(const qb::Touch& touch) {
    qb::Vec2 offset = touch.location - touchStart;
    switch (dragTarget) {
        case kAxe:
            futou->setPosition(axeRest + offset);
            if (kit::meets(kit::boxOf(*futou), targetStrip())) {
                targetHit = true;
            }
            break;
        case kStone:
            if (!targetHit) {
                stone->setPosition(stoneRest + offset);
            }
            break;
        case kLog:
            if (!targetHit) {
                mutou->setPositionY(logRest.y + offset.y);
            }
            break;
        case kStand:
            if (!targetHit) {
                moveStand(offset);
            }
            break;
        default:
            break;
    }
}

void Level9::moveStand(qb::Vec2 offset) {
    qb::Rect before = kit::boxOf(*xiaojia);
    qb::Rect rock = kit::boxOf(*stone);
    qb::Vec2 to = standRest + offset;
    // Against a side of the stone only the free axis follows the finger, unless the finger
    // draws the stand back the way it came.
    bool blockedX = false;
    bool blockedY = false;
    if (kit::meets(before, kit::leftStrip(rock, kStoneEdge))) {
        blockedX = offset.x >= 0;
    } else if (kit::meets(before, kit::rightStrip(rock, kStoneEdge))) {
        blockedX = offset.x <= 0;
    } else if (kit::meets(before, kit::bottomStrip(rock, kStoneEdge))) {
        blockedY = offset.y >= 0;
    } else if (kit::meets(before, kit::topStrip(rock, kStoneEdge))) {
        blockedY = offset.y <= 0;
    }
    qb::Vec2 now = xiaojia->position();
    xiaojia->setPosition(blockedX ? now.x : to.x, blockedY ? now.y : to.y);
    // Without the stand there is no way to win: it is never dropped out of reach.
    kit::keepOnScreen(*xiaojia);
    // The move that brings the first contact mounts it, so a drag that stops right there does
    // not leave the stand touching the crossbow unmounted.
    qb::Rect strip = crossbowStrip();
    if (kit::meets(before, strip) || kit::meets(kit::boxOf(*xiaojia), strip)) {
        mount();
    }
}

void Level9::mount() {
    nujia->setVisible(true);
    nujia->setPositionX(nu1->positionX());
    xiaojia->setVisible(false);
    nu1->setVisible(true);
    nu->setVisible(false);
}

void Level9::touchUp(const qb::Touch&) {
    qb::log::debug("TouchEnded");
    letGo();
}

void Level9::letGo() {
    switch (dragTarget) {
        case kAxe:
            axeRest = futou->position();
            break;
        case kStone:
            stoneRest = stone->position();
            break;
        case kLog:
            logRest = mutou->position();
            break;
        case kStand:
            standRest = xiaojia->position();
            break;
        default:
            break;
    }
    dragTarget = kNothing;
}

void Level9::onHintOpened() {
    // The paused scene never hears this finger lifted; its drag ends here instead.
    letGo();
}

void Level9::onHintClosed() {
    shotInFlight = false;
}

void Level9::levelButton(qb::Widget*, int tag) {
    if (tag == kShootTag) {
        shoot();
    }
}

void Level9::shoot() {
    // The shoot button is the level's own and stays live while the hint box is open.
    if (panelOpen || shotInFlight) {
        return;
    }
    UiSounds::effect(kShootSound);
    shotInFlight = true;
    if (nu->isVisible()) {
        int first = static_cast<int>(shotRandom());
        int second = static_cast<int>(shotRandom());
        int third = static_cast<int>(shotRandom());
        LooseShot shot = looseShot(first, second, third);
        qb::Vec2 by(static_cast<float>(shot.dx), static_cast<float>(shot.dy));
        nuArrow->runAction(
            qb::Sequence::create(qb::Spawn::create(qb::MoveBy::create(kFlightSeconds, by),
                                                   qb::RotateBy::create(kFlightSeconds, shot.turn)),
                                 qb::DelayTime::create(kHoldSeconds), callBack(kArrowBack)));
    } else {
        nu1Arrow->runAction(
            qb::Sequence::create(qb::MoveBy::create(kFlightSeconds, {0, kMountedRise}),
                                 qb::DelayTime::create(kHoldSeconds), callBack(kMountedHit)));
    }
}

void Level9::levelCallback(qb::Node* node, int code) {
    shotInFlight = false;
    if (code == kArrowBack && node) {
        node->setRotation(0);
        node->setPosition(arrowRest);
        if (auto* view = dynamic_cast<qb::ImageView*>(node)) {
            view->setSpriteFrame(arrowFrames.front());
        }
        arrowFrame = 0;
        bowFrame = 0;
    } else if (code == kMountedHit) {
        unscheduleAll();
        handOff(kSuccess);
    }
}

void Level9::arrow(float) {
    if (shotInFlight) {
        ++arrowFrame;
        ++bowFrame;
        if (arrowFrame > kArrowFrames) {
            // Held on the last frame; the target's break waits while the shot is out.
            arrowFrame = kArrowFrames + 1;
            return;
        }
        qb::ImageView* bow = nu->isVisible() ? nu : nu1;
        qb::ImageView* other = bow == nu ? nu1 : nu;
        bow->setVisible(true);
        other->setVisible(false);
        (bow == nu ? nuArrow : nu1Arrow)->setSpriteFrame(arrowFrames[arrowFrame - 1]);
        if (bowFrame <= kBowFrames) {
            bow->setSpriteFrame(bowFrames[bowFrame - 1]);
        } else {
            bow->setSpriteFrame(bowFrames.front());
            bowFrame = kBowFrames + 1;
        }
    }
    if (targetHit) {
        breakTarget();
    }
}

void Level9::breakTarget() {
    ++targetFrame;
    if (targetFrame <= kTargetFrames) {
        bazi->setSpriteFrame(targetFrames[targetFrame - 1]);
    } else {
        unscheduleAll();
        failIn(kFailDelay);
    }
}

}  // namespace game
