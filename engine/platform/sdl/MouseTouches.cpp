/*
 * Turns the left button's press, moves and release into touch lists; the pivot and finger count
 * set by a press hold until its release.
 */
#include "engine/platform/sdl/MouseTouches.h"

namespace qb {

std::vector<Touch> MouseTouches::at(Vec2 design) const {
    std::vector<Touch> touches(1);
    touches[0].id = 0;
    touches[0].location = design;
    if (twoFingers_) {
        Touch second;
        second.id = 1;
        // With the pivot at (100, 100) and the mouse at (130, 90), the second finger is at (70,
        // 110).
        second.location = pivot_ * 2 - design;
        touches.push_back(second);
    }
    return touches;
}

std::vector<Touch> MouseTouches::press(Vec2 design, bool ctrl) {
    if (pressed_) {
        return {};
    }
    pressed_ = true;
    twoFingers_ = ctrl;
    pivot_ = design;
    return at(design);
}

std::vector<Touch> MouseTouches::move(Vec2 design) {
    return pressed_ ? at(design) : std::vector<Touch>{};
}

std::vector<Touch> MouseTouches::release(Vec2 design) {
    if (!pressed_) {
        return {};
    }
    auto touches = at(design);
    pressed_ = false;
    twoFingers_ = false;
    return touches;
}

}  // namespace qb
