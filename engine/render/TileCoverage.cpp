/*
 * Sorts a picture's 16 x 16 tiles into transparent, opaque and mixed, so that drawing code can ask
 * what shows and what hides the things beneath it. The tiles come from reading pixels, from one
 * run per row of tiles, or from the caller's word that all is opaque; each way replaces the whole
 * state and reuses the vectors' storage. Along with the tiles go a count of opaque ones, which
 * makes the whole-picture test a comparison, and the shown bounds, which setShown turns from tile
 * indices into pixels. Answers err towards "not opaque".
 */
#include "engine/render/TileCoverage.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qb {

TileCoverage TileCoverage::ofPixels(const uint8_t* rows, int pitch, int width, int height,
                                    int alphaByte) {
    TileCoverage c;
    c.assign(rows, pitch, width, height, alphaByte);
    return c;
}

void TileCoverage::assign(const uint8_t* rows, int pitch, int width, int height, int alphaByte) {
    tiles_.clear();
    opaqueTiles_ = 0;
    width_ = height_ = across_ = down_ = 0;
    // With no pixels to read, the tiles stay empty and the size zero, so the coverage counts as
    // unknown and the old shown_ is not consulted.
    if (!rows || width <= 0 || height <= 0) {
        return;
    }
    width_ = width;
    height_ = height;
    // The alpha byte's bits in a pixel read as one word.
    const int shift =
        std::endian::native == std::endian::little ? 8 * alphaByte : 8 * (3 - alphaByte);
    const uint32_t alpha = 0xFFu << shift;
    // Rounded up so that a partial tile at the edge counts: a width of 40 gives 3 tiles, the last
    // 8 pixels wide.
    across_ = (width + kTile - 1) / kTile;
    down_ = (height + kTile - 1) / kTile;
    seen_.resize(static_cast<size_t>(across_) * 2);
    tiles_.resize(static_cast<size_t>(across_) * down_);
    int shownX0 = across_, shownX1 = -1, shownY0 = down_, shownY1 = -1;  // the tiles shown
    for (int ty = 0; ty < down_; ++ty) {
        // The flags gather over the up to 16 pixel rows of one row of tiles, so they start afresh
        // for each.
        std::fill(seen_.begin(), seen_.end(), 0);
        int y1 = std::min(height, (ty + 1) * kTile);
        for (int y = ty * kTile; y < y1; ++y) {
            const uint8_t* row = rows + static_cast<size_t>(y) * pitch;
            for (int tx = 0; tx < across_; ++tx) {
                int x0 = tx * kTile, x1 = std::min(width, x0 + kTile);
                // Whole pixels or-ed and and-ed together, the alpha picked out at the end (a
                // turned part's coverage is learnt every frame it turns).
                uint32_t any = 0, all = ~0u;
                int x = x0;
#if defined(__SSE2__)
                // Sixteen pixels fill exactly four registers; a narrower tile at the right edge
                // takes the loop below, which would otherwise read past the row.
                if (x1 - x0 == kTile) {
                    const auto* at = reinterpret_cast<const __m128i*>(row + x0 * 4);
                    __m128i a = _mm_loadu_si128(at), b = _mm_loadu_si128(at + 1);
                    __m128i c = _mm_loadu_si128(at + 2), d = _mm_loadu_si128(at + 3);
                    __m128i o = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
                    __m128i n = _mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d));
                    // Two folds, swapping halves and then neighbours, bring all four lanes
                    // together in the lowest one, which is then read out.
                    o = _mm_or_si128(o, _mm_shuffle_epi32(o, _MM_SHUFFLE(1, 0, 3, 2)));
                    o = _mm_or_si128(o, _mm_shuffle_epi32(o, _MM_SHUFFLE(2, 3, 0, 1)));
                    n = _mm_and_si128(n, _mm_shuffle_epi32(n, _MM_SHUFFLE(1, 0, 3, 2)));
                    n = _mm_and_si128(n, _mm_shuffle_epi32(n, _MM_SHUFFLE(2, 3, 0, 1)));
                    any = static_cast<uint32_t>(_mm_cvtsi128_si32(o));
                    all = static_cast<uint32_t>(_mm_cvtsi128_si32(n));
                    x = x1;
                }
#endif
                for (; x < x1; ++x) {
                    uint32_t p;
                    std::memcpy(&p, row + static_cast<size_t>(x) * 4, 4);
                    any |= p;
                    all &= p;
                }
                // One non-zero alpha makes the tile visible, and one below 255 makes it
                // see-through. A lone alpha of 0x80 sets both flags, giving Mixed.
                seen_[tx * 2] |= (any & alpha) != 0;
                seen_[tx * 2 + 1] |= (all & alpha) != alpha;
            }
        }
        for (int tx = 0; tx < across_; ++tx) {
            bool visible = seen_[tx * 2], seeThrough = seen_[tx * 2 + 1];
            Tile t = !visible ? Tile::Empty : (!seeThrough ? Tile::Opaque : Tile::Mixed);
            tiles_[static_cast<size_t>(ty) * across_ + tx] = t;
            opaqueTiles_ += t == Tile::Opaque;
            if (t != Tile::Empty) {
                shownX0 = std::min(shownX0, tx);
                shownX1 = std::max(shownX1, tx);
                shownY0 = std::min(shownY0, ty);
                shownY1 = ty;
            }
        }
    }
    setShown(shownX0, shownX1, shownY0, shownY1);
}

