/*
 * Scales the drag until its sideways part equals `reach`: drag (10, -20) with reach 100 gives
 * (100, -200).
 */
#include "game/kit/Fling.h"

#include <cmath>

namespace game::kit {

qb::Vec2 flingOffset(qb::Vec2 drag, float reach) {
    float up = drag.y > 0 ? 1.0f : -1.0f;
    if (drag.x == 0) {
        return {0, up * reach};
    }
    return {drag.x > 0 ? reach : -reach, up * reach * std::abs(drag.y) / std::abs(drag.x)};
}

}  // namespace game::kit
