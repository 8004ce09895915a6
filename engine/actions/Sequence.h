#pragma once

#include <vector>

#include "engine/actions/IntervalAction.h"

namespace qb {

// Runs actions one after the other; instant ones (call-backs) take no time. Time a step runs past
// the end of one action goes on into the next, so a sequence lasts exactly the sum of its parts.
// Each action starts from the node as the ones before it left it. A sequence only moves forward:
// an easing that swings back does not undo a finished part.
class Sequence : public IntervalAction {
public:
    static RefPtr<Sequence> create(std::vector<RefPtr<IntervalAction>> actions);
    template <typename... A>
    static RefPtr<Sequence> create(RefPtr<A>... actions) {
        return create(std::vector<RefPtr<IntervalAction>>{RefPtr<IntervalAction>(actions)...});
    }

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Sequence(std::vector<RefPtr<IntervalAction>> actions, float duration);
    std::vector<RefPtr<IntervalAction>> actions_;
    std::vector<double> ends_;  // when each action ends, from the start of the sequence
    size_t current_ = 0;
    bool currentStarted_ = false;
};

}  // namespace qb
