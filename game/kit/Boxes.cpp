/*
 * Turns a node's position and unscaled content size into window-space rectangles, then cuts strips
 * from them or tests them. boxOf and boxIn go through boxAt, which asks the parent to convert the
 * position, so the results can be compared across parents.
 */
#include "game/kit/Boxes.h"

namespace game::kit {

qb::Rect boxAt(const qb::Node& node, qb::Vec2 position) {
    // A node without a parent has its position taken as window coordinates already.
    qb::Vec2 at = node.parent() ? node.parent()->toWorldSpace(position) : position;
    qb::Size size = node.contentSize();
    return boxAround(at, size.width, size.height);
}

qb::Rect boxOf(const qb::Node& node) {
    return boxAt(node, node.position());
}

qb::Rect boxIn(const qb::Node& node, const qb::Node& space) {
    qb::Rect world = boxOf(node);
    qb::Vec2 low = space.toNodeSpace(world.origin);
    // Converting both corners, not just the origin, carries the scale of `space` into the width
    // and height.
    qb::Vec2 high = space.toNodeSpace({world.maxX(), world.maxY()});
    return {low, qb::Size(high.x - low.x, high.y - low.y)};
}

qb::Rect boxAround(qb::Vec2 centre, float width, float height) {
    return {centre.x - width * 0.5f, centre.y - height * 0.5f, width, height};
}

qb::Rect topStrip(const qb::Rect& box, float thickness) {
    // y grows upward, so the top is maxY: a box from 0 to 100 with thickness 10 gives 90 to 100.
    return {box.minX(), box.maxY() - thickness, box.size.width, thickness};
}

qb::Rect bottomStrip(const qb::Rect& box, float thickness) {
    return {box.minX(), box.minY(), box.size.width, thickness};
}

qb::Rect leftStrip(const qb::Rect& box, float thickness) {
    return {box.minX(), box.minY(), thickness, box.size.height};
}

qb::Rect rightStrip(const qb::Rect& box, float thickness) {
    return {box.maxX() - thickness, box.minY(), thickness, box.size.height};
}

qb::Rect stripAroundY(const qb::Rect& box, float centreY, float halfHeight) {
    return {box.minX(), centreY - halfHeight, box.size.width, 2 * halfHeight};
}

qb::Rect stripAroundX(const qb::Rect& box, float centreX, float halfWidth) {
    return {centreX - halfWidth, box.minY(), 2 * halfWidth, box.size.height};
}

bool meets(const qb::Rect& a, const qb::Rect& b) {
    return a.intersects(b);
}

bool inside(const qb::Rect& box, qb::Vec2 point) {
    return box.contains(point);
}

qb::Vec2 centreOf(const qb::Rect& box) {
    return {box.midX(), box.midY()};
}

}  // namespace game::kit
