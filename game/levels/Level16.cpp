/*
 * Runs a river scene that two touches can end: pressing the man on the bank loses, dragging the
 * stone onto the swimmer wins. The swimmer's visibility is the shared switch: both endings need
 * him visible and both hide him, so whichever starts first shuts out the other. One repeating
 * timer animates the men and carries the losing fall; a second, started by the rope throw, counts
 * the climb. Both endings stop the timers before the result is handed off.
 */
#include "game/levels/Level16.h"

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "game/kit/Boxes.h"
#include "game/kit/Frames.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
constexpr const char* kCallerFrames = "souzihujiu%d.png";
constexpr int kCallerFrameCount = 4;
constexpr const char* kSwimmerFrames = "qiujiu%d.png";
constexpr const char* kRescuerFrames = "jiuren%d.png";
constexpr const char* kRopeFrames = "pashengzi%d.png";
// The stone with the rope it hangs by running up from its knot to its top edge.
constexpr const char* kHungStone = "l16_stone_hung.png";
constexpr int kTwoFrames = 2;

// Returns its argument unchanged; letGo passes it to glideHome so that the stone's way home keeps
// an even pace.
float linear(float t) {
    return t;
}
}  // namespace

bool Level16::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    water = find.as<qb::ImageView>("Image_water");
    waterUp = find.as<qb::ImageView>("Image_waterup");
    swimmer = find.as<qb::ImageView>("Image_waterman");
    leftBank = find.as<qb::ImageView>("Image_left");
    rightBank = find.as<qb::ImageView>("Image_right");
    tree = find.as<qb::ImageView>("Image_tree");
    caller = find.as<qb::ImageView>("Image_man");
    stone = find.as<qb::ImageView>("Image_stone");
    rescuer = find.as<qb::ImageView>("Image_pazheRen");
    pulled = find.as<qb::ImageView>("Image_beila");
    rope = find.as<qb::ImageView>("Image_paRope");
    ashore = find.as<qb::ImageView>("Image_shangan");
    // A missing widget ends the build here, before any of the pointers above is used.
    if (!find.complete()) {
        return false;
    }
    // Every frame the timers will show must be there before the first tick.
    if (kit::frameList(className(), kCallerFrames, kCallerFrameCount).empty() ||
        kit::frameList(className(), kSwimmerFrames, kTwoFrames).empty() ||
        kit::frameList(className(), kRescuerFrames, kTwoFrames).empty() ||
        kit::frameList(className(), kRopeFrames, kTwoFrames).empty()) {
        return false;
    }
    placeScene();
    schedule("rightRen", kTick, [this](float dt) { rightRen(dt); });
    return true;
}

void Level16::placeScene() {
    qb::Size win = qb::Stage::get().winSize();
    float middle = win.width * 0.5f;
    water->setPositionX(middle);
    waterUp->setPositionX(middle);
    swimmer->setPositionX(middle);
    qb::Size s = leftBank->contentSize();
    leftBank->setPosition(s.width * 0.5f, s.height * 0.5f);
    s = rightBank->contentSize();
    rightBank->setPosition(win.width - s.width * 0.5f, s.height * 0.5f);
    s = tree->contentSize();
    tree->setPosition(middle, win.height - s.height * 0.5f);
    s = caller->contentSize();
    // Positions are picture centres, so a factor above one half leaves a gap at the edge. In a
    // window 640 high, a man 200 high is centred at 640 - 120 = 520, with his top 20 below the
    // window's.
    caller->setPosition(win.width - s.width * 1.5f, win.height - s.height * 0.6f);
    s = stone->contentSize();
    stone->setPosition(s.width * 0.5f, win.height - s.height * 0.8f);
    // Must follow the placing of the stone: the spot it has now is the home it later glides back
    // to.
    stoneDrag = kit::RestDrag(*stone);
}

bool Level16::touchDown(const qb::Touch& touch) {
    if (dragFinger >= 0 && touch.id != dragFinger) {
        return false;
    }
    qb::log::debug("TouchBegan");
    // The stone is tested before the man, so it wins where their boxes overlap. Once it hangs on
    // the rope a finger can still take hold of it here, but touchMove and letGo then leave it in
    // place.
    if (kit::inside(kit::boxOf(*stone), touch.location)) {
        dragTarget = kStone;
        dragFinger = touch.id;
        stoneDrag.grab(touch.location);
    } else if (kit::inside(kit::boxOf(*caller), touch.location) && swimmer->isVisible()) {
        jumpIn();
    }
    return true;
}

void Level16::touchMove(const qb::Touch& touch) {
    if (dragTarget != kStone || touch.id != dragFinger || !stoneDraggable) {
        return;
    }
    // The stone reaches him by where it was before this move.
    qb::Rect before = kit::boxAt(*stone, stoneDrag.follow(touch.location));
    if (kit::meets(before, kit::boxOf(*swimmer)) && swimmer->isVisible()) {
        throwRope();
    }
}

