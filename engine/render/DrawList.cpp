#include "engine/render/DrawList.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace qb {

namespace {

// `r` without `hole`, as up to four rectangles appended to `out`.
void cutOut(const PixelRect& r, const PixelRect& hole, std::vector<PixelRect>& out) {
    PixelRect in = intersect(r, hole);
    if (in.empty()) {
        out.push_back(r);
        return;
    }
    // Full-width strips above and below, then the sides at the height of the overlap, so the parts
    // never overlap. With r {0, 0, 100, 100} and hole {20, 30, 40, 50} they are {0, 0, 100, 30},
    // {0, 80, 100, 20}, {0, 30, 20, 50} and {60, 30, 40, 50}.
    if (in.y > r.y) {
        out.push_back({r.x, r.y, r.w, in.y - r.y});
    }
    if (in.bottom() < r.bottom()) {
        out.push_back({r.x, in.bottom(), r.w, r.bottom() - in.bottom()});
    }
    if (in.x > r.x) {
        out.push_back({r.x, in.y, in.x - r.x, in.h});
    }
    if (in.right() < r.right()) {
        out.push_back({in.right(), in.y, r.right() - in.right(), in.h});
    }
}

// The first of row[from, to) whose tile is `tile` (or, `is` false, is not), `to` when none: eight
// tiles a step (a coverage's rows run 30 to 60 tiles, most of them alike), the last few too where
// `readable` tiles from the row's start can be read (the rows lie one after another).
int firstTile(const TileCoverage::Tile* row, int from, int to, int readable,
              TileCoverage::Tile tile, bool is) {
    static_assert(sizeof(TileCoverage::Tile) == 1);
    int x = from;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
        const uint64_t pattern = kOnes * static_cast<uint8_t>(tile);
        // Where in the eight from x it is the tile (the zero bytes of the word xor the pattern:
        // the lowest one flagged is the first), or is another (the bytes not zero).
        auto hits = [&](int at) {
            uint64_t w;
            std::memcpy(&w, row + at, 8);
            const uint64_t other = w ^ pattern;
            return is ? (other - kOnes) & ~other & kHighs : other;
        };
        for (; x + 8 <= to; x += 8) {
            if (const uint64_t h = hits(x)) {
                return x + std::countr_zero(h) / 8;
            }
        }
        if (x < to && x + 8 <= readable) {
            const uint64_t h = hits(x) & ((uint64_t{1} << (8 * (to - x))) - 1);
            return h ? x + std::countr_zero(h) / 8 : to;
        }
    }
    for (; x < to; ++x) {
        if ((row[x] == tile) == is) {
            return x;
        }
    }
    return to;
}

}  // namespace

DrawList::DrawList() {
    // Enough for the busiest screens, so that steady frames do not grow them.
    items_.reserve(256);
    reversed_.reserve(1024);
    pieces_.reserve(1024);
    occluders_.reserve(kMostOccluders);
    for (auto* v : {&rects_, &spare_, &runs_}) {
        v->reserve(kMostPieces * 4);
    }
    open_.reserve(128);
    nextOpen_.reserve(128);
    firstPiece_.reserve(256);
    pieceCount_.reserve(256);
}

void DrawList::begin(PixelRect surface, PixelRect clip) {
    surface_ = surface;
    clip_ = intersect(clip, surface);
    items_.clear();
}

uint32_t DrawList::add(const Item& item) {
    items_.push_back(item);
    return static_cast<uint32_t>(items_.size() - 1);
}

