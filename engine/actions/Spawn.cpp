/*
 * Maps the group's progress onto each part's own length, so a shorter part ends while the others
 * go on. finished_ has one flag per action, which keeps an ended part from further updates and
 * stops.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

#include "engine/actions/ActionList.h"
#include "engine/schedule/TimeTolerance.h"

namespace qb {

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<IntervalAction>> actions) {
    actions = withoutNulls(std::move(actions), "Spawn");
    float longest = 0;
    for (const auto& a : actions) {
        longest = std::max(longest, a->duration());
    }
    return RefPtr<Spawn>(new Spawn(std::move(actions), longest));
}

Spawn::Spawn(std::vector<RefPtr<IntervalAction>> actions, float duration)
    : IntervalAction(duration), actions_(std::move(actions)), finished_(actions_.size(), 0) {}

void Spawn::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        finished_[i] = 0;
        actions_[i]->startWithTarget(target);
    }
}

void Spawn::update(float t) {
    // With a duration of 4 and t at 0.5, this is 2: a part of 1 second ends, one of 4 is updated
    // with 0.5.
    double at = std::max(0.0, static_cast<double>(t) * duration());
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) {
            continue;
        }
        IntervalAction& part = *actions_[i];
        if (!timeReached(at, part.duration())) {
            part.update(static_cast<float>(at / part.duration()));
            continue;
        }
        // Set before the last update, so that a stop() called from within it does not stop this
        // part again.
        finished_[i] = 1;
        part.update(1);
        if (target_) {
            part.stop();
        }
    }
}

void Spawn::stop() {
    if (target_) {
        for (size_t i = 0; i < actions_.size(); ++i) {
            if (!finished_[i]) {
                finished_[i] = 1;
                actions_[i]->stop();
            }
        }
    }
    IntervalAction::stop();
}

}  // namespace qb
