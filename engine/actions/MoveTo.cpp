/*
 * Interpolates between the position read at the start and a fixed one, overwriting whatever others
 * set in between.
 */
#include "engine/actions/MoveTo.h"

#include "engine/actions/Tween.h"
#include "engine/scene/Node.h"

namespace qb {

RefPtr<MoveTo> MoveTo::create(float duration, Vec2 to) {
    return RefPtr<MoveTo>(new MoveTo(duration, to));
}

void MoveTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->position();
}

void MoveTo::update(float t) {
    if (target_) {
        target_->setPosition(tween(from_, to_, t));
    }
}

}  // namespace qb
