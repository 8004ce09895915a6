#pragma once

#include <optional>
#include <string>
#include <vector>

#include "RgbaImage.h"

namespace assetc {

struct SheetFrame {
    std::string name;
    int x = 0;  // pixels, origin at the atlas's top-left
    int y = 0;
    int w = 0;
    int h = 0;
};

struct SheetLayout {
    int width = 0;
    int height = 0;
    std::vector<SheetFrame> frames;  // in the order of the sizes given
};

// Places frames in one atlas: never rotated or trimmed, each with a border of `kPadding`
// pixels of its own to the next frame and to the atlas's edge.
class SheetPacker {
public:
    static constexpr int kPadding = 2;
    static constexpr int kMaxSide = 2048;

    // `frames` carry names and sizes (x, y ignored). The atlas is the smallest one found over
    // a range of widths; nullopt and an error when they do not fit in kMaxSide x kMaxSide.
    static std::optional<SheetLayout> pack(const std::vector<SheetFrame>& frames,
                                           std::string& error);

    // Copies each picture to its place and repeats its edge pixels into its border, so that
    // filtering at a frame's edge never picks up a neighbour. `pictures` follow layout.frames.
    static RgbaImage compose(const SheetLayout& layout, const std::vector<RgbaImage>& pictures);
};

}  // namespace assetc
