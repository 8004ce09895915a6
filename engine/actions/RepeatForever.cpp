#include "engine/actions/RepeatForever.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace qb {

RefPtr<RepeatForever> RepeatForever::create(RefPtr<IntervalAction> action) {
    if (!action) {
        log::warn("RepeatForever: no action to repeat");
        return nullptr;
    }
    return RefPtr<RepeatForever>(new RepeatForever(std::move(action)));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    action_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    action_->step(dt);
    while (target_ && action_->isDone()) {
        double over = std::max(0.0, action_->elapsed() - action_->duration());
        action_->startWithTarget(target_);
        // An action of no duration runs once a tick, not endlessly within one.
        if (action_->duration() <= 0) {
            return;
        }
        // Even with nothing left over: the next run shows its start at once (a first frame).
        action_->step(static_cast<float>(over));
    }
}

void RepeatForever::stop() {
    if (target_) {
        action_->stop();
    }
    Action::stop();
}

}  // namespace qb
