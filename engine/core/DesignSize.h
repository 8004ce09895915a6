#pragma once

#include <cmath>

#include "engine/core/Geometry.h"

namespace qb {

// The fixed-height rule: the design is always 480 units high and as wide as the window's aspect
// makes it (about 853.33 at 16:9).
inline constexpr float kDesignHeight = 480;

constexpr Size designSizeFor(Size framePixels) {
    return {framePixels.height > 0 ? kDesignHeight * framePixels.width / framePixels.height : 0,
            kDesignHeight};
}

// Where the design area sits in a frame of another size, in pixels (origin top-left): scaled
// uniformly to fit and centred, with bars on the two sides that are too long. It fills the frame
// exactly at the size the design was made for. An empty design or frame gives the whole frame.
inline Rect fitCentred(Size design, Size framePixels) {
    if (design.width <= 0 || design.height <= 0 || framePixels.width <= 0 ||
        framePixels.height <= 0) {
        return {0, 0, framePixels.width, framePixels.height};
    }
    float s = std::fmin(framePixels.width / design.width, framePixels.height / design.height);
    Size shown = design * s;
    return {(framePixels.width - shown.width) / 2, (framePixels.height - shown.height) / 2,
            shown.width, shown.height};
}

}  // namespace qb
