#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/PixelRect.h"

namespace qb {

// Where a picture can be seen through, tile by tile: each kTile x kTile square is wholly
// transparent, wholly opaque, or some of each. A renderer learns it once, when the pixels are
// written, and then leaves out the transparent parts of a picture and what lies under its opaque
// parts. An unknown coverage (a default one) says nothing: every tile counts as mixed.
class TileCoverage {
public:
    static constexpr int kTile = 16;
    enum class Tile : uint8_t { Empty, Opaque, Mixed };

    TileCoverage() = default;
    // Rows of four-byte pixels, alpha the byte at `alphaByte` of each.
    static TileCoverage ofPixels(const uint8_t* rows, int pitch, int width, int height,
                                 int alphaByte);
    // The same into this one, reusing its storage (a picture redrawn every frame).
    void assign(const uint8_t* rows, int pitch, int width, int height, int alphaByte);
    // Every pixel of a width x height picture opaque, known without reading them (rows that
    // were widened with full alpha).
    void assignOpaque(int width, int height);
    // Room for a picture of up to width x height, so that assigning one allocates nothing.
    void reserve(int width, int height);
    // Told tile by tile, `tileAt(tx, ty)` for each, into this one's storage (a picture whose
    // tiles follow from another's: a turned part's from its picture's).
    template <class TileAt>
    void assignTiles(int width, int height, TileAt tileAt) {
        width_ = std::max(width, 0);
        height_ = std::max(height, 0);
        across_ = (width_ + kTile - 1) / kTile;
        down_ = (height_ + kTile - 1) / kTile;
        tiles_.resize(static_cast<size_t>(across_) * down_);
        opaqueTiles_ = 0;
        // The bounds of the tiles shown, found on the way (a turned part's tiles are told
        // every frame it turns).
        int x0 = across_, x1 = -1, y0 = down_, y1 = -1;
        for (int ty = 0; ty < down_; ++ty) {
            int first = across_, last = -1;
            for (int tx = 0; tx < across_; ++tx) {
                Tile t = tileAt(tx, ty);
                tiles_[static_cast<size_t>(ty) * across_ + tx] = t;
                opaqueTiles_ += t == Tile::Opaque;
                if (t != Tile::Empty) {
                    first = std::min(first, tx);
                    last = tx;
                }
            }
            if (last >= 0) {
                x0 = std::min(x0, first);
                x1 = std::max(x1, last);
                y0 = std::min(y0, ty);
                y1 = ty;
            }
        }
        setShown(x0, x1, y0, y1);
    }

    // Told a run a row of tiles: the tiles [runs[ty][0], runs[ty][1]) of row ty are `inside`,
    // the others clear (a turned part none of whose tiles can hide what lies under it).
    void assignRuns(int width, int height, const std::array<int, 2>* runs, Tile inside);

    bool known() const { return !tiles_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    int tilesAcross() const { return across_; }
    int tilesDown() const { return down_; }
    Tile at(int tx, int ty) const {
        return known() ? tiles_[static_cast<size_t>(ty) * across_ + tx] : Tile::Mixed;
    }
    // The tiles of row `ty`, left to right (a known coverage only).
    const Tile* rowOf(int ty) const { return tiles_.data() + static_cast<size_t>(ty) * across_; }
    // Every pixel of the picture is opaque.
    bool opaque() const { return known() && opaqueTiles_ == tiles_.size(); }
    // Every pixel of `r` (picture pixels) is opaque, as far as the tiles tell.
    bool opaqueWithin(const PixelRect& r) const;
    // The bounds of the tiles that are not wholly transparent (picture pixels); empty when none
    // are, the whole picture when the coverage is not known.
    PixelRect shown() const { return known() ? shown_ : PixelRect{0, 0, width_, height_}; }

private:
    // The shown bounds from those of the tiles not empty (x1 < 0: none).
    void setShown(int x0, int x1, int y0, int y1);

    int width_ = 0, height_ = 0, across_ = 0, down_ = 0;
    PixelRect shown_;
    size_t opaqueTiles_ = 0;
    std::vector<Tile> tiles_;
    std::vector<uint8_t> seen_;  // per tile of a row: something visible, something see-through
};

}  // namespace qb
