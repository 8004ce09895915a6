/*
 * Passes the node's current position through a DeltaTrack on each update, so shifts made by others
 * since the last write are kept.
 */
#include "engine/actions/MoveBy.h"

#include "engine/scene/Node.h"

namespace qb {

RefPtr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
    return RefPtr<MoveBy>(new MoveBy(duration, delta));
}

void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    track_.start(target->position());
}

void MoveBy::update(float t) {
    if (target_) {
        target_->setPosition(track_.at(target_->position(), delta_, t));
    }
}

}  // namespace qb
