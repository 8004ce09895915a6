/*
 * Plays a ball-throwing game with a stand that can be swiped closer. Holding a finger down raises
 * a needle, and lifting it starts the throw. The needle and the ball move on every update, while a
 * slower timer steps the shooter through breathing, charging and throwing and launches the ball at
 * the end. Touches, update and timer meet in shared state: the charging flag, the shooter's state
 * and the ball's visibility, which marks a ball in flight. Only balls finished with the stand
 * close lower the count that wins.
 */
#include "game/levels/Level3.h"

#include <algorithm>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "game/common/UiSounds.h"
#include "game/kit/Boxes.h"
#include "game/kit/Frames.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
const std::string kGrabSound = "sounds/shootball.mp3";

qb::Size winSize() {
    return qb::Stage::get().winSize();
}
}  // namespace

float Level3::closeX() const {
    return winSize().width * 0.5f - 30;
}

float Level3::stopX() const {
    return winSize().width * 0.5f + 15;
}

// An exact comparison: the stand counts as far at home and all through its slide, and as close
// only at precisely closeX.
bool Level3::standIsClose() const {
    return jia->positionX() == closeX();
}

bool Level3::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    hero = find.as<qb::ImageView>("Image_hero");
    ball = find.as<qb::ImageView>("Image_ball");
    jia = find.as<qb::ImageView>("Image_jia");
    kuang = find.as<qb::ImageView>("Image_kuang");
    number = find.as<qb::ImageView>("Image_number");
    bar = find.as<qb::ImageView>("Image_bar");
    zhen = find.as<qb::ImageView>("Image_zhen");
    auto* jifen = find.as<qb::ImageView>("Image_jifen");
    if (!find.complete()) {
        return false;
    }
    qb::Size win = winSize();
    // The layout is drawn for the design width; the shooter and his ball keep their distance
    // from the right edge, as the board and the bar do, so no window puts him on the stand.
    float shift = win.width - levelRoot->contentSize().width;
    hero->setPositionX(hero->positionX() + shift);
    ball->setPositionX(ball->positionX() + shift);

    // Leaves the stand's left edge 30 units outside the window.
    jia->setPositionX(jia->contentSize().width * 0.5f - 30);
    qb::Size board = jifen->contentSize();
    jifen->setPosition(win.width - 2 * board.width, win.height - 0.7f * board.height);
    bar->setPosition(win.width - 2.3f * bar->contentSize().width, win.height * 0.5f);
    zhen->setPositionY(kNeedleMargin);

    scheduleUpdate();
    schedule("renwuAction", kShooterInterval, [this](float dt) { renwuAction(dt); });
    return true;
}

bool Level3::touchDown(const qb::Touch& touch) {
    touchStart = touch.location;
    // The stand has first claim on a touch, but only while it is left of its close place. Once
    // there, a touch on it charges a throw like one anywhere else.
    if (kit::inside(kit::boxOf(*jia), touchStart) && !standGrabbed && jia->positionX() < closeX()) {
        standGrabbed = true;
        UiSounds::effect(kGrabSound);
        return true;
    }
    // No throw can be charged while the stand is held or sliding, or while a ball is in flight.
    if (standGrabbed || ball->isVisible()) {
        return false;
    }
    charging = true;
    shooterFrame = 0;
    return true;
}

void Level3::touchMove(const qb::Touch& touch) {
    if (!standGrabbed || standMoved || touch.location.x - touchStart.x < kSwipeDistance) {
        return;
    }
    // Never cleared again, so the slide runs once. standGrabbed stays set until the slide's
    // callback, which keeps throws out meanwhile.
    standMoved = true;
    jia->runAction(
        qb::Sequence::create(qb::MoveTo::create(kStandMoveSeconds, {closeX(), jia->positionY()}),
                             callBack(kStandArrived)));
}