void Level16::touchUp(const qb::Touch& touch) {
    qb::log::debug("TouchEnded");
    if (touch.id == dragFinger) {
        letGo();
    }
}

void Level16::letGo() {
    // After throwRope the finger may still be down with the drag on. Testing stoneDraggable keeps
    // its release from pulling the hanging stone back to the bank.
    if (dragTarget == kStone && stoneDraggable) {
        stoneDrag.glideHome(kSpringSeconds, linear);
    }
    dragTarget = kNothing;
    dragFinger = -1;
}

void Level16::onHintOpened() {
    // A finger lifted while the box is open is never heard by the paused level.
    letGo();
}

// Only swaps pictures: rightRen finds the rescuer visible on its next tick and starts the fall
// from there.
void Level16::jumpIn() {
    caller->setVisible(false);
    rescuer->setVisible(true);
    swimmer->setVisible(false);
    pulled->setVisible(true);
}

void Level16::throwRope() {
    // Stops touchMove from following the finger, which would otherwise fight the move to the
    // rope's end.
    stoneDraggable = false;
    swimmer->setVisible(false);
    rope->setVisible(true);
    qb::Vec2 ropeAt = kit::centreOf(kit::boxOf(*rope));
    // Half of each height, so that the stone's top edge meets the rope's lower end: a rope 200
    // high and a stone 60 high put the centres 130 apart.
    float below = rope->contentSize().height * 0.5f + stone->contentSize().height * 0.5f;
    // The rope's centre is in window coordinates, while MoveTo works in the space of the stone's
    // parent.
    qb::Vec2 hangAt = stone->parent()->toNodeSpace({ropeAt.x, ropeAt.y - below});
    stone->runAction(qb::MoveTo::create(kHangSeconds, hangAt));
    kit::showFrame(*stone, kHungStone);
    // It hangs in the river now, under the water like the swimmer was.
    stone->setLocalZOrder(swimmer->localZOrder());
    schedule("leftMan", kTick, [this](float dt) { leftMan(dt); });
}

void Level16::rightRen(float) {
    if (caller->isVisible()) {
        callerFrame = kit::nextFrame(callerFrame, kCallerFrameCount);
        kit::showFrame(*caller, kCallerFrames, callerFrame);
    }
    if (swimmer->isVisible()) {
        swimmerFrame = kit::nextFrame(swimmerFrame, kTwoFrames);
        kit::showFrame(*swimmer, kSwimmerFrames, swimmerFrame);
    }
    if (!rescuer->isVisible()) {
        return;
    }
    rescuerFrame = kit::nextFrame(rescuerFrame, kTwoFrames);
    // The step grows by 3.1 each tick: 3.1, then 6.2, then 9.3, so after three ticks the pair is
    // 18.6 lower and 6 further left. Both get the same step and stay together.
    fallStep -= kFallGrowth;
    kit::showFrame(*rescuer, kRescuerFrames, rescuerFrame);
    qb::Vec2 step{-kDrift, fallStep};
    pulled->setPosition(pulled->position() + step);
    rescuer->setPosition(rescuer->position() + step);
    // The level is lost once the rescuer's centre has sunk below the window. Stopping the timers
    // first keeps a later tick from handing off again.
    if (kit::centreOf(kit::boxOf(*rescuer)).y < 0) {
        unscheduleAll();
        handOff(kFailure);
    }
}

void Level16::leftMan(float) {
    ropeFrame = kit::nextFrame(ropeFrame, kTwoFrames);
    ++climbTicks;
    kit::showFrame(*rope, kRopeFrames, ropeFrame);
    // Tick 40 comes 6 seconds into the climb. The stone's 0.1 second move to the rope is long over
    // by then, so it can't overwrite the new height.
    if (climbTicks == kRopeRiseTick) {
        rope->setPositionY(rope->positionY() + kRopeRise);
        // It hangs at the rope's end and rises with it.
        stone->setPositionY(stone->positionY() + kRopeRise);
    }
    // Tick 80 comes after 12 seconds. This also stops rightRen, which has kept the man on the bank
    // moving during the climb.
    if (climbTicks == kAshoreTick) {
        unscheduleAll();
        rope->setVisible(false);
        ashore->setVisible(true);
        // The wait is an action, not a timer; when its 0.8 seconds are up, the callback reaches
        // levelCallback, which hands off the win.
        ashore->runAction(
            qb::Sequence::create(qb::DelayTime::create(kAshoreSeconds), callBack(kSafeAshore)));
    }
}

void Level16::levelCallback(qb::Node*, int code) {
    if (code == kSafeAshore) {
        handOff(kSuccess);
    }
}

}  // namespace game
