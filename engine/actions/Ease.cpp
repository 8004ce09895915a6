/*
 * Wraps an interval action and feeds it curved progress: the wrapper keeps the time, and the inner
 * action is started, updated and stopped but never stepped.
 */
#include "engine/actions/Ease.h"

#include "engine/core/Log.h"

namespace qb {

RefPtr<Ease> Ease::create(RefPtr<IntervalAction> action, Curve curve) {
    if (!action || !curve) {
        log::warn("Ease: no action or no curve");
        return nullptr;
    }
    return RefPtr<Ease>(new Ease(std::move(action), std::move(curve)));
}

// The duration is read in the base initialiser, before action is moved into action_.
Ease::Ease(RefPtr<IntervalAction> action, Curve curve)
    : IntervalAction(action->duration()), action_(std::move(action)), curve_(std::move(curve)) {}

void Ease::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    action_->startWithTarget(target);
}

void Ease::update(float t) {
    // The curve's result is passed on unclamped, so the inner action must cope with t outside 0 to
    // 1.
    action_->update(curve_(t));
}

void Ease::stop() {
    if (target_) {
        action_->stop();
    }
    IntervalAction::stop();
}

}  // namespace qb
