#pragma once

#include "engine/actions/DeltaTrack.h"
#include "engine/actions/IntervalAction.h"

namespace qb {

// Turns the node by an angle (degrees, clockwise); turns running at the same time add up.
class RotateBy : public IntervalAction {
public:
    static RefPtr<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateBy(float duration, float delta) : IntervalAction(duration), delta_(delta) {}
    float delta_;
    DeltaTrack<float> track_;
};

}  // namespace qb
