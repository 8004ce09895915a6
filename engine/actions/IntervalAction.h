#pragma once

#include "engine/actions/Action.h"

namespace qb {

// An action with a duration, driven through update(t) with t going from 0 to 1; an easing may
// push t a little beyond either end. Reaching the duration always ends with update(1), so end
// values are exact; a duration of 0 completes on the first step.
class IntervalAction : public Action {
public:
    float duration() const { return duration_; }
    // Seconds since the start, overshoot of the last step included.
    double elapsed() const { return elapsed_; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    // t = 0 at the start, 1 at the end.
    virtual void update(float t) = 0;

protected:
    explicit IntervalAction(float duration);

private:
    float duration_;
    double elapsed_ = 0;
    bool done_ = false;
};

}  // namespace qb
