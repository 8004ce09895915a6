#pragma once

#include "engine/scene/Node.h"

namespace game::kit {

// Moves `node` the least it takes for its box (boxOf) to lie wholly inside the window, so that a
// picture the level cannot be solved without is never dragged out of the finger's reach.
void keepOnScreen(qb::Node& node);

}  // namespace game::kit
