#pragma once

#include <string>

#include "RgbaImage.h"

namespace assetc {

// Fixed encoder settings, so the same pixels always give the same bytes.
class ImageEncoder {
public:
    static std::string png(const RgbaImage& image);
    // Quality 90; transparent parts are laid on white first, as a JPEG has no alpha.
    static std::string jpeg(const RgbaImage& image);
};

}  // namespace assetc
