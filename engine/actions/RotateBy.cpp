/*
 * Passes the node's current rotation through a DeltaTrack on each update, so turns made by others
 * since the last write are kept.
 */
#include "engine/actions/RotateBy.h"

#include "engine/scene/Node.h"

namespace qb {

RefPtr<RotateBy> RotateBy::create(float duration, float degrees) {
    return RefPtr<RotateBy>(new RotateBy(duration, degrees));
}

void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    track_.start(target->rotation());
}

void RotateBy::update(float t) {
    if (target_) {
        target_->setRotation(track_.at(target_->rotation(), delta_, t));
    }
}

}  // namespace qb
