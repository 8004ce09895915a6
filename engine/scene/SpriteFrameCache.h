#pragma once

namespace qb {

// Sprite-sheet frames by name. (Filled in by the render work.)
class SpriteFrameCache {
public:
    void clear() {}
};

}  // namespace qb
