#pragma once

#include <functional>

#include "engine/actions/IntervalAction.h"

namespace qb {

// Runs another interval action (an eased one too) along an easing curve. The named easings
// (EaseWith.h, EaseElasticOut.h) make one: EaseSineIn::create(MoveTo::create(...)).
class Ease : public IntervalAction {
public:
    using Curve = std::function<float(float)>;
    static RefPtr<Ease> create(RefPtr<IntervalAction> action, Curve curve);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Ease(RefPtr<IntervalAction> action, Curve curve);
    RefPtr<IntervalAction> action_;
    Curve curve_;
};

}  // namespace qb
