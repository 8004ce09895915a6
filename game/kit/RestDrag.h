#pragma once

#include "engine/actions/Ease.h"
#include "engine/actions/IntervalAction.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace game::kit {

// A picture the finger drags from a resting place: it follows the finger relative to where the
// finger went down, on both axes or on one, and glides back to its rest when let go.
//
//   can = RestDrag(*canView);                 // the rest: where it stands now
//   can.grab(touch.location);                 // touch down
//   qb::Rect before = boxAt(*canView, can.follow(touch.location));   // touch move
//   can.glideHome(0.6f, qb::easing::sineOut, callBack(kCanHome));    // touch up
class RestDrag {
public:
    enum class Axes { Both, XOnly, YOnly };

    RestDrag() = default;
    explicit RestDrag(qb::Node& node, Axes axes = Axes::Both)
        : node_(&node), rest_(node.position()), axes_(axes) {}

    qb::Node* node() const { return node_; }
    qb::Vec2 rest() const { return rest_; }
    void setRest(qb::Vec2 rest) { rest_ = rest; }
    // The rest becomes wherever the picture lies now (a drag that goes on from where the last
    // one left it).
    void restHere();

    // The finger went down at `touch` (window coordinates); a glide home under way ends there.
    void grab(qb::Vec2 touch);
    // Moves the picture to rest + (touch - the grab point) on the followed axes. Returns where it
    // stood before this move.
    qb::Vec2 follow(qb::Vec2 touch);
    // How far the finger has come from the grab point, on the followed axes.
    qb::Vec2 offset(qb::Vec2 touch) const;

    // Moves back to the rest in `seconds` along `curve`, then runs `then` when given (a call-back).
    // A glide still under way is replaced; the picture's other actions go on.
    void glideHome(float seconds, qb::Ease::Curve curve,
                   qb::RefPtr<qb::IntervalAction> then = nullptr);

private:
    qb::Node* node_ = nullptr;
    qb::Vec2 rest_;
    qb::Vec2 grabbedAt_;
    Axes axes_ = Axes::Both;
};

}  // namespace game::kit