void DrawList::runsOf(const TileCoverage& c, const PixelRect& src, TileCoverage::Tile tile, bool is,
                      std::vector<PixelRect>& out) {
    constexpr int T = TileCoverage::kTile;
    PixelRect in = intersect(src, {0, 0, c.width(), c.height()});
    if (in.empty()) {
        return;
    }
    if (c.opaque()) {
        // Every tile opaque (the kept picture of the frame): one run, not shown and opaque alike.
        out.push_back(in);
        return;
    }
    int tx0 = in.x / T, tx1 = (in.right() - 1) / T;
    int ty0 = in.y / T, ty1 = (in.bottom() - 1) / T;
    auto close = [&](const Open& o, int endRow) {
        int x0 = std::max(in.x, o.a * T), x1 = std::min(in.right(), o.b * T);
        int y0 = std::max(in.y, o.since * T), y1 = std::min(in.bottom(), endRow * T);
        if (x1 > x0 && y1 > y0) {
            out.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    };
    open_.clear();
    for (int ty = ty0; ty <= ty1; ++ty) {
        nextOpen_.clear();
        size_t o = 0;
        const TileCoverage::Tile* row = c.rowOf(ty);
        const int readable = (c.tilesDown() - ty) * c.tilesAcross();
        for (int tx = tx0; tx <= tx1;) {
            const int a = firstTile(row, tx, tx1 + 1, readable, tile, is);
            if (a > tx1) {
                break;
            }
            tx = firstTile(row, a, tx1 + 1, readable, tile, !is);
            // Runs of a row come left to right, as do the open ones: the same run carries on.
            while (o < open_.size() && open_[o].a < a) {
                close(open_[o++], ty);
            }
            if (o < open_.size() && open_[o].a == a && open_[o].b == tx) {
                nextOpen_.push_back(open_[o++]);
            } else {
                nextOpen_.push_back({a, tx, ty});
            }
        }
        while (o < open_.size()) {
            close(open_[o++], ty);
        }
        std::swap(open_, nextOpen_);
    }
    for (const Open& o : open_) {
        close(o, ty1 + 1);
    }
}

bool DrawList::hidden(const PixelRect& box) const {
    // One occluder must contain the whole box: two that cover it only together do not count, which
    // costs some drawing but loses nothing.
    return std::any_of(occluders_.begin(), occluders_.end(),
                       [&box](const PixelRect& o) { return o.contains(box); });
}

void DrawList::addOccluder(const PixelRect& r) {
    if (r.area() < kSmallestOccluder) {
        return;
    }
    if (occluders_.size() < kMostOccluders) {
        occluders_.push_back(r);
        return;
    }
    // Full: a bigger one takes the place of the smallest.
    auto smallest = std::min_element(
        occluders_.begin(), occluders_.end(),
        [](const PixelRect& a, const PixelRect& b) { return a.area() < b.area(); });
    if (smallest->area() < r.area()) {
        *smallest = r;
    }
}

// Cuts every occluder that touches `box` out of `rects`, in place; the list ends up empty when
// nothing is left to see.
void DrawList::subtractOccluders(std::vector<PixelRect>& rects, const PixelRect& box) {
    for (const PixelRect& hole : occluders_) {
        if (intersect(hole, box).empty()) {
            continue;
        }
        spare_.clear();
        for (const PixelRect& r : rects) {
            cutOut(r, hole, spare_);
        }
        // Returning before the swap leaves `rects` as it was before this hole, still covering all
        // that can be seen.
        if (spare_.size() > kMostPieces) {
            return;  // cut finely enough: the rest is drawn as it is
        }
        std::swap(rects, spare_);
    }
}

const std::vector<DrawList::Piece>& DrawList::resolve() {
    const size_t n = items_.size();
    occluders_.clear();
    reversed_.clear();
    firstPiece_.assign(n, 0);
    pieceCount_.assign(n, 0);
    for (size_t k = n; k-- > 0;) {
        const Item& it = items_[k];
        PixelRect box = it.kind == Kind::Clear ? surface_ : intersect(it.dst, clip_);
        if (box.empty() || hidden(box)) {
            continue;
        }
        firstPiece_[k] = static_cast<uint32_t>(reversed_.size());
        bool cuttable = it.kind == Kind::Copy && it.unscaled;
        if (!cuttable) {
            reversed_.push_back({static_cast<uint32_t>(k), true, {}, {}});
        } else {
            // Where the picture can be seen, in the surface's pixels.
            int dx = it.dst.x - it.src.x, dy = it.dst.y - it.src.y;
            PixelRect srcBox{box.x - dx, box.y - dy, box.w, box.h};
            rects_.clear();
            if (it.coverage && it.coverage->known()) {
                runs_.clear();
                runsOf(*it.coverage, srcBox, TileCoverage::Tile::Empty, false, runs_);
                for (const PixelRect& r : runs_) {
                    rects_.push_back({r.x + dx, r.y + dy, r.w, r.h});
                }
            } else {
                rects_.push_back(box);
            }
            subtractOccluders(rects_, box);
            for (const PixelRect& r : rects_) {
                reversed_.push_back(
                    {static_cast<uint32_t>(k), false, {r.x - dx, r.y - dy, r.w, r.h}, r});
            }
            if (rects_.empty()) {
                continue;
            }
        }
        pieceCount_[k] = static_cast<uint32_t>(reversed_.size() - firstPiece_[k]);

        if (!it.occludes || it.kind == Kind::Bounded) {
            continue;
        }
        if (it.kind != Kind::Copy) {
            addOccluder(box);
            continue;
        }
        const TileCoverage* c = it.coverage;
        if (it.opaquePicture || (c && c->opaqueWithin(it.src))) {
            addOccluder(box);
        } else if (c && c->known() && it.unscaled) {
            int dx = it.dst.x - it.src.x, dy = it.dst.y - it.src.y;
            runs_.clear();
            runsOf(*c, {box.x - dx, box.y - dy, box.w, box.h}, TileCoverage::Tile::Opaque, true,
                   runs_);
            for (const PixelRect& r : runs_) {
                addOccluder({r.x + dx, r.y + dy, r.w, r.h});
            }
        }
    }
    coversSurface_ = hidden(surface_);
    pieces_.clear();
    for (size_t k = 0; k < n; ++k) {
        for (uint32_t p = 0; p < pieceCount_[k]; ++p) {
            pieces_.push_back(reversed_[firstPiece_[k] + p]);
        }
    }
    return pieces_;
}

}  // namespace qb
