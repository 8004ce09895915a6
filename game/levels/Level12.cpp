#include "game/levels/Level12.h"

#include <algorithm>

#include "engine/scene/Stage.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
// The edge of the window kept clear beside each group of spectators.
constexpr float kCrowdMargin = 10.0f;

bool travelled(qb::Vec2 from, qb::Vec2 to, float distance) {
    qb::Vec2 d = to - from;
    return d.x * d.x + d.y * d.y >= distance * distance;
}
}  // namespace

bool Level12::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    lamp = find.as<qb::ImageView>("Image_deng");
    leftCrowd = find.as<qb::ImageView>("Image_leftMan");
    rightCrowd = find.as<qb::ImageView>("Image_rightMan");
    figure = find.as<qb::ImageView>("Image_hero");
    stage = find.as<qb::ImageView>("Image_wutai");
    if (!find.complete() || !loadFrames()) {
        return false;
    }
    place();
    schedule("scheduleTimerGo", kLampSeconds, [this](float dt) { scheduleTimerGo(dt); });
    schedule(
        "scheduleTimerGoRen", kFigureSeconds, [this](float dt) { scheduleTimerGoRen(dt); },
        qb::kForever, kFigureDelay);
    return true;
}

bool Level12::loadFrames() {
    dimLamp = kit::frameList(className(), "pandeng%d.png", kLampFrames);
    brightLamp = kit::frameList(className(), "soudeng%d.png", kLampFrames);
    facingLeft = kit::frameList(className(), "leftguanzhong%d.png", kStageFrames);
    facingRight = kit::frameList(className(), "rightguanzhong%d.png", kStageFrames);
    stageFrames = kit::frameList(className(), "wutai%d.png", kStageFrames);
    plainFigure = kit::frameList(className(), "fatren%d.png", kFigureFrames);
    shiningFigure = kit::frameList(className(), "sourenhuxi%d.png", kFigureFrames);
    const kit::FrameList* all[] = {&dimLamp,     &brightLamp,  &facingLeft,   &facingRight,
                                   &stageFrames, &plainFigure, &shiningFigure};
    return std::none_of(std::begin(all), std::end(all), [](auto* l) { return l->empty(); });
}

void Level12::place() {
    qb::Size win = qb::Stage::get().winSize();
    // The beam stays on the stage however far the background was widened.
    lamp->setPosition(win.width * 0.5f, win.height * 0.5f);
    lamp->setScaleX(backgroundScale());
    leftCrowd->setPositionX(leftCrowd->contentSize().width * 0.5f + kCrowdMargin);
    rightCrowd->setPositionX(win.width - rightCrowd->contentSize().width * 0.5f - kCrowdMargin);
    figure->setPositionX(win.width * 0.5f);
    stage->setPositionX(win.width * 0.5f);
}

void Level12::touchesDown(const std::vector<qb::Touch>& touches) {
    // Each finger is measured from where it went down itself: on a phone the second finger
    // usually arrives in an event of its own.
    for (const qb::Touch& t : touches) {
        std::erase_if(fingers, [&](const Finger& f) { return f.id == t.id; });
        fingers.push_back({t.id, t.location, t.location});
    }
}

void Level12::touchesMove(const std::vector<qb::Touch>& touches) {
    for (const qb::Touch& t : touches) {
        for (Finger& f : fingers) {
            if (f.id == t.id) {
                f.now = t.location;
            }
        }
    }
    if (solved || !spread()) {
        return;
    }
    solved = true;
    succeedIn(kSuccessDelay);
}

void Level12::touchesUp(const std::vector<qb::Touch>& touches) {
    for (const qb::Touch& t : touches) {
        std::erase_if(fingers, [&](const Finger& f) { return f.id == t.id; });
    }
}

void Level12::onHintOpened() {
    // The paused level never hears these fingers lifted; a finger that was down before the box
    // opened starts afresh when it goes down again.
    fingers.clear();
}

bool Level12::spread() const {
    if (fingers.size() < 2) {
        return false;
    }
    return travelled(fingers[0].start, fingers[0].now, kSpread) &&
           travelled(fingers[1].start, fingers[1].now, kSpread);
}

void Level12::scheduleTimerGo(float) {
    lampFrame = kit::nextFrame(lampFrame, kLampFrames);
    stageFrame = kit::nextFrame(stageFrame, kStageFrames);
    int i = stageFrame - 1;
    if (!solved) {
        lamp->setSpriteFrame(dimLamp[lampFrame - 1]);
        leftCrowd->setSpriteFrame(facingLeft[i]);
        rightCrowd->setSpriteFrame(facingRight[i]);
    } else {
        // Both groups turn to the stage: each takes the other's pictures.
        lamp->setSpriteFrame(brightLamp[lampFrame - 1]);
        leftCrowd->setSpriteFrame(facingRight[i]);
        rightCrowd->setSpriteFrame(facingLeft[i]);
    }
    stage->setSpriteFrame(stageFrames[i]);
}

void Level12::scheduleTimerGoRen(float) {
    heroFrame = kit::nextFrame(heroFrame, kFigureFrames);
    figure->setSpriteFrame((solved ? shiningFigure : plainFigure)[heroFrame - 1]);
}

}  // namespace game
