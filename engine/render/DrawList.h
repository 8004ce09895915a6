#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/PixelRect.h"
#include "engine/render/TileCoverage.h"

namespace qb {

// One pass of drawing into one surface (the frame, or a render target), held back until the pass
// ends and then resolved front to back, so that only what can be seen reaches the backend: an
// item outside the clip, or wholly under an opaque item drawn after it, is left out; a one-to-one
// copy is cut down to the parts of its picture that are not transparent and not hidden. What is
// left is pixel for pixel what drawing everything would give: a transparent pixel blended
// changes nothing, and an opaque one replaces what was there.
class DrawList {
public:
    enum class Kind : uint8_t {
        Clear,    // the whole surface, clip or not
        Copy,     // `src` (picture pixels) onto `dst`: one to one when `unscaled`, else stretched
        Bounded,  // a turned or skewed quad, known only by its bounding box
        Fill,     // a solid rectangle
    };
    struct Item {
        Kind kind = Kind::Copy;
        PixelRect dst;  // as the backend's own call rounds it (a Bounded item: its box)
        PixelRect src;  // Copy
        bool unscaled = false;
        // Its opaque parts hide what lies under them: a clear or fill of full alpha, a copy drawn
        // at full alpha (which parts of the picture are opaque, `coverage` says).
        bool occludes = false;
        const TileCoverage* coverage = nullptr;  // Copy: the picture's, when known
        bool opaquePicture = false;              // Copy: every pixel of the picture is opaque
    };
    // A part of an item to draw, in drawing order: the whole item as it was asked for, or the
    // rectangle `dst` of it, copied one to one from `src`.
    struct Piece {
        uint32_t item = 0;
        bool whole = true;
        PixelRect src, dst;
    };

    DrawList();
    void begin(PixelRect surface, PixelRect clip);
    uint32_t add(const Item& item);
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    const Item& item(uint32_t i) const { return items_[i]; }
    // What to draw, in order. The items stay until the next begin().
    const std::vector<Piece>& resolve();
    // After resolve: opaque items cover the whole surface (nothing of what was there before the
    // pass shows through).
    bool coversSurface() const { return coversSurface_; }
    const PixelRect& surface() const { return surface_; }
    const PixelRect& clip() const { return clip_; }

    // Bounds that keep a resolve cheap: occluders smaller than this are not kept, and an item is
    // not cut into more pieces than the limit (the rest of it is then drawn, hidden or not).
    static constexpr long long kSmallestOccluder = 32 * 32;
    static constexpr size_t kMostOccluders = 48;
    static constexpr size_t kMostPieces = 64;

private:
    // The rectangles (picture pixels) of `src` whose tiles are `tile` (or, `is` false, are not),
    // rows of equal runs merged, appended to `out`.
    void runsOf(const TileCoverage& c, const PixelRect& src, TileCoverage::Tile tile, bool is,
                std::vector<PixelRect>& out);
    void subtractOccluders(std::vector<PixelRect>& rects, const PixelRect& box);
    bool hidden(const PixelRect& box) const;
    void addOccluder(const PixelRect& r);

    PixelRect surface_, clip_;
    bool coversSurface_ = false;
    std::vector<Item> items_;
    std::vector<PixelRect> occluders_;
    std::vector<Piece> reversed_;  // pieces found back to front
    std::vector<uint32_t> firstPiece_, pieceCount_;
    std::vector<Piece> pieces_;
    std::vector<PixelRect> rects_, spare_, runs_;
    struct Open {
        int a, b, since;
    };
    std::vector<Open> open_, nextOpen_;
};

}  // namespace qb
