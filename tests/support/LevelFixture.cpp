/*
 * Puts a level on a headless stage and plays it by touches and ticks. Starting swaps the stage,
 * then hands the level to the host, leaving level_ as a borrowed pointer. Look-ups turn a name
 * into a node and a window point, touches are sent there, and until() or outcome() reads what came
 * of them.
 */
#include "tests/support/LevelFixture.h"

#include <cmath>
#include <utility>

#include "game/kit/Boxes.h"

namespace game::test {

qb::HeadlessOptions LevelFixture::optionsFor(qb::Size framePixels) {
    qb::HeadlessOptions options;
    options.framePixels = framePixels;
    return options;
}

void LevelFixture::startStage(qb::HeadlessOptions options) {
    useStage(std::move(options));
    level_ = nullptr;
}

LevelShell* LevelFixture::start(int n, qb::Size framePixels) {
    startStage(optionsFor(framePixels));
    auto level = createLevel(n);
    // Taken before the move below empties `level`; null both when nothing was made and when it is
    // no LevelShell.
    level_ = dynamic_cast<LevelShell*>(level.get());
    EXPECT_NE(level_, nullptr) << "level " << n << " could not be built";
    if (level_) {
        hs().run(std::move(level));
    }
    return level_;
}

qb::Node& LevelFixture::find(std::string_view name) {
    qb::Node* root = level_ ? static_cast<qb::Node*>(level_) : top();
    qb::Node* found = root ? root->findByName(name) : nullptr;
    // The top scene is the second choice, skipped when the first search already covered it.
    if (!found && top() && top() != root) {
        found = top()->findByName(name);
    }
    if (!found) {
        ADD_FAILURE() << "no node " << name << " in " << topName();
        // One blank per type serves every failed look-up, so changes made to it stay.
        return standIn<qb::Widget>();
    }
    return *found;
}

qb::Vec2 LevelFixture::centre(std::string_view name) {
    qb::Rect box = find(name).worldBox();
    return {box.midX(), box.midY()};
}

qb::Rect LevelFixture::boxOf(std::string_view name) {
    return kit::boxOf(find(name));
}

qb::Vec2 LevelFixture::against(const qb::Rect& target, std::string_view item, qb::Vec2 side,
                               float gap) {
    // Half of both sizes makes the boxes touch: widths 100 and 40 with gap 10 put the centres 80
    // apart.
    qb::Size s = boxOf(item).size;
    float dx = 0.5f * (target.size.width + s.width) + gap;
    float dy = 0.5f * (target.size.height + s.height) + gap;
    return kit::centreOf(target) + qb::Vec2{side.x * dx, side.y * dy};
}

bool LevelFixture::near(qb::Vec2 a, qb::Vec2 b) {
    return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f;
}

void LevelFixture::drag(qb::Vec2 from, qb::Vec2 to, int steps, int id) {
    press(from, id);
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        moveTo(from + (to - from) * t, id);
    }
    last_ = to;
}

void LevelFixture::swipe(qb::Vec2 from, qb::Vec2 by, int steps) {
    drag(from, from + by, steps);
    release(from + by);
}

bool LevelFixture::until(double s, const std::function<bool()>& done) {
    int frames = static_cast<int>(s * 60 + 0.5);
    for (int i = 0; i < frames && !done(); ++i) {
        hs().ticks(1);
    }
    // Asked once more, so that a condition met by the last tick counts.
    return done();
}

int LevelFixture::outcome() {
    auto* overlay = dynamic_cast<SucFaiPauLayer*>(top());
    return overlay ? overlay->outcome : 0;
}

void LevelFixture::openHint() {
    tap("Button_prompt");
    seconds(0.7);
}

void LevelFixture::closeHint() {
    tap("Button_close");
    seconds(0.7);
}

}  // namespace game::test
