#include "engine/platform/sdl/Viewport.h"

#include <algorithm>

namespace qb {

void Viewport::resize(Size windowPixels) {
    pixels_ = windowPixels;
    if (design_.width <= 0 || design_.height <= 0 || windowPixels.width <= 0 ||
        windowPixels.height <= 0) {
        scale_ = 1;
        offset_ = {};
        return;
    }
    scale_ = std::min(windowPixels.width / design_.width, windowPixels.height / design_.height);
    offset_ = {(windowPixels.width - design_.width * scale_) / 2,
               (windowPixels.height - design_.height * scale_) / 2};
}

Vec2 Viewport::toDesign(Vec2 pixel) const {
    return {(pixel.x - offset_.x) / scale_, design_.height - (pixel.y - offset_.y) / scale_};
}

}  // namespace qb
