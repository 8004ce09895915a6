#pragma once

#include <vector>

#include "engine/core/Geometry.h"
#include "engine/input/EventDispatcher.h"

namespace qb {

// The mouse as a finger: the left button is touch 0. Pressed with Ctrl it is two fingers, the
// second mirrored about the press point, as device emulators do for pinch and rotate gestures.
// Each call gives the touches for the dispatcher's matching event (empty: nothing to send).
class MouseTouches {
public:
    std::vector<Touch> press(Vec2 design, bool ctrl);
    std::vector<Touch> move(Vec2 design);
    std::vector<Touch> release(Vec2 design);
    bool pressed() const { return pressed_; }

private:
    std::vector<Touch> at(Vec2 design) const;

    bool pressed_ = false;
    bool twoFingers_ = false;
    Vec2 pivot_;
};

}  // namespace qb