void Level3::touchUp(const qb::Touch&) {
    // The timer notices the release by finding state 2 with charging off. A tap that ends before
    // any tick saw it charging never sets state 2, and no throw follows.
    charging = false;
    shooterFrame = 0;
    // A hold on the stand that never became a swipe ends with its finger; otherwise no touch
    // would ever be taken again.
    letGoOfStand();
}

void Level3::onHintOpened() {
    // The paused level never hears a finger lifted while the hint box is open, so a hold on the
    // stand ends here rather than with that lost release.
    letGoOfStand();
}

void Level3::letGoOfStand() {
    if (standGrabbed && !standMoved) {
        standGrabbed = false;
    }
}

void Level3::levelCallback(qb::Node*, int code) {
    if (code == kStandArrived) {
        standGrabbed = false;
    }
}

void Level3::update(float) {
    moveNeedle();
    if (ball->isVisible()) {
        moveBall();
    }
}

void Level3::moveNeedle() {
    float y = zhen->positionY();
    if (charging) {
        y = std::min(y + kNeedleRise, bar->contentSize().height - kNeedleMargin);
        // Keeps the height reached while charging; the needle sinks after the release, but power
        // does not.
        power = y;
    } else {
        y = std::max(y - kNeedleFall, kNeedleMargin);
    }
    zhen->setPositionY(y);
}

void Level3::moveBall() {
    // Speeds are in units per update; the elapsed time isn't used.
    ballSpeedY -= kGravity;
    qb::Vec2 at = ball->position();
    // With the stand close, a ball at or left of stopX drops straight down. In a window 960 wide
    // that line is at 495: with power 200 a ball at 500 steps to 480, then only falls.
    if (!(standIsClose() && at.x <= stopX())) {
        at.x -= power / 10;
    }
    at.y += ballSpeedY;
    ball->setPosition(at);
    // The right edge needs no test, since the ball only moves left or straight up and down.
    if (at.y < 0 || at.x < 0 || at.y > winSize().height) {
        ballOut();
    }
}

void Level3::ballOut() {
    ball->setVisible(false);
    ball->setPosition(ballStart);
    // With the stand close each finished ball counts, wherever it came down; with the stand far
    // none does.
    if (standIsClose()) {
        --shotsLeft;
        if (shotsLeft <= 0) {
            // Keeps the number picture in range, as the line at the end still shows a frame after
            // the win.
            shotsLeft = 1;
            handOff(kSuccess);
        }
    }
    kit::showFrame(*number, "number%d.png", shotsLeft);
}

void Level3::renwuAction(float) {
    if (charging) {
        shooterFrame = std::min(shooterFrame + 1, 3);
        kit::showFrame(*hero, "renxuli%d.png", shooterFrame);
        shooterState = 2;
    } else {
        ++shooterFrame;
        if (shooterState == 2) {
            shooterState = 3;
        }
        // The release reset the frame to 0, so the next five ticks show throwing frames 1 to 5 and
        // the sixth launches the ball.
        if (shooterState == 3 && shooterFrame <= 5) {
            kit::showFrame(*hero, "renshoot%d.png", shooterFrame);
        } else if (shooterState == 3) {
            launch();
            return;
        } else {
            if (shooterFrame > 4) {
                shooterFrame = 1;
            }
            kit::showFrame(*hero, "renhuxi%d.png", shooterFrame);
        }
    }
    // The net's four frames play once per ball, starting after the launch rather than when the
    // ball arrives.
    if (standIsClose() && ball->isVisible()) {
        ++netFrame;
        if (netFrame <= 4) {
            kit::showFrame(*kuang, "kuang%d.png", netFrame);
        }
    }
}

void Level3::launch() {
    netFrame = 0;
    ball->setVisible(true);
    // Remembered so that ballOut can put the ball back for the next throw.
    ballStart = ball->position();
    shooterFrame = 0;
    shooterState = 1;
    // The upward speed comes from the needle as it stands now, after sinking during the throw,
    // while the sideways speed uses power.
    ballSpeedY = zhen->positionY() / 100;
}

}  // namespace game
