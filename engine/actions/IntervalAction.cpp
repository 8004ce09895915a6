/*
 * Adds up the time of each step and turns it into progress for the subclass's update.
 */
#include "engine/actions/IntervalAction.h"

#include <algorithm>

#include "engine/schedule/TimeTolerance.h"

namespace qb {

IntervalAction::IntervalAction(float duration) : duration_(std::max(0.0f, duration)) {}

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

void IntervalAction::step(float dt) {
    elapsed_ += dt;
    done_ = timeReached(elapsed_, duration_);
    // done_ is set first, so a zero duration takes the 1.0f branch and never divides.
    update(done_ ? 1.0f : static_cast<float>(elapsed_ / duration_));
}

}  // namespace qb
