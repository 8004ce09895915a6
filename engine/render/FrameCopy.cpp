/*
 * Copies a rectangle of a picture into the frame one memcpy per row, with the width and height
 * taken from `dst`.
 */
#include "engine/render/FrameCopy.h"

#include <cstddef>
#include <cstring>

extern "C" void qbCopyIntoFrame(const uint32_t* picture, int picturePitch, qb::PixelRect src,
                                uint32_t* frame, int framePitch, qb::PixelRect dst) {
    if (src.empty() || dst.empty()) {
        return;
    }
    // Pitches count bytes, not pixels: x 3, y 2 at pitch 400 starts 812 bytes in.
    const auto* from = reinterpret_cast<const uint8_t*>(picture) +
                       static_cast<ptrdiff_t>(src.y) * picturePitch + ptrdiff_t{src.x} * 4;
    auto* to = reinterpret_cast<uint8_t*>(frame) + static_cast<ptrdiff_t>(dst.y) * framePitch +
               ptrdiff_t{dst.x} * 4;
    const size_t bytes = static_cast<size_t>(dst.w) * 4;
    for (int y = 0; y < dst.h; ++y, from += picturePitch, to += framePitch) {
        std::memcpy(to, from, bytes);
    }
}
