#include "game/kit/OnScreen.h"

#include <algorithm>

#include "engine/scene/Stage.h"
#include "game/kit/Boxes.h"

namespace game::kit {

namespace {
// How far [low, high] must shift to lie within [0, limit]; a span wider than the window keeps
// its low end at 0.
float shiftInto(float low, float high, float limit) {
    if (low < 0) {
        return -low;
    }
    return high > limit ? std::max(limit - high, -low) : 0.0f;
}
}  // namespace

void keepOnScreen(qb::Node& node) {
    qb::Size win = qb::Stage::get().winSize();
    qb::Rect box = boxOf(node);
    qb::Vec2 by{shiftInto(box.minX(), box.maxX(), win.width),
                shiftInto(box.minY(), box.maxY(), win.height)};
    if (by.x == 0 && by.y == 0) {
        return;
    }
    qb::Node* parent = node.parent();
    qb::Vec2 at = parent ? parent->toWorldSpace(node.position()) : node.position();
    at = at + by;
    node.setPosition(parent ? parent->toNodeSpace(at) : at);
}

}  // namespace game::kit
