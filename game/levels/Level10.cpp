/*
 * Two figures walk to the centre by timed actions while a check on each tick looks for contact
 * with the player's figure. buildLevel wires up the widgets, then starts the walks, the picture
 * timer and update. A touch records what it holds in dragTarget; update turns a held walk button
 * into steps, and touchMove moves a held stone. The level is decided either by contact in update
 * or by the codes that reach levelCallback, and each route halts the timers first so that the
 * other cannot follow.
 */
#include "game/levels/Level10.h"

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "game/frame/Outcome.h"
#include "game/kit/Boxes.h"
#include "game/kit/Frames.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
constexpr int kZombieFrames = 5;
constexpr float kHeartScale = 0.5f;
constexpr float kHeartRise = 200.0f;
constexpr float kButtonGap = 2.5f;  // the right button stands this many widths in
// How much narrower than its picture a body is on either side where contact counts.
constexpr float kFigureInset = 20.0f;
constexpr float kZombieInset = 10.0f;

// Trims the sides but keeps the full height: a box from x 200 to 300 with an inset of 20 counts
// from 220 to 280.
qb::Rect contactBox(const qb::Node& node, float inset) {
    qb::Rect box = kit::boxOf(node);
    return {box.minX() + inset, box.minY(), box.size.width - 2 * inset, box.size.height};
}
}  // namespace

bool Level10::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    heart = find.as<qb::ImageView>("Image_heart");
    man = find.as<qb::ImageView>("Image_man");
    woman = find.as<qb::ImageView>("Image_woman");
    leftButton = find.as<qb::ImageView>("Image_left");
    rightButton = find.as<qb::ImageView>("Image_right");
    ren = find.as<qb::ImageView>("Image_ren");
    yincang = find.as<qb::ImageView>("Image_yincang");
    qb::ImageView* stoneViews[] = {find.as<qb::ImageView>("Image_stone1"),
                                   find.as<qb::ImageView>("Image_stone2"),
                                   find.as<qb::ImageView>("Image_stone3")};
    // The frame lists are built only to prove that the pictures exist; renAction shows them by
    // name later. Nothing found above may be used before complete() has answered, since the code
    // below dereferences every pointer.
    if (!find.complete() || kit::frameList("Level10", "NanZombie%d.png", kZombieFrames).empty() ||
        kit::frameList("Level10", "NvZombie%d.png", kZombieFrames).empty()) {
        return false;
    }

    float w = qb::Stage::get().winSize().width;
    heart->setScale(kHeartScale);
    heart->setPositionX(w * 0.5f);
    leftButton->setPositionX(leftButton->contentSize().width);
    rightButton->setPositionX(kButtonGap * rightButton->contentSize().width);
    for (int i = 0; i < 3; ++i) {
        stones[i] = kit::RestDrag(*stoneViews[i], kit::RestDrag::Axes::XOnly);
    }

    startWalks();
    scheduleUpdate();
    schedule("renAction", kFrameInterval, [this](float dt) { renAction(dt); });
    return true;
}

void Level10::startWalks() {
    float middle = qb::Stage::get().winSize().width * 0.5f;
    // Both walks wait 0.8 s and last 10 s, so they end together and the woman's sequence alone
    // reports it. In a window 960 wide the man stops at 440 and the woman at 520.
    man->runAction(qb::Sequence::create(
        qb::DelayTime::create(kWalkDelay),
        qb::MoveTo::create(kWalkSeconds, {middle - kMeetOffset, man->positionY()})));
    woman->runAction(qb::Sequence::create(
        qb::DelayTime::create(kWalkDelay),
        qb::MoveTo::create(kWalkSeconds, {middle + kMeetOffset, woman->positionY()}),
        callBack(kWalkEnded)));
}

void Level10::pauseManWoman() {
    man->pauseActions();
    woman->pauseActions();
}

void Level10::resumeManWoman() {
    man->resumeActions();
    woman->resumeActions();
}

void Level10::onHintOpened() {
    pauseManWoman();
    // The paused level never hears the finger lifted while the box is open: a hold on a walk
    // button would walk the figure on by itself once the box has gone.
    letGo();
}

void Level10::onHintClosed() {
    resumeManWoman();
}

