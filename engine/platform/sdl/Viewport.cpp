/*
 * Fits the design area into the window and maps pixels back through that fit.
 */
#include "engine/platform/sdl/Viewport.h"

#include "engine/core/DesignSize.h"

namespace qb {

void Viewport::resize(Size windowPixels) {
    pixels_ = windowPixels;
    Rect shown = fitCentred(design_, windowPixels);
    // Falls back to 1 because toDesign divides by it.
    scale_ = design_.height > 0 && shown.size.height > 0 ? shown.size.height / design_.height : 1;
    offset_ = shown.origin;
}

Vec2 Viewport::toDesign(Vec2 pixel) const {
    return {(pixel.x - offset_.x) / scale_, design_.height - (pixel.y - offset_.y) / scale_};
}

}  // namespace qb
