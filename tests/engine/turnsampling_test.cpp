#include "engine/render/TurnSampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace qb::test {
namespace {

struct Placement {
    const char* what;
    double degrees;
    float scaleX, scaleY, x, y;  // the quad's scale and where its corner lands
    Size quad;
    int partW, partH;
    int margin;  // pixels of box beyond the quad's corners, each side
};

Affine placed(const Placement& p) {
    const double r = p.degrees * std::numbers::pi / 180;
    const auto cs = static_cast<float>(std::cos(r)), sn = static_cast<float>(std::sin(r));
    return {cs * p.scaleX, sn * p.scaleX, -sn * p.scaleY, cs * p.scaleY, p.x, p.y};
}

// The box of whole pixels round the quad's corners, widened by the placement's margin.
PixelRect boxOf(const Affine& q, const Placement& p) {
    const Rect r = q.applyToRect({{0, 0}, p.quad});
    const int left = static_cast<int>(std::floor(r.minX())) - p.margin;
    const int top = static_cast<int>(std::floor(r.minY())) - p.margin;
    return {left, top, static_cast<int>(std::ceil(r.maxX())) + p.margin - left,
            static_cast<int>(std::ceil(r.maxY())) + p.margin - top};
}

std::string rowText(const TurnedRun& r) {
    return std::to_string(r.from) + ".." + std::to_string(r.to) + " at " + std::to_string(r.u) +
           ", " + std::to_string(r.v);
}

// Every row of a turn found with the others (eight a step where the processor has AVX-512), as
// they are each frame for a turning picture, against the same row found alone, the plain form:
// the same run of columns (which decides the edge pixels drawn) and the same start of its steps,
// to the last bit. Uncut and cut to columns of each kind (inside the run, across either end,
// outside it, to nothing), from the box's first row and from others (rows of a step left over).
void expectRowsAsOneByOne(const Affine& q, Size quad, int partW, int partH, const PixelRect& box) {
    const TurnSampling t(q, quad, {0, 0, partW, partH}, box);
    std::mt19937 random(static_cast<unsigned>(box.w * 31 + box.h));
    std::vector<std::array<int, 2>> cuts(static_cast<size_t>(box.h));
    for (auto& c : cuts) {
        const int a = static_cast<int>(random() % (box.w + 8)) - 4;
        const int b = static_cast<int>(random() % (box.w + 8)) - 4;
        c = {std::min(a, b), std::max(a, b) + static_cast<int>(random() % 2)};
    }
    for (const int first : {0, 1, 5}) {
        if (first > box.h) {
            continue;
        }
        const int count = box.h - first;
        std::vector<TurnedRun> together(static_cast<size_t>(count)), cut(together.size());
        t.rows(first, box.h, together.data());
        t.rows(first, box.h, cut.data(), cuts.data() + first);
        for (int i = 0; i < count; ++i) {
            const int y = first + i;
            TurnedRun alone, alsoCut;
            t.row(y, alone);
            t.row(y, alsoCut);
            t.cut(alsoCut, cuts[static_cast<size_t>(y)][0], cuts[static_cast<size_t>(y)][1]);
            const TurnedRun& a = together[static_cast<size_t>(i)];
            const TurnedRun& c = cut[static_cast<size_t>(i)];
            ASSERT_TRUE(a.from == alone.from && a.to == alone.to && a.u == alone.u &&
                        a.v == alone.v)
                << "row " << y << ": " << rowText(a) << ", alone " << rowText(alone);
            ASSERT_TRUE(c.from == alsoCut.from && c.to == alsoCut.to && c.u == alsoCut.u &&
                        c.v == alsoCut.v)
                << "row " << y << " cut: " << rowText(c) << ", alone " << rowText(alsoCut);
        }
    }
}

void expectRowsAsOneByOne(const Placement& p) {
    SCOPED_TRACE(std::string(p.what) + " at " + std::to_string(p.degrees) + " degrees");
    const Affine q = placed(p);
    expectRowsAsOneByOne(q, p.quad, p.partW, p.partH, boxOf(q, p));
}

TEST(TurnSamplingTest, RowsFoundTogetherAreThoseFoundOneByOne) {
    const Placement placements[] = {
        // Steps of zero one way (found one by one) and the turns next to them.
        {"square", 0, 1, 1, 20, 30, {64, 48}, 64, 48, 0},
        {"a quarter turn", 90, 1, 1, 80, 10, {64, 48}, 64, 48, 0},
        {"a half turn", 180, 1, 1, 90, 70, {64, 48}, 64, 48, 0},
        {"three quarters", 270, 1, 1, 10, 90, {64, 48}, 64, 48, 0},
        {"barely turned", 0.01, 1, 1, 20.25f, 30.75f, {64, 48}, 64, 48, 0},
        {"barely off a quarter", 90.02, 1, 1, 80, 10, {64, 48}, 64, 48, 0},
        // The success screen's light, a step of its turn, and corners landing on whole pixels.
        {"the light", 1.07, 1, 1, 200, 20, {340, 340}, 340, 340, 0},
        {"on whole pixels", 45, 1, 1, 100, 0, {40, 40}, 40, 40, 0},
        // Shrunk, grown, stretched one way, mirrored; part pixels that are not quad units.
        {"shrunk", 33, 0.25f, 0.25f, 50, 12.5f, {200, 120}, 200, 120, 0},
        {"grown", 151, 3.7f, 3.7f, 300, 200, {30, 20}, 30, 20, 0},
        {"stretched", 212, 0.5f, 2, 140.3f, 90.6f, {100, 60}, 100, 60, 0},
        {"mirrored", 17, -1, 1, 120, 40, {80, 50}, 80, 50, 0},
        {"mirrored both ways", 300, -1.5f, -0.75f, 60, 200, {80, 50}, 80, 50, 0},
        {"part of other pixels", 71, 1, 1, 90, 15, {40, 50}, 64, 32, 0},
        // Rows past the quad above, below and beside it (nothing of them inside), and a box
        // partly left of and above the frame's origin.
        {"in a wider box", 20, 1, 1, 40, 30, {50, 70}, 50, 70, 9},
        {"past the origin", 250, 1.3f, 1.3f, -20.5f, -7.25f, {60, 90}, 60, 90, 3},
        // Fewer rows than a step, and a single row.
        {"a few rows", 3, 1, 1, 5, 5, {30, 3}, 30, 3, 0},
        {"one row", 0.5, 1, 0.1f, 5, 5.2f, {30, 5}, 30, 5, 0},
    };
    for (const Placement& p : placements) {
        expectRowsAsOneByOne(p);
    }
    // Ends that fall on whole columns, where a division by the step lands on the column and its
    // product with the step's reciprocal just past it: a turn of 3-4-5 steps, grown.
    for (const float grown : {7.0f, 3.5f}) {
        SCOPED_TRACE("ends on whole columns, grown " + std::to_string(grown));
        const Affine q{0.6f * grown, 0.8f * grown, -0.8f * grown, 0.6f * grown, 50.5f, 10.5f};
        expectRowsAsOneByOne(q, {40, 40}, 40, 40, {0, 0, 120, 120});
    }
    // The light at every turn it takes, and more (a step of its turn is about a degree).
    for (int step = 0; step < 1000; ++step) {
        Placement p = placements[6];
        p.degrees = step * 0.361;
        expectRowsAsOneByOne(p);
    }
}

// The spans an outline's edges widen, sixteen rows a step where the processor has AVX-512,
// against the plain form, to the bit: edges level, upright, steep and shallow, shorter than a
// step and longer than two, rows beyond either end of an edge (their bands miss it), spans
// already wider or narrower than the edge, and rows never widened yet.
TEST(TurnSamplingTest, EdgesWidenSpansAsOneRowAtATime) {
    struct Edge {
        const char* what;
        Vec2 top, bottom;
        int y0, y1;
    };
    const Edge edges[] = {
        {"level", {3.25f, 10.5f}, {40.75f, 10.5f}, 7, 11},
        {"upright", {12.5f, 2.25f}, {12.5f, 60.75f}, 0, 61},
        {"steep", {20.1f, 0.3f}, {23.7f, 37.9f}, 0, 38},
        {"shallow", {-5.6f, 4.4f}, {90.2f, 7.1f}, 2, 7},
        {"one row", {8, 5.5f}, {9, 5.75f}, 5, 5},
        {"a step and one", {30, 1}, {10, 17.5f}, 0, 16},
        {"rows past both ends", {15, 20.2f}, {25, 24.6f}, 12, 33},
        {"left of the box", {-30.5f, 3}, {-2.25f, 44}, 1, 44},
    };
    constexpr float kNone = 1e30f;
    std::mt19937 random(5);
    auto check = [&](const Edge& e) {
        SCOPED_TRACE(e.what);
        std::vector<std::array<float, 2>> spans(static_cast<size_t>(e.y1) + 1);
        for (auto& span : spans) {
            // Untouched, or from an edge before (at random, as wide as the box or a sliver).
            const float at = static_cast<float>(random() % 100) - 20;
            span = random() % 3 == 0
                       ? std::array<float, 2>{kNone, -kNone}
                       : std::array<float, 2>{at, at + static_cast<float>(random() % 50)};
        }
        auto plain = spans;
        widenByEdge(e.top, e.bottom, e.y0, e.y1, spans.data());
        widenByEdgeOneByOne(e.top, e.bottom, e.y0, e.y1, plain.data());
        for (size_t y = 0; y < spans.size(); ++y) {
            ASSERT_TRUE(spans[y] == plain[y])
                << "row " << y << ": " << spans[y][0] << ".." << spans[y][1] << ", one by one "
                << plain[y][0] << ".." << plain[y][1];
        }
    };
    for (const Edge& e : edges) {
        check(e);
    }
    // And edges at random, as a turned outline's are (rows as the caller finds them).
    for (int i = 0; i < 2000; ++i) {
        auto coordinate = [&random](float range) {
            return static_cast<float>(random() % 100000) / 100000 * range - 10;
        };
        Vec2 a{coordinate(400), coordinate(60)}, b{coordinate(400), coordinate(60)};
        if (a.y > b.y) {
            std::swap(a, b);
        }
        const int y0 = std::max(0, static_cast<int>(std::floor(a.y - 1.5f)));
        const int y1 = std::max(y0, static_cast<int>(std::floor(b.y + 0.5f)));
        check({"at random", a, b, y0, y1});
    }
}

}  // namespace
}  // namespace qb::test
