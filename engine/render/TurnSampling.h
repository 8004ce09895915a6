#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/render/FrameBlend.h"
#include "engine/render/PixelRect.h"

namespace qb {

// floor and ceil of a value well inside int's range, without the library's general rounding
// (a turned part's every row takes four).
template <class F>
int floorToInt(F v) {
    int i = static_cast<int>(v);
    return i - (v < static_cast<F>(i));
}

template <class F>
int ceilToInt(F v) {
    int i = static_cast<int>(v);
    return i + (v > static_cast<F>(i));
}

// How the rows of a turned copy (the box `box`) sample its part: each pixel takes the part's
// pixel under its centre, stepping through the part in 16.16 fixed point, or nothing where its
// centre falls outside the quad.
struct TurnSampling {
    using Row = TurnedRun;
    Affine back;
    PixelRect box;
    Size size;
    float su = 0, sv = 0;  // part pixels a quad unit
    int64_t du = 0, dv = 0;
    int lastX = 0, lastY = 0;

    TurnSampling() = default;
    // The quad `q` places (quad units `quad` across, the part `part` pixels across) over `into`.
    TurnSampling(const Affine& q, Size quad, const PixelRect& part, const PixelRect& into);
    double scaleU() const { return su * 65536.0; }
    double scaleV() const { return sv * 65536.0; }

    // Row y of the box into `r`, field by field (read back field by field at once, the rows of a
    // turn run without waiting on a copy of the whole): the plain form, one row at a time.
    void row(int y, Row& r) const;
    // Row `r` cut to its columns [first, end): its start's steps moved to match, or, where
    // nothing of it is left, its start kept with no columns.
    void cut(Row& r, int first, int end) const;
    // Rows y0..y1 - 1 into out[0..], each exactly as row() finds it and, given `cuts`, then cut
    // to cuts[0..] (first, end) as cut() cuts it; eight rows a step where the processor has
    // AVX-512 (a turning picture's rows are found anew every frame, hundreds of them).
    void rows(int y0, int y1, Row* out, const std::array<int, 2>* cuts = nullptr) const;
};

// Widens spans[y] (its least and most x) of rows y0..y1 by where the edge from `top` down to
// `bottom` lies within each row's band [y - 0.5, y + 1.5], cut to the edge's ends: how the rows
// of a turned picture's box learn the columns its convex outline spans near them. Sixteen rows
// a step where the processor has AVX-512, each exactly as widenByEdgeOneByOne, the plain form.
void widenByEdge(Vec2 top, Vec2 bottom, int y0, int y1, std::array<float, 2>* spans);
void widenByEdgeOneByOne(Vec2 top, Vec2 bottom, int y0, int y1, std::array<float, 2>* spans);

}  // namespace qb
