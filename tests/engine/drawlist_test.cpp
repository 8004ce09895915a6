#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/TileCoverage.h"

namespace qb {
namespace {

constexpr int T = TileCoverage::kTile;

// A picture of w x h pixels whose alpha is 255 inside `opaque`, 128 inside `seeThrough`, 0
// elsewhere (four-byte pixels, alpha last).
std::vector<uint8_t> picture(int w, int h, PixelRect opaque, PixelRect seeThrough = {}) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    auto paint = [&](PixelRect r, uint8_t a) {
        for (int y = r.y; y < r.bottom(); ++y) {
            for (int x = r.x; x < r.right(); ++x) {
                px[(static_cast<size_t>(y) * w + x) * 4 + 3] = a;
            }
        }
    };
    paint(seeThrough, 128);
    paint(opaque, 255);
    return px;
}

TileCoverage coverageOf(int w, int h, PixelRect opaque, PixelRect seeThrough = {}) {
    auto px = picture(w, h, opaque, seeThrough);
    return TileCoverage::ofPixels(px.data(), w * 4, w, h, 3);
}

TEST(TileCoverage, TellsEmptyOpaqueAndMixedTiles) {
    // Opaque over the first two tile columns, half-transparent over the third, nothing after.
    TileCoverage c = coverageOf(4 * T, T, {0, 0, 2 * T, T}, {2 * T, 0, T, T});
    ASSERT_TRUE(c.known());
    EXPECT_EQ(c.at(0, 0), TileCoverage::Tile::Opaque);
    EXPECT_EQ(c.at(1, 0), TileCoverage::Tile::Opaque);
    EXPECT_EQ(c.at(2, 0), TileCoverage::Tile::Mixed);
    EXPECT_EQ(c.at(3, 0), TileCoverage::Tile::Empty);
    EXPECT_FALSE(c.opaque());
    EXPECT_TRUE(c.opaqueWithin({3, 2, 2 * T - 3, 5}));
    EXPECT_FALSE(c.opaqueWithin({T, 0, T + 1, T}));
    EXPECT_TRUE(coverageOf(T + 3, 5, {0, 0, T + 3, 5}).opaque());
    EXPECT_FALSE(TileCoverage().known());
}

// The bounds of the tiles that are not clear, learnt from pixels, told tile by tile and told a
// run a row alike (a renderer cuts a copy to them, so bounds too small would lose pixels).
TEST(TileCoverage, ShownBoundsTheTilesThatAreNotClear) {
    struct Case {
        int w, h;
        PixelRect opaque, seeThrough;
        PixelRect shown;
    } cases[] = {
        {5 * T, 4 * T, {T + 3, 2 * T + 1, 2, 2}, {}, {T, 2 * T, T, T}},
        {5 * T, 4 * T, {3, 5, 3 * T, 1}, {}, {0, 0, 4 * T, T}},
        // Two pieces far apart, in other rows and columns: the last row counts as the first.
        {5 * T, 4 * T, {4 * T + 1, 1, 1, 1}, {2, 3 * T + 9, 3, 3}, {0, 0, 5 * T, 4 * T}},
        {5 * T, 4 * T, {2 * T, T, 1, 1}, {3 * T, 3 * T, 1, 1}, {2 * T, T, 2 * T, 3 * T}},
        // A cut-off last tile ends the bounds at the picture's edge.
        {3 * T + 5, 2 * T + 3, {3 * T + 4, 2 * T + 2, 1, 1}, {}, {3 * T, 2 * T, 5, 3}},
        {3 * T, 2 * T, {}, {}, {}},
    };
    for (const Case& c : cases) {
        TileCoverage learnt = coverageOf(c.w, c.h, c.opaque, c.seeThrough);
        TileCoverage told, run;
        told.assignTiles(c.w, c.h, [&](int tx, int ty) { return learnt.at(tx, ty); });
        // Each row's tiles not clear as one run (no case has two in a row).
        std::vector<std::array<int, 2>> runs(static_cast<size_t>(learnt.tilesDown()), {0, 0});
        for (int ty = 0; ty < learnt.tilesDown(); ++ty) {
            for (int tx = 0; tx < learnt.tilesAcross(); ++tx) {
                if (learnt.at(tx, ty) != TileCoverage::Tile::Empty) {
                    auto& r = runs[static_cast<size_t>(ty)];
                    r = {r[0] < r[1] ? r[0] : tx, tx + 1};
                }
            }
        }
        run.assignRuns(c.w, c.h, runs.data(), TileCoverage::Tile::Mixed);
        for (const TileCoverage* t : {&learnt, &told, &run}) {
            EXPECT_EQ(t->shown(), c.shown) << c.opaque.x << "," << c.opaque.y << " in " << c.w
                                           << "x" << c.h << (t == &learnt ? "" : ", told");
            for (int ty = 0; ty < learnt.tilesDown(); ++ty) {
                for (int tx = 0; tx < learnt.tilesAcross(); ++tx) {
                    EXPECT_EQ(t->at(tx, ty) == TileCoverage::Tile::Empty,
                              learnt.at(tx, ty) == TileCoverage::Tile::Empty);
                }
            }
        }
    }
}

// One pixel decides a tile, wherever it lies in its row of the tile (the whole-tile rows are
// read sixteen pixels at a time, a cut-off last tile one by one), and only its alpha counts.
TEST(TileCoverage, OnePixelMakesATileMixedWhereverItLies) {
    struct Case {
        uint8_t fill, odd;
        TileCoverage::Tile expected;
    } cases[] = {
        {255, 254, TileCoverage::Tile::Mixed},  // opaque but for one pixel
        {0, 1, TileCoverage::Tile::Mixed},      // clear but for one pixel
        {0, 0, TileCoverage::Tile::Empty},      // clear, the colours set: still clear
        {255, 255, TileCoverage::Tile::Opaque},
    };
    const int w = 2 * T + 5, h = 3;
    for (const Case& c : cases) {
        for (int x : {0, 7, T - 1, T, 2 * T + 4}) {
            std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0xAB);
            for (size_t i = 3; i < px.size(); i += 4) {
                px[i] = c.fill;
            }
            px[(static_cast<size_t>(1) * w + x) * 4 + 3] = c.odd;
            TileCoverage t = TileCoverage::ofPixels(px.data(), w * 4, w, h, 3);
            int tile = x / T;
            EXPECT_EQ(t.at(tile, 0), c.expected) << int(c.fill) << " " << int(c.odd) << " at " << x;
            for (int other = 0; other < t.tilesAcross(); ++other) {
                if (other != tile) {
                    EXPECT_EQ(t.at(other, 0),
                              c.fill ? TileCoverage::Tile::Opaque : TileCoverage::Tile::Empty);
                }
            }
        }
    }
}

