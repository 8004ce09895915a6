#pragma once

#include "engine/actions/IntervalAction.h"
#include "engine/core/Geometry.h"

namespace qb {

// Scales the node from its scale at the start to a fixed one (uniform, or x and y apart).
class ScaleTo : public IntervalAction {
public:
    static RefPtr<ScaleTo> create(float duration, float scale);
    static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ScaleTo(float duration, Vec2 to) : IntervalAction(duration), to_(to) {}
    Vec2 from_;
    Vec2 to_;
};

}  // namespace qb
