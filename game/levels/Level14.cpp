#include "game/levels/Level14.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/MoveTo.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "game/kit/Boxes.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
// The stone and its sword stand this far right of the window's middle, the ant a little further.
constexpr float kSummitX = 77.0f;
constexpr float kAntX = 87.0f;
// The stone's top lies this far below the mountain's top, the ant's middle this far below the
// stone's, and the fake sword's middle this far above the mountain.
constexpr float kStoneSunk = 10.0f;
constexpr float kAntBelowStone = 20.0f;
constexpr float kSwordAbove = 30.0f;
// The slab's middle stands this high at the start: most of it below the window.
constexpr float kRockStartY = 10.0f;
// The mountain's left face reaches this far below the window's bottom edge.
constexpr double kSlopeFootY = -20.0;
// Marks the fake sword's spring back, so that a finger taking it again can stop it.
constexpr int kSpringBackTag = 14;

// A child's box from its parent's box and its own place in it (measured from the parent's
// lower-left corner), at the parent's own size: a scale on the parent plays no part.
qb::Rect childBox(const qb::Node& parent, const qb::Node& child) {
    qb::Rect outer = kit::boxOf(parent);
    qb::Size size = child.contentSize();
    return {outer.minX() + child.positionX() - size.width * 0.5f,
            outer.minY() + child.positionY() - size.height * 0.5f, size.width, size.height};
}
}  // namespace

bool Level14::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    mountain = find.as<qb::ImageView>("Image_shan");
    slope = find.as<qb::ImageView>("Image_shanpo");
    person = find.as<qb::ImageView>("Image_ren");
    rock = find.as<qb::ImageView>("Image_shanyidong");
    realSword = find.as<qb::ImageView>("Image_zhenjian");
    stone = find.as<qb::ImageView>("Image_stone");
    ant = find.as<qb::ImageView>("Image_mayi");
    fakeSword = find.as<qb::ImageView>("Image_jia");
    glove = find.as<qb::ImageView>("Image_shoutao");
    if (!find.complete()) {
        return false;
    }
    place();
    return true;
}

void Level14::place() {
    qb::Size win = qb::Stage::get().winSize();
    float mountainHeight = mountain->contentSize().height;
    mountain->setPosition(win.width * 0.5f, mountainHeight * 0.5f);
    // It keeps in register with the background when that is widened.
    mountain->setScale(backgroundScale());

    rock->setPosition(win.width - rock->contentSize().width * 0.5f, kRockStartY);
    float stoneHeight = stone->contentSize().height;
    stone->setPosition(win.width * 0.5f + kSummitX,
                       mountainHeight - stoneHeight * 0.5f - kStoneSunk);
    ant->setPosition(win.width * 0.5f + kAntX,
                     mountainHeight - stoneHeight * 0.5f - kAntBelowStone);
    fakeSword->setPosition(win.width * 0.5f + kSummitX, mountainHeight + kSwordAbove);
    glove->setPosition(glove->contentSize().width * 0.5f, win.height * 0.5f);

    gloveHome = glove->position();
    stoneHome = stone->position();
    fakeSwordHome = fakeSword->position();
    rockHome = rock->position();
    stoneStartX = stoneHome.x;
    stoneStartY = stoneHome.y;
    rockStartY = rockHome.y;
    laySlope();
}

void Level14::laySlope() {
    // The stone rolls along a line whose steepness follows the window's width, while the
    // mountain keeps its size: its left face is drawn again for this window, in front of the
    // mountain's own and behind the climber, its top edge (the picture's diagonal, lower left to
    // upper right) just under the rolling stone, from the ledge the stone rests on to below the
    // window's bottom. Where it runs lower than the picture's face, that stands above it as a
    // terrace; where higher, it covers it.
    qb::Size win = qb::Stage::get().winSize();
    double rise = 2.0 * stoneStartY / (1.2 * win.width);
    double radius = stone->contentSize().height * 0.5;
    // How far above the face the middle of a disc rolling down it stands.
    double lift = radius * std::sqrt(1.0 + rise * rise);
    double topY = stoneStartY - radius;
    double topX = stoneStartX + (lift - radius) / rise;
    double footX = stoneStartX - (stoneStartY - lift - kSlopeFootY) / rise;
    qb::Size picture = slope->contentSize();
    float inMountain = 1.0f / mountain->scaleX();
    slope->setScaleX(static_cast<float>((topX - footX) / picture.width) * inMountain);
    slope->setScaleY(static_cast<float>((topY - kSlopeFootY) / picture.height) * inMountain);
    qb::Vec2 middle{static_cast<float>((topX + footX) * 0.5),
                    static_cast<float>((topY + kSlopeFootY) * 0.5)};
    slope->setPosition(mountain->toNodeSpace(middle));
}

qb::Rect Level14::realSwordBox() const {
    return childBox(*rock, *realSword);
}

qb::Rect Level14::personBox() const {
    return childBox(*mountain, *person);
}

qb::Rect Level14::rockHandle() const {
    qb::Vec2 at = rock->position();
    qb::Size s = rock->contentSize();
    return {at.x + s.width * 0.25f, at.y + s.height * 0.25f, s.width * 0.25f, s.height * 0.25f};
}