void Level10::renAction(float) {
    manFrame = kit::nextFrame(manFrame, kZombieFrames);
    womanFrame = kit::nextFrame(womanFrame, kZombieFrames);
    kit::showFrame(*man, "NanZombie%d.png", manFrame);
    kit::showFrame(*woman, "NvZombie%d.png", womanFrame);
}

bool Level10::touchDown(const qb::Touch& touch) {
    qb::log::debug("TouchBegan");
    qb::Vec2 p = touch.location;
    // A stone lying on a walk button is what the finger takes.
    int target = kNothing;
    // The search stops at the first stone hit, so where stones overlap the lower number wins.
    // Targets 1 to 3 stand for stones[0] to stones[2].
    for (int i = 0; i < 3 && target == kNothing; ++i) {
        if (kit::inside(kit::boxOf(*stones[i].node()), p)) {
            target = i + 1;
        }
    }
    if (target == kNothing && kit::inside(kit::boxOf(*rightButton), p)) {
        target = kWalkRight;
        kit::showFrame(*ren, "renRight.png");
    } else if (target == kNothing && kit::inside(kit::boxOf(*leftButton), p)) {
        target = kWalkLeft;
        kit::showFrame(*ren, "renLeft.png");
    }
    // A touch that hits nothing leaves the current hold as it was, so pressing elsewhere, on the
    // bin for instance, does not itself halt a walk.
    if (target != kNothing) {
        dragTarget = target;
    }
    for (kit::RestDrag& stone : stones) {
        stone.grab(p);
    }

    qb::Rect hideout = kit::boxOf(*yincang);
    // The figure has to overlap the bin and the finger has to be inside it. Once hidden, the
    // figure is ignored by figureCaught, so the end of the walk decides the level.
    if (kit::meets(hideout, kit::boxOf(*ren)) && kit::inside(hideout, p)) {
        ren->setVisible(false);
        kit::showFrame(*yincang, "backBei1.png");
    }
    return true;
}

void Level10::touchMove(const qb::Touch& touch) {
    qb::log::debug("TouchMoved");
    if (dragTarget >= 1 && dragTarget <= 3) {
        stones[dragTarget - 1].follow(touch.location);
    }
}

void Level10::touchUp(const qb::Touch&) {
    qb::log::debug("TouchEnded");
    letGo();
}

void Level10::letGo() {
    if (dragTarget >= 1 && dragTarget <= 3) {
        stones[dragTarget - 1].restHere();
    }
    dragTarget = kNothing;
}

void Level10::update(float) {
    // A step of 2.5 on each of 60 ticks moves the figure 150 units a second.
    if (dragTarget == kWalkRight) {
        ren->setPositionX(ren->positionX() + kFigureStep);
    } else if (dragTarget == kWalkLeft) {
        ren->setPositionX(ren->positionX() - kFigureStep);
    }
    if (figureCaught()) {
        unscheduleAll();
        // Stopping the woman's actions also drops the callback at the end of her walk; otherwise a
        // lost level could still go on to report kWalkEnded and win.
        man->stopAllActions();
        woman->stopAllActions();
        handOff(kFailure);
    }
}

bool Level10::figureCaught() const {
    if (!ren->isVisible()) {
        return false;
    }
    qb::Rect figure = contactBox(*ren, kFigureInset);
    return kit::meets(figure, contactBox(*man, kZombieInset)) ||
           kit::meets(figure, contactBox(*woman, kZombieInset));
}

void Level10::levelCallback(qb::Node*, int code) {
    if (code == kWalkEnded) {
        // This ends the contact check, so the figure can no longer be caught, and it stops
        // renAction from replacing the pictures set below with walking frames.
        unscheduleAll();
        kit::showFrame(*man, "loveNanZombie.png");
        kit::showFrame(*woman, "loveNvZombie.png");
        heart->setVisible(true);
        // The rise, growth and fade run together for 1.5 s and the hold adds 0.8 s, so kLoveShown
        // arrives 2.3 s after the zombies meet.
        heart->runAction(qb::Sequence::create(
            qb::Spawn::create(qb::MoveBy::create(kHeartSeconds, {0, kHeartRise}),
                              qb::ScaleTo::create(kHeartSeconds, 1.0f),
                              qb::FadeOut::create(kHeartSeconds)),
            qb::DelayTime::create(kLoveHold), callBack(kLoveShown)));
    } else if (code == kLoveShown) {
        handOff(kSuccess);
    }
}

}  // namespace game
