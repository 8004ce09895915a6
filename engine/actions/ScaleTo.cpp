/*
 * Interpolates both scale factors together as one Vec2, from those read at the start to the fixed
 * pair.
 */
#include "engine/actions/ScaleTo.h"

#include "engine/actions/Tween.h"
#include "engine/scene/Node.h"

namespace qb {

// The uniform form passes the same factor for x and y.
RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

RefPtr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    return RefPtr<ScaleTo>(new ScaleTo(duration, {scaleX, scaleY}));
}

void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = {target->scaleX(), target->scaleY()};
}

void ScaleTo::update(float t) {
    if (target_) {
        Vec2 s = tween(from_, to_, t);
        target_->setScale(s.x, s.y);
    }
}

}  // namespace qb
