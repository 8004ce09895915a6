#pragma once

#include "engine/actions/IntervalAction.h"
#include "engine/core/Geometry.h"

namespace qb {

// Moves the node from where it is at the start to a fixed position.
class MoveTo : public IntervalAction {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    MoveTo(float duration, Vec2 to) : IntervalAction(duration), to_(to) {}
    Vec2 from_;
    Vec2 to_;
};

}  // namespace qb
