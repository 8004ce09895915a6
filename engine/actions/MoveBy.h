#pragma once

#include "engine/actions/DeltaTrack.h"
#include "engine/actions/IntervalAction.h"
#include "engine/core/Geometry.h"

namespace qb {

// Moves the node by an offset; moves running at the same time add up.
class MoveBy : public IntervalAction {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    MoveBy(float duration, Vec2 delta) : IntervalAction(duration), delta_(delta) {}
    Vec2 delta_;
    DeltaTrack<Vec2> track_;
};

}  // namespace qb
