/*
 * Plays its parts in order by comparing the overall time with each part's end time. update starts
 * a part when it is reached, completes and stops it once its end has passed, and carries on with
 * the next in the same call. current_ and currentStarted_ keep the place between updates and tell
 * stop whether a part is running.
 */
#include "engine/actions/Sequence.h"

#include <algorithm>

#include "engine/actions/ActionList.h"
#include "engine/schedule/TimeTolerance.h"

namespace qb {

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<IntervalAction>> actions) {
    actions = withoutNulls(std::move(actions), "Sequence");
    float total = 0;
    for (const auto& a : actions) {
        total += a->duration();
    }
    return RefPtr<Sequence>(new Sequence(std::move(actions), total));
}

Sequence::Sequence(std::vector<RefPtr<IntervalAction>> actions, float duration)
    : IntervalAction(duration), actions_(std::move(actions)) {
    // Running sums: parts of 0.5, 0 and 1 s end at 0.5, 0.5 and 1.5.
    double end = 0;
    for (const auto& a : actions_) {
        end += a->duration();
        ends_.push_back(end);
    }
}

void Sequence::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::update(float t) {
    double at = std::max(0.0, static_cast<double>(t) * duration());
    // Every check of target_ catches a call-back that stopped this sequence.
    while (current_ < actions_.size() && target_) {
        IntervalAction& part = *actions_[current_];
        if (!currentStarted_) {
            currentStarted_ = true;
            part.startWithTarget(target_);
        }
        // With those parts and at = 0.8, the first two complete and the third gets (0.8 - 0.5) / 1
        // = 0.3. A part of no duration shares its predecessor's end, so it completes without
        // reaching the division.
        if (!timeReached(at, ends_[current_])) {
            double begin = ends_[current_] - part.duration();
            part.update(static_cast<float>(std::max(0.0, at - begin) / part.duration()));
            return;
        }
        part.update(1);
        if (!target_) {
            return;
        }
        part.stop();
        currentStarted_ = false;
        ++current_;
    }
}

void Sequence::stop() {
    if (target_ && currentStarted_ && current_ < actions_.size()) {
        // Cleared before the call, so a nested stop does not stop the same part twice.
        currentStarted_ = false;
        actions_[current_]->stop();
    }
    IntervalAction::stop();
}

}  // namespace qb
