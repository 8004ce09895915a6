#pragma once

#include "engine/actions/IntervalAction.h"

namespace qb {

// Runs an action a number of times, each time restarted from the node as the last run left it.
class Repeat : public IntervalAction {
public:
    static RefPtr<Repeat> create(RefPtr<IntervalAction> action, unsigned times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Repeat(RefPtr<IntervalAction> action, unsigned times);
    RefPtr<IntervalAction> action_;
    unsigned times_;
    unsigned done_ = 0;
};

}  // namespace qb
