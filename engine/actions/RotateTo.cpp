/*
 * Interpolates between the angle read at the start and a fixed one, overwriting whatever others
 * set in between.
 */
#include "engine/actions/RotateTo.h"

#include "engine/actions/Tween.h"
#include "engine/scene/Node.h"

namespace qb {

RefPtr<RotateTo> RotateTo::create(float duration, float degrees) {
    return RefPtr<RotateTo>(new RotateTo(duration, degrees));
}

void RotateTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->rotation();
}

void RotateTo::update(float t) {
    if (target_) {
        target_->setRotation(tween(from_, to_, t));
    }
}

}  // namespace qb
