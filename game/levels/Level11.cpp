/*
 * A bus drives along the road as one timed action while update tests for collisions on each tick.
 * The first press on the start button launches the drive, the bomb timer, the picture timer and
 * update; pausing suspends all of these except the bomb. touchDown handles both presses and the
 * beginning of drags, with started, paused and crashed steering what a press does. update only
 * detects a crash: carUpdate then plays the crash pictures and fails the level, while an
 * undisturbed drive reports its arrival through levelCallback.
 */
#include "game/levels/Level11.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "game/common/Global.h"
#include "game/common/UiSounds.h"
#include "game/kit/Boxes.h"
#include "game/kit/OnScreen.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
const std::string kEngine = "sounds/drive_car.mp3";
const std::string kBoom = "sounds/boom.mp3";
constexpr const char* kDriveFrames = "busmove%d.png";
constexpr const char* kCrashFrames = "buscollision%d.png";
constexpr int kBusFrames = 5;
constexpr float kBlastStartScale = 0.3f;

qb::Size winSize() {
    return qb::Stage::get().winSize();
}
}  // namespace

// The stage may already be gone, hence the null test. A handle of 0 means that no engine sound is
// playing.
Level11::~Level11() {
    // The engine loops until it is stopped; a level left from the pause overlay takes it along.
    if (qb::Stage* stage = qb::Stage::current(); stage && engineSound != 0) {
        stage->audio().stopEffect(engineSound);
    }
}

bool Level11::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    car = find.as<qb::ImageView>("Image_car");
    btnStart = find.as<qb::ImageView>("Image_btnStart");
    btnPause = find.as<qb::ImageView>("Image_btnPause");
    tree = find.as<qb::ImageView>("Image_tree");
    bombView = find.as<qb::ImageView>("Image_bomb");
    huohua = find.as<qb::ImageView>("Image_huohua");
    fire = find.as<qb::ImageView>("Image_fire");
    if (!find.complete()) {
        return false;
    }
    driveFrames = kit::frameList(className(), kDriveFrames, kBusFrames);
    crashFrames = kit::frameList(className(), kCrashFrames, kBusFrames);
    if (driveFrames.empty() || crashFrames.empty()) {
        return false;
    }

    qb::Size win = winSize();
    qb::Size bus = car->contentSize();
    float roadY = bus.height * 0.7f;
    car->setPosition(bus.width * 0.5f + 10, roadY);
    qb::Vec2 buttons(bus.width * 0.5f + 10,
                     bus.height * 1.2f + btnStart->contentSize().height * 0.6f);
    // Both buttons share one spot, which is what keeps the pause button covered until the start
    // button is dragged away.
    btnStart->setPosition(buttons);
    btnPause->setPosition(buttons);
    tree->setPosition(win.width * 0.5f - 50, roadY);
    float blastX = win.width - huohua->contentSize().width * 0.5f;
    bombView->setPosition(blastX, roadY);
    huohua->setPosition(blastX, roadY);
    fire->runAction(qb::ScaleTo::create(kFireSeconds, kFireScale));

    // These are made after the pictures have been placed, because each keeps the rest point of its
    // picture. The tree moves only up and down, so it can be lifted over the bus but not slid
    // along the road.
    startRest = kit::RestDrag(*btnStart);
    treeRest = kit::RestDrag(*tree, kit::RestDrag::Axes::YOnly);
    return true;
}

qb::Rect Level11::startBox() const {
    return kit::boxOf(*btnStart);
}

qb::Rect Level11::pauseBox() const {
    return kit::boxOf(*btnPause);
}

qb::Rect Level11::treeBox() const {
    qb::Rect box = kit::boxOf(*tree);
    return {box.minX() + 5, box.minY(), box.size.width - 10, box.size.height};
}

// Only a strip 40 high, starting 20 above the bottom of the picture, can collide. With the bus's
// box starting at y 30 the strip runs from 50 to 90, so a tree whose lower edge is lifted well
// above 90 lets the bus through.
qb::Rect Level11::busBand() const {
    qb::Rect box = kit::boxOf(*car);
    return {box.minX() + 4, box.minY() + 20, box.size.width - 8, 40};
}

qb::Rect Level11::blastBox() const {
    return kit::boxOf(*huohua);
}

bool Level11::touchDown(const qb::Touch& touch) {
    qb::log::debug("TouchBegan");
    if (crashed) {
        return false;
    }
    // The finger that held the drag is down again: its lift went unheard (the hint box or an
    // overlay covered the level), so that drag ended there.
    if (touch.id == dragFinger) {
        letGo();
    }
    qb::Vec2 p = touch.location;
    int target = kNothing;
    if (kit::inside(startBox(), p)) {
        UiSounds::buttonClick();
        // A press that resumes the bus leaves target at kNothing, so it does not also begin a
        // drag. Any other press on the button does, and the first of them starts the journey as
        // well.
        if (paused) {
            resumeBus();
        } else {
            if (!started) {
                startJourney();
            }
            target = kStartButton;
        }
    }
    // Tested after the start button, so the tree wins where the two overlap. Before the journey
    // has started it cannot be moved at all.
    if (started && kit::inside(treeBox(), p)) {
        target = kTree;
    }
    // Covered by the start button, the pause button only works once that has been dragged off.
    if (!kit::meets(pauseBox(), startBox()) && kit::inside(pauseBox(), p)) {
        pauseBus();
    }
    if (target != kNothing) {
        // Only one drag runs at a time. The earlier one is put to rest before its target is
        // overwritten, so its picture keeps the place it had reached.
        letGo();
        dragTarget = target;
        dragFinger = touch.id;
        touchStart = p;
        (target == kStartButton ? startRest : treeRest).grab(touchStart);
    }
    return true;
}

