#pragma once

#include "engine/actions/IntervalAction.h"

namespace qb {

// Turns the node linearly from its angle at the start to a fixed angle (degrees, clockwise);
// it does not look for the shorter way round: from 350 to 10 it turns back through 340 degrees.
class RotateTo : public IntervalAction {
public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo(float duration, float to) : IntervalAction(duration), to_(to) {}
    float from_ = 0;
    float to_;
};

}  // namespace qb
