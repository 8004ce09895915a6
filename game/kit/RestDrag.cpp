#include "game/kit/RestDrag.h"

#include <utility>

#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"

namespace game::kit {

namespace {
// Marks the glide, so that a new one replaces it and the picture's other actions go on.
constexpr int kGlideTag = 0x6c1de;
}  // namespace

void RestDrag::restHere() {
    if (node_) {
        rest_ = node_->position();
    }
}

void RestDrag::grab(qb::Vec2 touch) {
    grabbedAt_ = touch;
    if (node_) {
        node_->stopActionByTag(kGlideTag);
    }
}

qb::Vec2 RestDrag::offset(qb::Vec2 touch) const {
    qb::Vec2 d = touch - grabbedAt_;
    if (axes_ == Axes::XOnly) {
        d.y = 0;
    } else if (axes_ == Axes::YOnly) {
        d.x = 0;
    }
    return d;
}

qb::Vec2 RestDrag::follow(qb::Vec2 touch) {
    if (!node_) {
        return {};
    }
    qb::Vec2 before = node_->position();
    qb::Vec2 to = rest_ + offset(touch);
    // The axis that is not followed stays where the picture is.
    if (axes_ == Axes::XOnly) {
        to.y = before.y;
    } else if (axes_ == Axes::YOnly) {
        to.x = before.x;
    }
    node_->setPosition(to);
    return before;
}

void RestDrag::glideHome(float seconds, qb::Ease::Curve curve,
                         qb::RefPtr<qb::IntervalAction> then) {
    if (!node_) {
        return;
    }
    node_->stopActionByTag(kGlideTag);
    qb::RefPtr<qb::IntervalAction> glide =
        qb::Ease::create(qb::MoveTo::create(seconds, rest_), std::move(curve));
    if (then) {
        glide = qb::Sequence::create(glide, then);
    }
    glide->setTag(kGlideTag);
    node_->runAction(glide);
}

}  // namespace game::kit
