/*
 * Maps overall progress onto runs of one inner action: update finishes each run whose end has
 * passed, restarts the action for the next and gives it the remaining time. The done_ here counts
 * finished runs and is separate from the base's private flag.
 */
#include "engine/actions/Repeat.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/schedule/TimeTolerance.h"

namespace qb {

RefPtr<Repeat> Repeat::create(RefPtr<IntervalAction> action, unsigned times) {
    if (!action) {
        log::warn("Repeat: no action to repeat");
        return nullptr;
    }
    return RefPtr<Repeat>(new Repeat(std::move(action), times));
}

Repeat::Repeat(RefPtr<IntervalAction> action, unsigned times)
    : IntervalAction(action->duration() * static_cast<float>(times)),
      action_(std::move(action)),
      times_(times) {}

void Repeat::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    done_ = 0;
    if (times_ > 0) {
        action_->startWithTarget(target);
    }
}

void Repeat::update(float t) {
    double at = std::max(0.0, static_cast<double>(t) * duration());
    double once = action_->duration();
    // With 3 runs of 0.5 s and at = 1.2, two runs finish here and the third gets (1.2 - 1.0) / 0.5
    // = 0.4 below.
    while (done_ < times_ && target_ && timeReached(at, (done_ + 1) * once)) {
        action_->update(1);
        // The update may have called back and stopped this action, so it must not restart the
        // inner one.
        if (!target_) {
            return;
        }
        if (++done_ < times_) {
            action_->startWithTarget(target_);
        } else {
            action_->stop();
        }
    }
    if (done_ < times_ && target_) {
        action_->update(static_cast<float>(std::max(0.0, at - done_ * once) / once));
    }
}

void Repeat::stop() {
    // After the last run, or with times_ at 0, the inner action is not running and needs no stop.
    if (target_ && done_ < times_) {
        action_->stop();
    }
    IntervalAction::stop();
}

}  // namespace qb
