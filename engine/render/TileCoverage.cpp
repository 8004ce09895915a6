#include "engine/render/TileCoverage.h"

namespace qb {

TileCoverage TileCoverage::ofPixels(const uint8_t* rows, int pitch, int width, int height,
                                    int alphaByte) {
    TileCoverage c;
    if (!rows || width <= 0 || height <= 0) {
        return c;
    }
    c.width_ = width;
    c.height_ = height;
    c.across_ = (width + kTile - 1) / kTile;
    c.down_ = (height + kTile - 1) / kTile;
    // Per tile: whether some pixel is not transparent, and whether some pixel is not opaque.
    std::vector<uint8_t> seen(static_cast<size_t>(c.across_) * 2);
    c.tiles_.resize(static_cast<size_t>(c.across_) * c.down_);
    for (int ty = 0; ty < c.down_; ++ty) {
        std::fill(seen.begin(), seen.end(), 0);
        int y1 = std::min(height, (ty + 1) * kTile);
        for (int y = ty * kTile; y < y1; ++y) {
            const uint8_t* a = rows + static_cast<size_t>(y) * pitch + alphaByte;
            for (int tx = 0; tx < c.across_; ++tx) {
                int x0 = tx * kTile, x1 = std::min(width, x0 + kTile);
                uint8_t any = 0, all = 255;
                for (int x = x0; x < x1; ++x) {
                    uint8_t v = a[static_cast<size_t>(x) * 4];
                    any |= v;
                    all &= v;
                }
                seen[tx * 2] |= any != 0;
                seen[tx * 2 + 1] |= all != 255;
            }
        }
        for (int tx = 0; tx < c.across_; ++tx) {
            bool visible = seen[tx * 2], seeThrough = seen[tx * 2 + 1];
            Tile t = !visible ? Tile::Empty : (!seeThrough ? Tile::Opaque : Tile::Mixed);
            c.tiles_[static_cast<size_t>(ty) * c.across_ + tx] = t;
            c.opaqueTiles_ += t == Tile::Opaque;
        }
    }
    return c;
}

bool TileCoverage::opaqueWithin(const PixelRect& r) const {
    if (!known() || r.empty()) {
        return false;
    }
    if (opaque()) {
        return PixelRect{0, 0, width_, height_}.contains(r);
    }
    PixelRect in = intersect(r, {0, 0, width_, height_});
    if (!(in == r)) {
        return false;
    }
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
