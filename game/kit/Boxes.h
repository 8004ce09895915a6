#pragma once

#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"

// Boxes and strips the levels test touches and overlaps against. Every box is in window
// coordinates (like a touch) and made of the node's unscaled content size centred on its
// position, so a mirrored or scaled node keeps the box its picture has at scale 1. Edges count:
// a point on an edge is inside, boxes that share an edge meet.
namespace game::kit {

// The node's box where it stands now.
qb::Rect boxOf(const qb::Node& node);
// The box the node would have at `position` (in its parent's space): "the box before this move".
qb::Rect boxAt(const qb::Node& node, qb::Vec2 position);
// The node's box expressed in the space of `space` (a box to compare with that node's children).
qb::Rect boxIn(const qb::Node& node, const qb::Node& space);

// A box of `width` x `height` centred on `centre`.
qb::Rect boxAround(qb::Vec2 centre, float width, float height);
// The strip of `thickness` along one edge of `box`, inside it.
qb::Rect topStrip(const qb::Rect& box, float thickness);
qb::Rect bottomStrip(const qb::Rect& box, float thickness);
qb::Rect leftStrip(const qb::Rect& box, float thickness);
qb::Rect rightStrip(const qb::Rect& box, float thickness);
// The horizontal strip of `box`'s width reaching `halfHeight` above and below the line y = centreY.
qb::Rect stripAroundY(const qb::Rect& box, float centreY, float halfHeight);
// The vertical strip of `box`'s height reaching `halfWidth` left and right of the line x = centreX.
qb::Rect stripAroundX(const qb::Rect& box, float centreX, float halfWidth);

// Edges included: boxes that touch at an edge or a corner meet.
bool meets(const qb::Rect& a, const qb::Rect& b);
bool inside(const qb::Rect& box, qb::Vec2 point);

// The middle of a box.
qb::Vec2 centreOf(const qb::Rect& box);

}  // namespace game::kit
