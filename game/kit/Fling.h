#pragma once

#include "engine/core/Geometry.h"

namespace game::kit {

// Where a flicked picture flies: `reach` across, left or right as the finger went, and up or
// down along the finger's slope (so a steep flick flies far up); straight up or down by `reach`
// for a flick with no sideways part. A flick with no upward part counts as downward.
qb::Vec2 flingOffset(qb::Vec2 drag, float reach);

}  // namespace game::kit
