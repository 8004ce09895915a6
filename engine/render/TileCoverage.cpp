#include "engine/render/TileCoverage.h"

#include <algorithm>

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
    if (!rows || width <= 0 || height <= 0) {
        return;
    }
    width_ = width;
    height_ = height;
    across_ = (width + kTile - 1) / kTile;
    down_ = (height + kTile - 1) / kTile;
    seen_.resize(static_cast<size_t>(across_) * 2);
    tiles_.resize(static_cast<size_t>(across_) * down_);
    for (int ty = 0; ty < down_; ++ty) {
        std::fill(seen_.begin(), seen_.end(), 0);
        int y1 = std::min(height, (ty + 1) * kTile);
        for (int y = ty * kTile; y < y1; ++y) {
            const uint8_t* a = rows + static_cast<size_t>(y) * pitch + alphaByte;
            for (int tx = 0; tx < across_; ++tx) {
                int x0 = tx * kTile, x1 = std::min(width, x0 + kTile);
                uint8_t any = 0, all = 255;
                for (int x = x0; x < x1; ++x) {
                    uint8_t v = a[static_cast<size_t>(x) * 4];
                    any |= v;
                    all &= v;
                }
                seen_[tx * 2] |= any != 0;
                seen_[tx * 2 + 1] |= all != 255;
            }
        }
        for (int tx = 0; tx < across_; ++tx) {
            bool visible = seen_[tx * 2], seeThrough = seen_[tx * 2 + 1];
            Tile t = !visible ? Tile::Empty : (!seeThrough ? Tile::Opaque : Tile::Mixed);
            tiles_[static_cast<size_t>(ty) * across_ + tx] = t;
            opaqueTiles_ += t == Tile::Opaque;
        }
    }
}

void TileCoverage::reserve(int width, int height) {
    size_t across = static_cast<size_t>(std::max(0, (width + kTile - 1) / kTile));
    size_t down = static_cast<size_t>(std::max(0, (height + kTile - 1) / kTile));
    tiles_.reserve(across * down);
    seen_.reserve(across * 2);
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
