/*
 * Reads the node's opacity at the start and writes a value between it and the target on each
 * update.
 */
#include "engine/actions/FadeTo.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Tween.h"
#include "engine/scene/Node.h"

namespace qb {

RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
    return RefPtr<FadeTo>(new FadeTo(duration, opacity));
}

void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->opacity();
}

void FadeTo::update(float t) {
    if (target_) {
        // An overshooting easing can leave 0 to 255, and converting such a float to uint8_t is
        // undefined, hence the clamp.
        float o = std::clamp(std::round(tween(from_, static_cast<float>(to_), t)), 0.0f, 255.0f);
        target_->setOpacity(static_cast<uint8_t>(o));
    }
}

}  // namespace qb
