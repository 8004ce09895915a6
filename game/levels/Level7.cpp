#include "game/levels/Level7.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/RotateBy.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "game/common/UiSounds.h"
#include "game/kit/Boxes.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
// A picture's box in the board's space, where all of the level's tests are made.
qb::Rect boxOnBoard(const qb::Node& node) {
    qb::Size size = node.contentSize();
    return kit::boxAround(node.position(), size.width, size.height);
}
}  // namespace

bool Level7::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    kuang = find.as<qb::ImageView>("Image_kuang");
    qb::Widget* leftSide = find("Image_left");
    qb::Widget* rightSide = find("Image_right");
    shield = find.as<qb::ImageView>("Image_baohu");
    goal = find.as<qb::ImageView>("Image_tou1");
    leftPlank = find.as<qb::ImageView>("Image_banzuo");
    rightPlank = find.as<qb::ImageView>("Image_banyou");
    mover = find.as<qb::ImageView>("Image_tou");
    if (!find.complete()) {
        return false;
    }

    qb::Size win = qb::Stage::get().winSize();
    kuang->setPosition(win.width * 0.5f, win.height * 0.5f);
    qb::Size board = kuang->contentSize();
    leftSide->setPosition(5 - leftSide->contentSize().width * 0.5f, board.height * 0.5f);
    rightSide->setPosition(board.width - 5 + rightSide->contentSize().width * 0.5f,
                           board.height * 0.5f);
    shield->setPosition(board.width * 0.5f, board.height - shield->contentSize().height * 0.5f);
    goal->setPosition(board.width * 0.5f, board.height - goal->contentSize().height * 0.5f);
    goalStart = goal->position();
    // The halves hinge at their outer ends and meet on the centre line.
    leftPlank->setPositionX(board.width * 0.5f - leftPlank->contentSize().width);
    leftPlankStart = leftPlank->position();
    rightPlank->setPositionX(board.width * 0.5f + rightPlank->contentSize().width);
    rightPlankStart = rightPlank->position();
    mover->setPositionX(board.width * 0.5f);
    moverStart = mover->position();

    scheduleUpdate();
    return true;
}

float Level7::horizontalStep() const {
    return kStep * std::fabs(launchPoint.x - moverStart.x) / (launchPoint.y - moverStart.y);
}

qb::Rect Level7::trapdoorBox() const {
    qb::Vec2 at = leftPlank->position();
    qb::Size size = leftPlank->contentSize();
    return {at.x, at.y - size.height * 0.5f, 2 * size.width, size.height};
}

bool Level7::touchDown(const qb::Touch& touch) {
    qb::log::debug("TouchBegan");
    qb::Vec2 p = kuang->toNodeSpace(touch.location);
    if (!launched && p.y > moverStart.y) {
        launch(p);
        return true;
    }
    if (!shield->isVisible() && kit::inside(boxOnBoard(*goal), p)) {
        goalGrabPoint = p;
        dragMode = kDragGoal;
    }
    // Where the trapdoor and the goal overlap, the trapdoor is the one picked up.
    if (kit::inside(trapdoorBox(), p)) {
        trapdoorGrabPoint = p;
        dragMode = kDragTrapdoor;
    }
    return true;
}

void Level7::touchMove(const qb::Touch& touch) {
    qb::log::debug("TouchMoved");
    qb::Vec2 p = kuang->toNodeSpace(touch.location);
    // Every drag starts again from where the pieces stood when the level was built.
    if (dragMode == kDragGoal) {
        goal->setPosition(goalStart + (p - goalGrabPoint));
    } else if (dragMode == kDragTrapdoor) {
        float dx = p.x - trapdoorGrabPoint.x;
        leftPlank->setPosition(leftPlankStart.x + dx, leftPlankStart.y);
        rightPlank->setPosition(rightPlankStart.x + dx, rightPlankStart.y);
    }
}

void Level7::touchUp(const qb::Touch&) {
    qb::log::debug("TouchEnded");
    dragMode = kNoDrag;
}

void Level7::launch(qb::Vec2 p) {
    UiSounds::effect(UiSounds::kButton);
    launchPoint = p;
    dirX = p.x - moverStart.x >= 0 ? 1 : -1;
    launched = true;
}

void Level7::update(float) {
    if (!launched) {
        return;
    }
    qb::Vec2 at = mover->position();
    qb::Size size = mover->contentSize();
    qb::Size board = kuang->contentSize();
    qb::Rect moverBox = kit::boxAround(at, size.width, size.height);

    if (!trapdoorOpened && !shield->isVisible() && kit::meets(moverBox, trapdoorBox())) {
        openTrapdoor();
    }
    if (kit::meets(moverBox, boxOnBoard(*goal))) {
        reachGoal();
        return;
    }
    if (shield->isVisible() && kit::meets(boxOnBoard(*shield), moverBox)) {
        dirX = -dirX;
        shield->setVisible(false);
    }
    if (at.x + size.width * 0.5f > board.width) {
        dirX = -dirX;
    }
    if (at.x - size.width * 0.5f < 0) {
        dirX = -dirX;
    }
    if (at.y + size.height * 0.5f > board.height) {
        dirY = -dirY;
    }
    if (at.y - size.height * 0.5f < 0) {
        callbackToSucOrFail(this, kFailure);
    }

    at.x += static_cast<float>(dirX) * horizontalStep();
    at.y += static_cast<float>(dirY) * kStep;
    // A launch only just above the ball makes the step wider than the board, and the ball would
    // land far outside it between two tests of the walls. Held at the side, it turns on the next
    // tick; a step up to half the ball never gets here, so ordinary paths stay as they are.
    at.x = std::clamp(at.x, 0.0f, board.width);
    mover->setPosition(at);
}

void Level7::openTrapdoor() {
    leftPlank->runAction(qb::RotateBy::create(kSwingSeconds, kSwingDegrees));
    rightPlank->runAction(qb::RotateBy::create(kSwingSeconds, -kSwingDegrees));
    trapdoorOpened = true;
}

void Level7::reachGoal() {
    qb::log::debug("SUCCESS");
    mover->setVisible(false);
    goal->setVisible(false);
    // The level's own timer is the per-frame step; the shell's "level" message, when a quick
    // win comes before it, still goes out.
    unscheduleUpdate();
    succeedIn(kSuccessDelay);
}

}  // namespace game
