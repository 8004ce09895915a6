#pragma once

#include "engine/core/Geometry.h"

namespace qb {

// One finger, in design units (world space). Hosts fill in the id and the location; the
// dispatcher keeps where the touch began and where it was at the event before.
struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 previous;
    Vec2 start;
};

enum class KeyCode { Unknown = 0, Back /* the Escape code */, Enter, Space, Left, Right, Up, Down };

struct Acceleration {
    double x = 0, y = 0, z = 0;  // in g
    double timestamp = 0;
};

}  // namespace qb
