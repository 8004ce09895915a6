#pragma once

#include "engine/core/Geometry.h"

namespace qb {

// Where the design area sits in the window: scaled uniformly to fit, centred, with bars on the
// two sides that are too long. At the window's first size it fills the window exactly.
class Viewport {
public:
    Viewport(Size design, Size windowPixels) : design_(design) { resize(windowPixels); }

    void resize(Size windowPixels);

    Size design() const { return design_; }
    Size windowPixels() const { return pixels_; }
    // Pixels per design unit.
    float scale() const { return scale_; }
    // The design area's top-left corner in window pixels.
    Vec2 offset() const { return offset_; }

    // A window pixel (origin top-left, y down) -> design units (origin lower-left, y up). Points in
    // the bars map outside 0..W x 0..H.
    Vec2 toDesign(Vec2 pixel) const;

private:
    Size design_;
    Size pixels_;
    float scale_ = 1;
    Vec2 offset_;
};

}  // namespace qb
