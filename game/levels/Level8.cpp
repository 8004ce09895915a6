#include "game/levels/Level8.h"

#include <cstdio>
#include <string>

#include "engine/actions/ScaleTo.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "game/common/UiSounds.h"
#include "game/kit/Boxes.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
const std::string kLaughSound = "sounds/jianxiao.mp3";

// The big stone takes 0.2 off the fire, the small one 0.1, each giving it back when lifted.
constexpr float kFull = 1.0f;
constexpr float kTenth = 0.9f;
constexpr float kFifth = 0.8f;
constexpr float kBoth = 0.7f;
}  // namespace

bool Level8::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    closeScene = find.as<qb::ImageView>("Image_closeScene");
    figure = find.as<qb::ImageView>("Image_ren");
    fire = find.as<qb::ImageView>("Image_fire");
    item = find.as<qb::ImageView>("Image_6");
    bigStone = find.as<qb::ImageView>("Image_stonebig");
    smallStone = find.as<qb::ImageView>("Image_stonesmall");
    if (!find.complete() || !loadFrames()) {
        return false;
    }
    place();
    schedule("scheduleOne", kTickSeconds, [this](float dt) { scheduleOne(dt); });
    scheduleUpdate();
    return true;
}

bool Level8::loadFrames() {
    breathFrames = kit::frameList(className(), "renhuxi%d.png", kFrames);
    fireFrames = kit::frameList(className(), "huo%d.png", kFrames);
    outFrames = kit::frameList(className(), "miehuo%d.png", kFrames);
    soakedFrame = kit::frameList(className(), "rensaniao.png", 1);
    return !breathFrames.empty() && !fireFrames.empty() && !outFrames.empty() &&
           !soakedFrame.empty();
}

void Level8::place() {
    qb::Size win = qb::Stage::get().winSize();
    // The near lawn carries the end of the hose, so it stays in register with the background.
    closeScene->setPosition(win.width * 0.5f, closeScene->contentSize().height * 0.5f);
    closeScene->setScaleX(backgroundScale());
    figure->setPositionX(win.width * 0.5f - figure->contentSize().width * 0.25f);

    qb::Size pail = item->contentSize();
    item->setPosition(win.width - 2 * pail.width, pail.height);
    bigStone->setPositionX(win.width - bigStone->contentSize().width);
    smallStone->setPositionX(win.width - 1.5f * smallStone->contentSize().width);
    drags = {kit::RestDrag(*item), kit::RestDrag(*bigStone), kit::RestDrag(*smallStone)};
}

qb::Rect Level8::figureZone() const {
    qb::Rect box = kit::boxOf(*figure);
    float halfWidth = box.size.width * 0.5f;
    return {box.midX() + kZoneInset, box.minY(), halfWidth - 2 * kZoneInset, kZoneHeight};
}

qb::Rect Level8::contactStrip(const qb::Node& node) {
    qb::Rect box = kit::boxOf(node);
    return kit::stripAroundX(box, box.midX(), kStripHalfWidth);
}

qb::Rect Level8::fireStrip() const {
    // The fire's own size, whatever the stones have scaled it to.
    return contactStrip(*fire);
}

bool Level8::touchDown(const qb::Touch& touch) {
    qb::log::debug("TouchBegan");
    touchStart = touch.location;
    // The pail comes before the stones and the big stone before the small one, as they are
    // drawn; the figure's zone only when none of them lies on it.
    const qb::ImageView* objects[] = {item, bigStone, smallStone};
    for (int i = 0; i < 3; ++i) {
        if (kit::inside(kit::boxOf(*objects[i]), touchStart)) {
            dragTarget = kItem + i;
            drags[i].grab(touchStart);
            return true;
        }
    }
    if (kit::inside(figureZone(), touchStart)) {
        dragTarget = kFigure;
        qb::log::debug("ren...........");
    }
    return true;
}

void Level8::touchMove(const qb::Touch& touch) {
    if (dragTarget >= kItem && dragTarget <= kSmallStone) {
        drags[dragTarget - kItem].follow(touch.location);
        return;
    }
    if (dragTarget != kFigure) {
        return;
    }
    float offsetY = touch.location.y - touchStart.y;
    char line[48];
    std::snprintf(line, sizeof line, "offsety=%f", static_cast<double>(offsetY));
    qb::log::debug(line);
    if (offsetY < -kPullDistance) {
        pullHoseFree();
    }
}

void Level8::touchUp(const qb::Touch&) {
    qb::log::debug("TouchEnded");
    letGo();
}

void Level8::onHintOpened() {
    // The paused level never hears this finger lifted; without this the drag would live on
    // into the next touch, wherever it went down.
    letGo();
}

void Level8::letGo() {
    if (dragTarget >= kItem && dragTarget <= kSmallStone) {
        drags[dragTarget - kItem].restHere();
    }
    dragTarget = kNothing;
}

void Level8::pullHoseFree() {
    // Once: every further move of the same drag would start the laugh again, a stutter.
    if (solved) {
        return;
    }
    solved = true;
    qb::Stage::get().audio().stopMusic();
    UiSounds::effect(kLaughSound);
    figure->setSpriteFrame(soakedFrame.front());
}

void Level8::scheduleOne(float) {
    if (!solved) {
        fireFrame = kit::nextFrame(fireFrame, kFrames);
        breathFrame = kit::nextFrame(breathFrame, kFrames);
        fire->setSpriteFrame(fireFrames[fireFrame - 1]);
        figure->setSpriteFrame(breathFrames[breathFrame - 1]);
        return;
    }
    ++outTicks;
    if (outTicks <= kFrames) {
        fire->setSpriteFrame(outFrames[outTicks - 1]);
    } else if (outTicks == kFrames + 1) {
        // Only the level's own timers: the "level" message may still be on its way.
        unschedule("scheduleOne");
        unscheduleUpdate();
        fire->setVisible(false);
        succeedIn(kSuccessDelay);
    }
}

void Level8::update(float) {
    qb::Rect flames = fireStrip();
    if (item->isVisible() && kit::meets(contactStrip(*item), flames)) {
        item->setVisible(false);
    }
    static constexpr StoneRule kBigStoneRule{{{kFull, kFifth}, {kTenth, kBoth}},
                                             {{kFifth, kFull}, {kBoth, kTenth}}};
    static constexpr StoneRule kSmallStoneRule{{{kFull, kTenth}, {kFifth, kBoth}},
                                               {{kTenth, kFull}, {kBoth, kFifth}}};
    weighFire(*bigStone, kBigStoneRule);
    weighFire(*smallStone, kSmallStoneRule);
}

void Level8::weighFire(const qb::Node& stone, const StoneRule& rule) {
    bool onFire = kit::meets(contactStrip(stone), fireStrip());
    for (const auto& change : onFire ? rule.onFire : rule.offFire) {
        if (fireScale == change[0]) {
            scaleFire(change[1]);
            return;
        }
    }
}

void Level8::scaleFire(float scale) {
    fireScale = scale;
    fire->runAction(qb::ScaleTo::create(kScaleSeconds, scale));
}

}  // namespace game
