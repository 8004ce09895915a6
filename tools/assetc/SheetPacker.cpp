/*
 * Lays frames out in an atlas with stb_rect_pack and then draws their pictures there. pack calls
 * packAt at one width after another and keeps the layout of least area; compose fills in that
 * layout's pixels. Both count the border the same way: a frame's x and y name its own top-left
 * pixel, and the padding lies outside w and h. Layout frames keep the input order, which is how
 * compose pairs a picture with its frame.
 */
#include "SheetPacker.h"

#include <algorithm>
#include <cmath>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

namespace assetc {

namespace {

// Packs at one width; the used height, or nothing when some frame did not fit.
std::optional<SheetLayout> packAt(const std::vector<SheetFrame>& frames, int width) {
    constexpr int pad = SheetPacker::kPadding;
    std::vector<stbrp_rect> rects(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        rects[i].id = int(i);
        rects[i].w = frames[i].w + 2 * pad;
        rects[i].h = frames[i].h + 2 * pad;
    }
    // With at least as many nodes as pixels across, the packer need not round widths up to a
    // coarser grid.
    std::vector<stbrp_node> nodes(std::size_t(width) + 1);
    stbrp_context context;
    stbrp_init_target(&context, width, SheetPacker::kMaxSide, nodes.data(), int(nodes.size()));
    if (stbrp_pack_rects(&context, rects.data(), int(rects.size())) == 0) {
        return std::nullopt;
    }
    SheetLayout layout;
    layout.frames = frames;
    // stb_rect_pack puts the rectangles back in input order after its own sorting, so rects[i]
    // still belongs to frames[i].
    for (std::size_t i = 0; i < frames.size(); ++i) {
        layout.frames[i].x = rects[i].x + pad;
        layout.frames[i].y = rects[i].y + pad;
        layout.width = std::max(layout.width, rects[i].x + rects[i].w);
        layout.height = std::max(layout.height, rects[i].y + rects[i].h);
    }
    return layout;
}

}  // namespace

std::optional<SheetLayout> SheetPacker::pack(const std::vector<SheetFrame>& frames,
                                             std::string& error) {
    if (frames.empty()) {
        return SheetLayout{1, 1, {}};
    }
    long long area = 0;
    int widest = 0;
    for (const SheetFrame& f : frames) {
        area += (long long)(f.w + 2 * kPadding) * (f.h + 2 * kPadding);
        widest = std::max(widest, f.w + 2 * kPadding);
    }
    // Only width is tested here; a frame that is too tall fails in packAt at every width and ends
    // in the general error below.
    if (widest > kMaxSide) {
        error = "frame wider than " + std::to_string(kMaxSide - 2 * kPadding) + " px";
        return std::nullopt;
    }
    // Narrow atlases waste little height and wide ones little width; try a spread of widths
    // from the square root of the area upwards and keep the smallest result.
    int start = std::max(widest, int(std::sqrt(double(area))));
    std::optional<SheetLayout> best;
    // If the best atlas stays 100 wide from a start of 100, widths 100, 116 and so on up to 212
    // are tried, and 212 ends the loop as it is past twice 100. The min makes kMaxSide itself the
    // last candidate, whatever the start.
    for (int width = std::min(start, kMaxSide);; width = std::min(kMaxSide, width + 16)) {
        std::optional<SheetLayout> tried = packAt(frames, width);
        if (tried) {
            long long size = (long long)tried->width * tried->height;
            // Compares the area really used, not the width tried; on a tie the earlier, narrower
            // attempt stays.
            if (!best || size < (long long)best->width * best->height) {
                best = std::move(tried);
            }
        }
        if (width >= kMaxSide || (best && width > 2 * best->width)) {
            break;
        }
    }
    if (!best) {
        error = "the frames do not fit in one " + std::to_string(kMaxSide) + "x" +
                std::to_string(kMaxSide) + " atlas";
    }
    return best;
}

RgbaImage SheetPacker::compose(const SheetLayout& layout, const std::vector<RgbaImage>& pictures) {
    RgbaImage atlas(layout.width, layout.height);
    for (std::size_t i = 0; i < layout.frames.size() && i < pictures.size(); ++i) {
        const SheetFrame& f = layout.frames[i];
        const RgbaImage& picture = pictures[i];
        // For a frame and picture 10 pixels wide, x runs from -2 to 11: -2 and -1 read column 0,
        // while 10 and 11 read column 9. A picture must be at least 1x1, since clamp needs an
        // upper bound that is not below 0.
        for (int y = -kPadding; y < f.h + kPadding; ++y) {
            int sy = std::clamp(y, 0, picture.height - 1);
            for (int x = -kPadding; x < f.w + kPadding; ++x) {
                int sx = std::clamp(x, 0, picture.width - 1);
                std::copy_n(picture.at(sx, sy), 4, atlas.at(f.x + x, f.y + y));
            }
        }
    }
    return atlas;
}

}  // namespace assetc