// `runs` must hold an entry for each row of tiles. Ends beyond the picture are clamped, and a run
// with no length leaves its row transparent.
void TileCoverage::assignRuns(int width, int height, const std::array<int, 2>* runs, Tile inside) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    across_ = (width_ + kTile - 1) / kTile;
    down_ = (height_ + kTile - 1) / kTile;
    tiles_.assign(static_cast<size_t>(across_) * down_, Tile::Empty);
    opaqueTiles_ = 0;
    int x0 = across_, x1 = -1, y0 = down_, y1 = -1;
    for (int ty = 0; ty < down_; ++ty) {
        const int a = std::max(runs[ty][0], 0), b = std::min(runs[ty][1], across_);
        if (a >= b) {
            continue;
        }
        std::fill_n(tiles_.begin() + static_cast<std::ptrdiff_t>(ty) * across_ + a, b - a, inside);
        opaqueTiles_ += inside == Tile::Opaque ? static_cast<size_t>(b - a) : 0;
        x0 = std::min(x0, a);
        // Run ends are exclusive but setShown takes inclusive bounds, hence b - 1.
        x1 = std::max(x1, b - 1);
        y0 = std::min(y0, ty);
        y1 = ty;
    }
    setShown(x0, x1, y0, y1);
}

// Bounds are inclusive tile indices. Cutting to the picture matters at partial tiles: with a width
// of 40, tile 2 would end at 48.
void TileCoverage::setShown(int x0, int x1, int y0, int y1) {
    shown_ = x1 < 0
                 ? PixelRect{}
                 : intersect({x0 * kTile, y0 * kTile, (x1 - x0 + 1) * kTile, (y1 - y0 + 1) * kTile},
                             {0, 0, width_, height_});
}

// A zero width or height leaves no tiles, so the result counts as unknown, not opaque.
void TileCoverage::assignOpaque(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    across_ = (width_ + kTile - 1) / kTile;
    down_ = (height_ + kTile - 1) / kTile;
    tiles_.assign(static_cast<size_t>(across_) * down_, Tile::Opaque);
    opaqueTiles_ = tiles_.size();
    shown_ = {0, 0, width_, height_};
}

void TileCoverage::reserve(int width, int height) {
    size_t across = static_cast<size_t>(std::max(0, (width + kTile - 1) / kTile));
    size_t down = static_cast<size_t>(std::max(0, (height + kTile - 1) / kTile));
    tiles_.reserve(across * down);
    // Two flags per tile of a single row, as assign uses them.
    seen_.reserve(across * 2);
}

// False may only mean "cannot tell": a mixed tile that `r` touches fails it, even if the pixels
// inside `r` are all opaque.
bool TileCoverage::opaqueWithin(const PixelRect& r) const {
    if (!known() || r.empty()) {
        return false;
    }
    if (opaque()) {
        return PixelRect{0, 0, width_, height_}.contains(r);
    }
    // An area reaching outside the picture is refused, which also keeps the tile indices below in
    // range.
    PixelRect in = intersect(r, {0, 0, width_, height_});
    if (!(in == r)) {
        return false;
    }
    // The last pixel, not the exclusive end, picks the last tile: a bottom of 32 stops at tile 1,
    // since 31 / 16 is 1.
    for (int ty = r.y / kTile; ty <= (r.bottom() - 1) / kTile; ++ty) {
        for (int tx = r.x / kTile; tx <= (r.right() - 1) / kTile; ++tx) {
            if (at(tx, ty) != Tile::Opaque) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace qb