DrawList::Item copy(PixelRect dst, const TileCoverage* c = nullptr, bool occludes = true) {
    DrawList::Item it;
    it.kind = DrawList::Kind::Copy;
    it.dst = dst;
    it.src = {0, 0, dst.w, dst.h};
    it.unscaled = true;
    it.occludes = occludes;
    it.coverage = c;
    return it;
}

DrawList::Item opaqueCopy(PixelRect dst) {
    DrawList::Item it = copy(dst);
    it.opaquePicture = true;
    return it;
}

DrawList::Item of(DrawList::Kind kind, PixelRect dst = {}, bool occludes = false) {
    DrawList::Item it;
    it.kind = kind;
    it.dst = dst;
    it.occludes = occludes;
    return it;
}

struct ListCase {
    std::string what;
    std::vector<DrawList::Item> items;
    std::vector<bool> drawn;  // which items reach the backend at all
    PixelRect clip{0, 0, 128, 128};
};

// What reaches the backend of a 256 x 128 surface, its clip the left half unless a case says.
TEST(DrawList, LeavesOutWhatCannotBeSeen) {
    const PixelRect whole{0, 0, 256, 128};
    const std::vector<ListCase> cases = {
        {"outside the clip", {copy({130, 0, 40, 40}), copy({100, 0, 40, 40})}, {false, true}},
        {"under a later opaque picture",
         {copy({10, 10, 20, 20}), opaqueCopy({0, 0, 64, 64})},
         {false, true}},
        {"under a translucent one it stays",
         {copy({10, 10, 20, 20}), copy({0, 0, 64, 64}, nullptr, false)},
         {true, true}},
        {"a turned picture hides nothing",
         {copy({10, 10, 20, 20}), of(DrawList::Kind::Bounded, {0, 0, 64, 64}, true)},
         {true, true}},
        {"the clear under a picture as large as the surface",
         {of(DrawList::Kind::Clear), opaqueCopy({-10, 0, 300, 128})},
         {false, true},
         whole},
        {"the clear writes outside the clip too",
         {of(DrawList::Kind::Clear), opaqueCopy({-10, 0, 300, 128})},
         {true, true}},
        {"an opaque fill hides",
         {copy({5, 5, 10, 10}), of(DrawList::Kind::Fill, {0, 0, 40, 40}, true)},
         {false, true}},
        {"what is only partly hidden stays",
         {copy({50, 50, 40, 40}), opaqueCopy({0, 0, 64, 64})},
         {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList list;
        list.begin(whole, c.clip);
        for (const auto& it : c.items) {
            list.add(it);
        }
        std::vector<bool> drawn(c.items.size(), false);
        uint32_t last = 0;
        for (const auto& p : list.resolve()) {
            EXPECT_GE(p.item, last) << "drawing order";
            last = p.item;
            drawn[p.item] = true;
        }
        EXPECT_EQ(drawn, c.drawn);
    }
}

// The pieces of a copy: inside the clip, never over its picture's empty tiles nor under a later
// opaque picture, and every pixel that can be seen is in one piece exactly once. Pictures narrow
// and wide (rows of tiles are read eight at a time: runs that start and end across those steps),
// and one opaque all over.
TEST(DrawList, CutsACopyToWhatCanBeSeen) {
    struct Case {
        int w, h;
        PixelRect opaque, seeThrough;
        PixelRect over;  // an opaque picture drawn later, large enough to be kept as one that hides
    } cases[] = {
        // Its left half opaque, a see-through band on the right, nothing else.
        {6 * T, 4 * T, {0, 0, 3 * T, 4 * T}, {4 * T, T, T, 2 * T}, {T + 5, T + 3, 3 * T, 2 * T}},
        {21 * T,
         3 * T,
         {7 * T + 2, 0, 2 * T, 2 * T},
         {10 * T, T, 9 * T, 2 * T},
         {15 * T + 1, 2, 3 * T, 2 * T + 9}},
        {20 * T, 2 * T, {0, 0, 20 * T, 2 * T}, {}, {8 * T, 3, 4 * T, 3 * T}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        const int w = c.w, h = c.h;
        TileCoverage cov = coverageOf(w, h, c.opaque, c.seeThrough);
        const PixelRect& over = c.over;
        DrawList list;
        list.begin({0, 0, 400, 200}, {0, 0, 400, 200});
        DrawList::Item base = copy({20, 30, w, h}, &cov);
        list.add(base);
        list.add(opaqueCopy({20 + over.x, 30 + over.y, over.w, over.h}));
        std::vector<int> seen(static_cast<size_t>(w) * h, 0);
        for (const auto& p : list.resolve()) {
            if (p.item != 0) {
                continue;
            }
            ASSERT_FALSE(p.whole);
            EXPECT_EQ(p.dst.x - p.src.x, 20);
            EXPECT_EQ(p.dst.y - p.src.y, 30);
            for (int y = p.src.y; y < p.src.bottom(); ++y) {
                for (int x = p.src.x; x < p.src.right(); ++x) {
                    ++seen[static_cast<size_t>(y) * w + x];
                }
            }
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                bool visible = cov.at(x / T, y / T) != TileCoverage::Tile::Empty;
                bool hidden = x >= over.x && x < over.right() && y >= over.y && y < over.bottom();
                ASSERT_EQ(seen[static_cast<size_t>(y) * w + x], visible && !hidden ? 1 : 0)
                    << x << ", " << y;
            }
        }
    }
}

// The opaque tiles of a copy hide what lies under them, not its see-through ones: in a narrow
// picture, and in a wide one whose opaque tiles end inside a step of eight.
TEST(DrawList, OpaqueTilesOfAPictureHide) {
    struct Case {
        int w, h;
        PixelRect opaque, seeThrough;
        PixelRect hidden, shown;  // pictures under it (its pixels)
    } cases[] = {
        {6 * T,
         4 * T,
         {0, 0, 3 * T, 4 * T},
         {3 * T, 0, 3 * T, 4 * T},
         {0, 0, 2 * T, 2 * T},
         {4 * T, 0, T, T}},
        {20 * T,
         3 * T,
         {2 * T, 0, 9 * T, 3 * T},
         {11 * T, 0, 9 * T, 3 * T},
         {8 * T + 3, T, 2 * T, T},
         {11 * T, 0, T, T}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        TileCoverage cov = coverageOf(c.w, c.h, c.opaque, c.seeThrough);
        DrawList list;
        list.begin({0, 0, 400, 200}, {0, 0, 400, 200});
        list.add(copy({10 + c.hidden.x, 10 + c.hidden.y, c.hidden.w, c.hidden.h}));
        list.add(copy({10 + c.shown.x, 10 + c.shown.y, c.shown.w, c.shown.h}));
        list.add(copy({10, 10, c.w, c.h}, &cov));
        std::vector<bool> drawn(3, false);
        for (const auto& p : list.resolve()) {
            drawn[p.item] = true;
        }
        EXPECT_EQ(drawn, (std::vector<bool>{false, true, true}));
        EXPECT_FALSE(list.coversSurface());
    }
}

}  // namespace
}  // namespace qb
