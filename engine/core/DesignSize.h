#pragma once

#include "engine/core/Geometry.h"

namespace qb {

// The fixed-height rule: the design is always 480 units high and as wide as the window's aspect
// makes it (about 853.33 at 16:9).
inline constexpr float kDesignHeight = 480;

constexpr Size designSizeFor(Size framePixels) {
    return {framePixels.height > 0 ? kDesignHeight * framePixels.width / framePixels.height : 0,
            kDesignHeight};
}

}  // namespace qb
