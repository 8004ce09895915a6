#pragma once

#include "engine/actions/IntervalAction.h"

namespace qb {

// Runs an action again and again until stopped; time past the end of one run goes into the next.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(RefPtr<IntervalAction> action);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;

private:
    explicit RepeatForever(RefPtr<IntervalAction> action) : action_(std::move(action)) {}
    RefPtr<IntervalAction> action_;
};

}  // namespace qb
