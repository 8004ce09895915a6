// Built with floating-point contraction off (CMakeLists.txt): a multiply and an add fused into
// one rounding would move a row's ends and steps off the plain form's.
#include "engine/render/TurnSampling.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QB_HAVE_AVX512_STEPS 1
#endif

namespace qb {

TurnSampling::TurnSampling(const Affine& q, Size quad, const PixelRect& part, const PixelRect& into)
    : back(q.inverse()),
      box(into),
      size(quad),
      su(part.w / quad.width),
      sv(part.h / quad.height),
      lastX(part.w - 1),
      lastY(part.h - 1) {
    du = static_cast<int64_t>(back.a * scaleU());
    dv = static_cast<int64_t>(back.b * scaleV());
}

void TurnSampling::row(int y, Row& r) const {
    Vec2 first = back.apply({box.x + 0.5f, box.y + y + 0.5f});
    // Where 0 <= u < w and 0 <= v < h, u and v moving by (a, b) a pixel.
    double lo = 0, hi = box.w;
    auto within = [&lo, &hi](double start, double step, double limit) {
        if (step == 0) {
            if (start < 0 || start >= limit) {
                hi = lo;
            }
            return;
        }
        double t0 = (0 - start) / step, t1 = (limit - start) / step;
        lo = std::max(lo, std::min(t0, t1));
        hi = std::min(hi, std::max(t0, t1));
    };
    within(first.x, back.a, size.width);
    within(first.y, back.b, size.height);
    // lo only grows from 0 and hi only shrinks from the width: each is cut to the box
    // before it is rounded up.
    r.from = lo < box.w ? ceilToInt(lo) : box.w;
    r.to = std::max(r.from, hi > 0 ? ceilToInt(hi) : 0);
    r.u = static_cast<int64_t>((first.x + back.a * r.from) * scaleU());
    r.v = static_cast<int64_t>((first.y + back.b * r.from) * scaleV());
}

void TurnSampling::cut(Row& r, int first, int end) const {
    const int from = std::max(r.from, first), to = std::min(r.to, end);
    if (from >= to) {
        r.to = r.from;
        return;
    }
    r.u += (from - r.from) * du;
    r.v += (from - r.from) * dv;
    r.from = from;
    r.to = to;
}

void widenByEdgeOneByOne(Vec2 top, Vec2 bottom, int y0, int y1, std::array<float, 2>* spans) {
    const float dy = bottom.y - top.y;
    const float slope = dy > 0 ? (bottom.x - top.x) / dy : 0;
    for (int y = y0; y <= y1; ++y) {
        float from = std::clamp(static_cast<float>(y) - 0.5f, top.y, bottom.y);
        float to = std::clamp(static_cast<float>(y) + 1.5f, top.y, bottom.y);
        float xa = top.x, xb = bottom.x;
        if (dy > 0) {
            xa = top.x + slope * (from - top.y);
            xb = top.x + slope * (to - top.y);
        }
        auto& span = spans[y];
        span[0] = std::min({span[0], xa, xb});
        span[1] = std::max({span[1], xa, xb});
    }
}

namespace {

#ifdef QB_HAVE_AVX512_STEPS

// GCC 12's AVX-512 header fills the unused lanes of its plain forms from a register it leaves
// undefined on purpose, and then warns of it wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Whether the processor has AVX-512 F and DQ (the 64-bit conversions and products of the eight-row
// step), asked once.
bool haveAvx512Dq() {
    static const bool have =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    return have;
}

// Narrows [lo, hi) of each lane to where start + t * step lies in [0, limit), as
// TurnSampling::row's `within` does for a non-zero step. std::min(p, q) is (q < p ? q : p),
// which is _mm512_min_pd(q, p); std::max(p, q) is (p < q ? q : p), _mm512_max_pd(q, p).
__attribute__((target("avx512f,avx512dq"))) inline void within(__m256 start32, float step32,
                                                               float limit32, __m512d& lo,
                                                               __m512d& hi) {
    const __m512d start = _mm512_cvtps_pd(start32), step = _mm512_set1_pd(step32);
    const __m512d t0 = _mm512_div_pd(_mm512_sub_pd(_mm512_setzero_pd(), start), step);
    const __m512d t1 = _mm512_div_pd(_mm512_sub_pd(_mm512_set1_pd(limit32), start), step);
    lo = _mm512_max_pd(_mm512_min_pd(t1, t0), lo);
    hi = _mm512_min_pd(_mm512_max_pd(t1, t0), hi);
}

// Rows y..y + 7 of `t` into out[0..7], each lane the operations of TurnSampling::row in its
// order (IEEE divisions, sums and products round alike however many are done at once), then
// TurnSampling::cut's to cuts[0..7] if given. Only for a turn whose steps are both non-zero and
// finite, so that no row takes the step-less case.
__attribute__((target("avx512f,avx512dq"))) void eightRows(const TurnSampling& t, int y,
                                                           TurnSampling::Row* out,
                                                           const std::array<int, 2>* cuts) {
    const Affine& m = t.back;
    // The first pixel centre of each row, as Affine::apply finds it.
    const __m256i rowIndex =
        _mm256_add_epi32(_mm256_set1_epi32(t.box.y + y), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256 py = _mm256_add_ps(_mm256_cvtepi32_ps(rowIndex), _mm256_set1_ps(0.5f));
    const float px = t.box.x + 0.5f;
    const __m256 fx = _mm256_add_ps(
        _mm256_add_ps(_mm256_set1_ps(m.a * px), _mm256_mul_ps(_mm256_set1_ps(m.c), py)),
        _mm256_set1_ps(m.tx));
    const __m256 fy = _mm256_add_ps(
        _mm256_add_ps(_mm256_set1_ps(m.b * px), _mm256_mul_ps(_mm256_set1_ps(m.d), py)),
        _mm256_set1_ps(m.ty));
    const __m512d width = _mm512_set1_pd(t.box.w);
    __m512d lo = _mm512_setzero_pd(), hi = width;
    within(fx, m.a, t.size.width, lo, hi);
    within(fy, m.b, t.size.height, lo, hi);
    // lo >= 0 and hi <= the width (neither is ever NaN: a NaN loses every min and max above), so
    // (lo < w ? ceil(lo) : w) is ceil(min(lo, w)), and (hi > 0 ? ceil(hi) : 0) is
    // ceil(max(hi, 0)), both of them exact inside int's range.
    constexpr int kUp = _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC;
    __m256i from = _mm512_cvttpd_epi32(_mm512_roundscale_pd(_mm512_min_pd(lo, width), kUp));
    __m256i to = _mm256_max_epi32(from, _mm512_cvttpd_epi32(_mm512_roundscale_pd(
                                            _mm512_max_pd(hi, _mm512_setzero_pd()), kUp)));
    const __m256 at = _mm256_cvtepi32_ps(from);
    __m512i u = _mm512_cvttpd_epi64(
        _mm512_mul_pd(_mm512_cvtps_pd(_mm256_add_ps(fx, _mm256_mul_ps(_mm256_set1_ps(m.a), at))),
                      _mm512_set1_pd(t.scaleU())));
    __m512i v = _mm512_cvttpd_epi64(
        _mm512_mul_pd(_mm512_cvtps_pd(_mm256_add_ps(fy, _mm256_mul_ps(_mm256_set1_ps(m.b), at))),
                      _mm512_set1_pd(t.scaleV())));
    if (cuts) {
        // Each pair (first, end) in turn: firsts in the even ints, ends in the odd.
        const __m512i pairs = _mm512_loadu_si512(cuts);
        const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 0, 0, 0, 0, 0, 0, 0, 0);
        const __m512i odds = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 0, 0, 0, 0, 0, 0, 0, 0);
        const __m256i first = _mm512_castsi512_si256(_mm512_permutexvar_epi32(evens, pairs));
        const __m256i end = _mm512_castsi512_si256(_mm512_permutexvar_epi32(odds, pairs));
        const __m256i cutFrom = _mm256_max_epi32(from, first), cutTo = _mm256_min_epi32(to, end);
        const __m256i left = _mm256_cmpgt_epi32(cutTo, cutFrom);
        const __m256i moved = _mm256_and_si256(left, _mm256_sub_epi32(cutFrom, from));
        const __m512i steps = _mm512_cvtepi32_epi64(moved);
        u = _mm512_add_epi64(u, _mm512_mullo_epi64(steps, _mm512_set1_epi64(t.du)));
        v = _mm512_add_epi64(v, _mm512_mullo_epi64(steps, _mm512_set1_epi64(t.dv)));
        to = _mm256_blendv_epi8(from, cutTo, left);
        from = _mm256_blendv_epi8(from, cutFrom, left);
    }
    alignas(64) int32_t froms[8], tos[8];
    alignas(64) int64_t us[8], vs[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(froms), from);
    _mm256_store_si256(reinterpret_cast<__m256i*>(tos), to);
    _mm512_store_si512(us, u);
    _mm512_store_si512(vs, v);
    for (int i = 0; i < 8; ++i) {
        out[i] = {froms[i], tos[i], us[i], vs[i]};
    }
}

// widenByEdgeOneByOne sixteen rows a step, as many as `n` (1..16) from row y. std::clamp(v, lo,
// hi) is (v < lo ? lo : hi < v ? hi : v), which is _mm512_min_ps(hi, _mm512_max_ps(lo, v)).
__attribute__((target("avx512f,avx512dq"))) void widenSixteen(Vec2 top, Vec2 bottom, float slope,
                                                              bool sloped, int y, int n,
                                                              std::array<float, 2>* spans) {
    // The spans as pairs, rows 0..7 in `first` and 8..15 in `second`.
    const auto pairsFirst = static_cast<__mmask16>((1u << (2 * std::min(n, 8))) - 1);
    const auto pairsSecond = static_cast<__mmask16>((1u << (2 * std::max(n - 8, 0))) - 1);
    float* at = spans[y].data();
    const __m512 first = _mm512_maskz_loadu_ps(pairsFirst, at);
    const __m512 second = _mm512_maskz_loadu_ps(pairsSecond, at + 16);
    const __m512i evens =
        _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds =
        _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    __m512 lo = _mm512_permutex2var_ps(first, evens, second);
    __m512 hi = _mm512_permutex2var_ps(first, odds, second);
    const __m512 row = _mm512_cvtepi32_ps(
        _mm512_add_epi32(_mm512_set1_epi32(y),
                         _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
    const __m512 topY = _mm512_set1_ps(top.y), bottomY = _mm512_set1_ps(bottom.y);
    __m512 xa = _mm512_set1_ps(top.x), xb = _mm512_set1_ps(bottom.x);
    if (sloped) {
        const __m512 from =
            _mm512_min_ps(bottomY, _mm512_max_ps(topY, _mm512_sub_ps(row, _mm512_set1_ps(0.5f))));
        const __m512 to =
            _mm512_min_ps(bottomY, _mm512_max_ps(topY, _mm512_add_ps(row, _mm512_set1_ps(1.5f))));
        const __m512 k = _mm512_set1_ps(slope), x = _mm512_set1_ps(top.x);
        xa = _mm512_add_ps(x, _mm512_mul_ps(k, _mm512_sub_ps(from, topY)));
        xb = _mm512_add_ps(x, _mm512_mul_ps(k, _mm512_sub_ps(to, topY)));
    }
    lo = _mm512_min_ps(lo, _mm512_min_ps(xa, xb));
    hi = _mm512_max_ps(hi, _mm512_max_ps(xa, xb));
    const __m512i firstPairs =
        _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i secondPairs =
        _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    _mm512_mask_storeu_ps(at, pairsFirst, _mm512_permutex2var_ps(lo, firstPairs, hi));
    _mm512_mask_storeu_ps(at + 16, pairsSecond, _mm512_permutex2var_ps(lo, secondPairs, hi));
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

}  // namespace

void TurnSampling::rows(int y0, int y1, Row* out, const std::array<int, 2>* cuts) const {
    int y = y0;
#ifdef QB_HAVE_AVX512_STEPS
    const bool steps = back.a != 0 && back.b != 0 && std::isfinite(back.a) &&
                       std::isfinite(back.b) && std::isfinite(back.c) && std::isfinite(back.d) &&
                       std::isfinite(back.tx) && std::isfinite(back.ty);
    if (steps && haveAvx512Dq()) {
        for (; y + 8 <= y1; y += 8) {
            eightRows(*this, y, out + (y - y0), cuts ? cuts + (y - y0) : nullptr);
        }
    }
#endif
    for (; y < y1; ++y) {
        Row& r = out[y - y0];
        row(y, r);
        if (cuts) {
            cut(r, cuts[y - y0][0], cuts[y - y0][1]);
        }
    }
}

void widenByEdge(Vec2 top, Vec2 bottom, int y0, int y1, std::array<float, 2>* spans) {
#ifdef QB_HAVE_AVX512_STEPS
    if (haveAvx512Dq()) {
        const float dy = bottom.y - top.y;
        const float slope = dy > 0 ? (bottom.x - top.x) / dy : 0;
        for (int y = y0; y <= y1; y += 16) {
            widenSixteen(top, bottom, slope, dy > 0, y, std::min(16, y1 - y + 1), spans);
        }
        return;
    }
#endif
    widenByEdgeOneByOne(top, bottom, y0, y1, spans);
}

}  // namespace qb