Level14::DragTarget Level14::targetAt(qb::Vec2 point) const {
    qb::Rect stoneBox = kit::boxOf(*stone);
    if (kit::inside(stoneBox, point)) {
        return kStone;
    }
    // Stuck in the stone it cannot be taken hold of.
    qb::Rect fakeBox = kit::boxOf(*fakeSword);
    if (kit::inside(fakeBox, point) && !kit::meets(fakeBox, stoneBox)) {
        return kFakeSword;
    }
    if (kit::inside(kit::boxOf(*glove), point)) {
        return kGlove;
    }
    float takeFrom = qb::Stage::get().winSize().height * 0.5f - kTakeBelowMiddle;
    if (kit::inside(realSwordBox(), point) && rock->positionY() >= takeFrom) {
        return kRealSword;
    }
    if (kit::inside(personBox(), point)) {
        return kPerson;
    }
    if (kit::inside(rockHandle(), point)) {
        return kRock;
    }
    return kNothing;
}

bool Level14::touchDown(const qb::Touch& touch) {
    qb::log::debug("TouchBegan");
    // One finger at a time. The held finger down again is a new touch: its lift went unheard.
    if (holdFinger >= 0 && touch.id != holdFinger) {
        return false;
    }
    holdFinger = touch.id;
    touchStart = touch.location;
    DragTarget hit = targetAt(touchStart);
    if (hit != kNothing) {
        dragTarget = hit;
    }
    if (hit == kRealSword) {
        handOff(kSuccess);
    }
    return true;
}

void Level14::touchMove(const qb::Touch& touch) {
    if (touch.id != holdFinger) {
        return;
    }
    qb::Vec2 offset = touch.location - touchStart;
    switch (dragTarget) {
        case kStone:
            rollStone(offset.x);
            break;
        case kFakeSword:
            pullFakeSword(offset);
            break;
        case kGlove:
            moveGlove(offset);
            break;
        case kPerson:
            glove->setLocalZOrder(kGloveBehindZ);
            break;
        case kRock:
            raiseRock(offset.y);
            break;
        default:
            break;
    }
}

void Level14::rollStone(float dx) {
    // Along the slope, which falls by the stone's start height over 0.6 of the window's width.
    // The product in single precision and the rest in double, so the stone comes to rest on
    // exactly the same spots on every machine.
    float product = dx * stoneStartY;
    double width = qb::Stage::get().winSize().width;
    auto newY = static_cast<float>(static_cast<double>(stoneHome.y) +
                                   2.0 * static_cast<double>(product) / (1.2 * width));
    if (newY > stoneStartY) {
        return;
    }
    stone->setPosition(stoneHome.x + dx, newY);
    // It turns as it rolls, a full turn for every length of its rim.
    float radius = stone->contentSize().height * 0.5f;
    float turned = (stone->positionX() - stoneStartX) / radius;
    stone->setRotation(turned * 180.0f / std::numbers::pi_v<float>);
}

void Level14::pullFakeSword(qb::Vec2 offset) {
    // Taken hold of again while it springs back: the finger has it.
    fakeSword->stopActionByTag(kSpringBackTag);
    fakeSword->setPosition(fakeSwordHome + offset);
    if (offset.length() > kPullLimit) {
        handOff(kFailure);
    }
}

void Level14::moveGlove(qb::Vec2 offset) {
    // The boxes as they stand before this move.
    qb::Rect gloveBox = kit::boxOf(*glove);
    qb::Rect antBox = kit::boxOf(*ant);
    if (kit::meets(gloveBox, antBox) && !kit::meets(kit::boxOf(*stone), antBox)) {
        // Already fading: it goes on at the same pace.
        schedule("mayi", kFadeEvery, [this](float dt) { mayi(dt); });
    } else if (kit::meets(gloveBox, kit::boxOf(*fakeSword)) && offset.length() > kPullLimit) {
        handOff(kFailure);
    }
    glove->setPosition(gloveHome + offset);
}

void Level14::raiseRock(float dy) {
    // No lower than it lay at the start: pushed under the window, its handle would be out of
    // reach and the level could no longer be won.
    float newY = std::max(rockHome.y + dy, rockStartY);
    float limit = qb::Stage::get().winSize().height * 0.5f + kRaiseAboveMiddle;
    if (newY < limit) {
        rock->setPosition(rockHome.x, newY);
    }
}

void Level14::touchUp(const qb::Touch& touch) {
    if (touch.id != holdFinger) {
        return;
    }
    letGo();
    holdFinger = -1;
}

void Level14::onHintOpened() {
    // The paused level never hears this finger lifted: without this the glove would go on
    // wearing the ant away after the box closes, and the fake sword would hang where it was
    // pulled to. Whatever the finger does after the box has closed moves nothing.
    letGo();
    holdFinger = -1;
}

void Level14::letGo() {
    switch (dragTarget) {
        case kStone:
            stoneHome = stone->position();
            break;
        case kFakeSword: {
            fakeSword->stopActionByTag(kSpringBackTag);
            auto back = qb::MoveTo::create(kSpringBackSeconds, fakeSwordHome);
            back->setTag(kSpringBackTag);
            fakeSword->runAction(back);
            break;
        }
        case kGlove:
            unschedule("mayi");
            gloveHome = glove->position();
            break;
        case kPerson:
            glove->setLocalZOrder(kGloveFrontZ);
            break;
        case kRock:
            rockHome = rock->position();
            break;
        default:
            break;
    }
}

void Level14::mayi(float) {
    if (ant->opacity() > 0) {
        ant->setOpacity(static_cast<uint8_t>(ant->opacity() - 1));
    }
    if (ant->opacity() == 0) {
        ant->setVisible(false);
    }
}

}  // namespace game