void Level11::touchMove(const qb::Touch& touch) {
    if (touch.id != dragFinger) {
        return;
    }
    if (dragTarget == kStartButton) {
        startRest.follow(touch.location);
        // Out of reach, a paused bus could never be started again.
        kit::keepOnScreen(*btnStart);
    } else if (dragTarget == kTree) {
        treeRest.follow(touch.location);
    }
}

void Level11::touchUp(const qb::Touch& touch) {
    qb::log::debug("TouchEnded");
    if (touch.id == dragFinger) {
        letGo();
    }
}

void Level11::letGo() {
    if (dragTarget == kStartButton) {
        startRest.restHere();
    } else if (dragTarget == kTree) {
        treeRest.restHere();
    }
    dragTarget = kNothing;
    dragFinger = -1;
}

void Level11::startJourney() {
    started = true;
    playEngine();
    // The bus starts at half its width plus 10, so it ends 10 past the window's edge: with a
    // window of 960 and a bus of 200 it goes from 110 by 860 to 970.
    float distance = winSize().width - car->contentSize().width * 0.5f;
    car->runAction(qb::Sequence::create(qb::MoveBy::create(kJourneySeconds, {distance, 0}),
                                        callBack(kArrived)));
    // This timer is not touched by pauseBus, so the bomb goes off 12 s after the start even while
    // the bus stands still.
    scheduleOnce("bomb", kBombDelay, [this](float dt) { bomb(dt); });
    schedule("carUpdate", kCarFrameInterval, [this](float dt) { carUpdate(dt); });
    scheduleUpdate();
}

void Level11::pauseBus() {
    UiSounds::buttonClick();
    qb::Stage::get().audio().stopEffect(engineSound);
    // Clearing the handle tells the destructor that there is no loop left to stop.
    engineSound = 0;
    unschedule("carUpdate");
    // No collisions are tested during a pause, so a tree lowered onto the waiting bus causes a
    // crash only if it is still there after resumeBus.
    unscheduleUpdate();
    car->pauseActions();
    paused = true;
}

void Level11::resumeBus() {
    playEngine();
    paused = false;
    schedule("carUpdate", kCarFrameInterval, [this](float dt) { carUpdate(dt); });
    scheduleUpdate();
    car->resumeActions();
}

void Level11::playEngine() {
    if (Global::getGlobalInstance()->soundOn) {
        engineSound = qb::Stage::get().audio().playEffect(kEngine, true);
    }
}

void Level11::update(float) {
    qb::Rect band = busBand();
    // The blast counts only while its picture is visible, whereas the tree counts at all times.
    if (kit::meets(band, treeBox()) || (huohua->isVisible() && kit::meets(band, blastBox()))) {
        crash();
    }
}

void Level11::crash() {
    crashed = true;
    // The counter restarts so that the crash pictures begin with the first. carUpdate stays
    // scheduled, because it is what plays them.
    busFrame = 0;
    unscheduleUpdate();
    // The journey ends for good: no arrival after a crash.
    car->stopAllActions();
}

void Level11::carUpdate(float) {
    if (!crashed) {
        busFrame = kit::nextFrame(busFrame, kBusFrames);
        car->setSpriteFrame(driveFrames[busFrame - 1]);
        return;
    }
    // The five crash pictures take ticks 1 to 5. The sixth tick stops the timers, including a bomb
    // still waiting to go off, so failIn is called once and the last picture stays up.
    ++busFrame;
    if (busFrame <= kBusFrames) {
        car->setSpriteFrame(crashFrames[busFrame - 1]);
        return;
    }
    unscheduleAll();
    failIn(kFailDelay);
}

void Level11::bomb(float) {
    UiSounds::effect(kBoom);
    bombView->setVisible(false);
    huohua->setVisible(true);
    huohua->setScale(kBlastStartScale);
    // The blast grows from 0.3 to full size while it spins and fades for 1.2 s. Fading does not
    // clear the visible flag that update reads, so the callback has to hide the picture before the
    // bus can pass.
    huohua->runAction(
        qb::Sequence::create(qb::Spawn::create(qb::ScaleTo::create(kBlastSeconds, 1.0f),
                                               qb::RotateBy::create(kBlastSeconds, 360),
                                               qb::FadeOut::create(kBlastSeconds)),
                             callBack(kBlastFaded)));
}

void Level11::levelCallback(qb::Node*, int code) {
    if (code == kArrived) {
        handOff(kSuccess);
    } else if (code == kBlastFaded) {
        huohua->setVisible(false);
    }
}

}  // namespace game
