#include "engine/render/FrameBlend.h"

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QB_HAVE_AVX2_BLEND 1
#endif

namespace qb {

bool haveAvx2() {
#ifdef QB_HAVE_AVX2_BLEND
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
#else
    return false;
#endif
}

}  // namespace qb

namespace {

// The pixel of a turned picture's part where a step lands (16.16), clamped to its edge.
inline uint32_t pixelAt(const qb::TurnedPart& p, int64_t u, int64_t v) {
    const auto sy = static_cast<size_t>(std::clamp<int64_t>(v >> 16, 0, p.lastY));
    const auto sx = static_cast<size_t>(std::clamp<int64_t>(u >> 16, 0, p.lastX));
    return p.rows[sy * static_cast<size_t>(p.stride) + sx];
}

#ifdef QB_HAVE_AVX2_BLEND
// SDL's software renderer blending a picture kept as RGBA into its frame (BGRA in memory), done
// here with the same arithmetic, pixel for pixel: it blends a copy one to one as
// d + (s - d) * a / 256 and the alpha as a + da * (255 - a) / 256, both cut down, a pixel of full
// alpha copied and one of none left out; a stretched copy as s * a / 255 + d * (255 - a) / 255,
// each term cut down (as SDL 2.26 does it, found by comparing every case with it;
// tests/engine/culling_test.cpp compares frames). Its blitters take 1.6 ns a pixel; eight
// pixels a step here, a fraction of that. Only with AVX2: narrower steps are no faster.
inline uint32_t toFrameOrder(uint32_t s) {
    return (s & 0xff00ff00u) | ((s & 0xffu) << 16) | ((s >> 16) & 0xffu);
}

inline uint32_t div255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;  // x / 255 for every x up to 255 * 255
}

inline uint32_t blendOne(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24;
    if (a == 255) {
        return toFrameOrder(s);
    }
    if (a == 0) {
        return d;
    }
    uint32_t na = 256 - a;
    auto mix = [&](int from, int to) {
        return ((((d >> to) & 0xffu) * na + ((s >> from) & 0xffu) * a) >> 8) << to;
    };
    return ((a + (((d >> 24) * (255 - a)) >> 8)) << 24) | mix(0, 16) | mix(8, 8) | mix(16, 0);
}

inline uint32_t blendOneScaled(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24, na = 255 - a;
    auto mix = [&](int from, int to) {
        return (div255(((s >> from) & 0xffu) * a) + div255(((d >> to) & 0xffu) * na)) << to;
    };
    return ((a + div255((d >> 24) * na)) << 24) | mix(0, 16) | mix(8, 8) | mix(16, 0);
}

__attribute__((target("avx2"))) inline __m256i div255(__m256i x) {
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// Four pixels (two of each half of the register), a channel a 16-bit lane; `s16` in the frame's
// order already. The alpha lane is worked by the colour lanes' formula with its terms changed
// so that it gives the alpha's (a * 256 + da * (255 - a), or a * 255 + da * (255 - a)
// stretched).
template <bool Scaled>
__attribute__((target("avx2"))) inline __m256i blendFour(__m256i s16, __m256i d16) {
    const __m256i spreadAlpha =
        _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                         6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    constexpr int kAlphaLanes = 0x88;  // the fourth channel of each pixel
    __m256i a = _mm256_shuffle_epi8(s16, spreadAlpha);
    if constexpr (!Scaled) {
        __m256i sa = _mm256_blend_epi16(s16, _mm256_set1_epi16(256), kAlphaLanes);
        __m256i wd = _mm256_sub_epi16(_mm256_setr_epi16(256, 256, 256, 255, 256, 256, 256, 255, 256,
                                                        256, 256, 255, 256, 256, 256, 255),
                                      a);
        return _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(d16, wd), _mm256_mullo_epi16(sa, a)), 8);
    } else {
        __m256i sa = _mm256_blend_epi16(s16, _mm256_set1_epi16(255), kAlphaLanes);
        return _mm256_add_epi16(
            div255(_mm256_mullo_epi16(sa, a)),
            div255(_mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), a))));
    }
}

// Eight pixels `s` (RGBA; `sw` the same in the frame's order) over `d` (the frame's order).
template <bool Scaled>
__attribute__((target("avx2"))) inline __m256i mixEight(__m256i s, __m256i sw, __m256i d) {
    const __m256i z = _mm256_setzero_si256();
    __m256i mixed = _mm256_packus_epi16(
        blendFour<Scaled>(_mm256_unpacklo_epi8(sw, z), _mm256_unpacklo_epi8(d, z)),
        blendFour<Scaled>(_mm256_unpackhi_epi8(sw, z), _mm256_unpackhi_epi8(d, z)));
    if constexpr (!Scaled) {
        // Its arithmetic is off by one at full and no alpha; stretched, it is exact.
        __m256i alpha = _mm256_srli_epi32(s, 24);
        mixed = _mm256_blendv_epi8(mixed, sw, _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255)));
        mixed = _mm256_blendv_epi8(mixed, d, _mm256_cmpeq_epi32(alpha, z));
    }
    return mixed;
}

__attribute__((target("avx2"))) inline __m256i toFrameOrder(__m256i s) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2,
                                           1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    return _mm256_shuffle_epi8(s, order);
}

// Eight pixels `s` (RGBA) over the eight at `at` (the frame's order), in place. Most runs of a
// picture are all clear (the frame is left as it is) or all opaque (copied).
template <bool Scaled>
__attribute__((target("avx2"))) inline void blendEight(__m256i s, uint32_t* at) {
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (_mm256_testz_si256(s, alphaBytes)) {
        return;
    }
    __m256i sw = toFrameOrder(s);
    auto* where = reinterpret_cast<__m256i*>(at);
    if (_mm256_testc_si256(s, alphaBytes)) {
        _mm256_storeu_si256(where, sw);
        return;
    }
    _mm256_storeu_si256(where, mixEight<Scaled>(s, sw, _mm256_loadu_si256(where)));
}

// The same with every pixel worked out, no test for a run all clear or all opaque: a turned
// picture's runs change between clear and mixed every few steps, and mispredicted tests cost
// more than they save there.
// With `lanes`, only the pixels whose lane is set are read and written (a run's last few).
template <bool Partial = false>
__attribute__((target("avx2"))) inline void blendEightAlways(__m256i s, uint32_t* at,
                                                             __m256i lanes = __m256i{}) {
    auto* where = reinterpret_cast<__m256i*>(at);
    auto* lane = reinterpret_cast<int*>(at);
    __m256i d = Partial ? _mm256_maskload_epi32(lane, lanes) : _mm256_loadu_si256(where);
    __m256i mixed = mixEight<false>(s, toFrameOrder(s), d);
    if constexpr (Partial) {
        _mm256_maskstore_epi32(lane, lanes, mixed);
    } else {
        _mm256_storeu_si256(where, mixed);
    }
}

// `s` over the row `out`, in place.
__attribute__((target("avx2"))) void blendRow(const uint32_t* s, uint32_t* out, int n) {
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        blendEight<false>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)), out + x);
    }
    for (; x < n; ++x) {
        out[x] = blendOne(s[x], out[x]);
    }
}

// A row stretched as SDL steps it: source column `pos` >> 16, `pos` moving by `step`.
__attribute__((target("avx2"))) void blendRowScaled(const uint32_t* s, uint32_t pos, uint32_t step,
                                                    uint32_t* out, int n) {
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        // Picked one by one: faster than a gather here.
        uint32_t p0 = pos, p1 = p0 + step, p2 = p1 + step, p3 = p2 + step, p4 = p3 + step,
                 p5 = p4 + step, p6 = p5 + step, p7 = p6 + step;
        pos = p7 + step;
        __m256i s8 =
            _mm256_setr_epi32(static_cast<int>(s[p0 >> 16]), static_cast<int>(s[p1 >> 16]),
                              static_cast<int>(s[p2 >> 16]), static_cast<int>(s[p3 >> 16]),
                              static_cast<int>(s[p4 >> 16]), static_cast<int>(s[p5 >> 16]),
                              static_cast<int>(s[p6 >> 16]), static_cast<int>(s[p7 >> 16]));
        blendEight<true>(s8, out + x);
    }
    for (; x < n; ++x, pos += step) {
        out[x] = blendOneScaled(s[pos >> 16], out[x]);
    }
}

// SDL's software fill of a colour at alpha a (below 255), as found by comparing every channel
// value and alpha with it: each channel becomes c * a / 255 + d * (255 - a) / 255 and the alpha
// a + da * (255 - a) / 255, each term cut down. The first term is the same for every pixel:
// `add` holds it in the frame's order, `keep` is 255 - a.
__attribute__((target("avx2"))) void fillRow(uint32_t* out, int n, uint32_t add, uint32_t keep) {
    const __m256i z = _mm256_setzero_si256(), k = _mm256_set1_epi16(static_cast<short>(keep)),
                  a8 = _mm256_set1_epi32(static_cast<int>(add));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        auto* at = reinterpret_cast<__m256i*>(out + x);
        __m256i d = _mm256_loadu_si256(at);
        __m256i lo = div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, z), k));
        __m256i hi = div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, z), k));
        // The two terms of a channel never add up past 255.
        _mm256_storeu_si256(at, _mm256_add_epi8(_mm256_packus_epi16(lo, hi), a8));
    }
    for (; x < n; ++x) {
        uint32_t d = out[x], v = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            v |= div255(((d >> shift) & 0xffu) * keep) << shift;
        }
        out[x] = v + add;
    }
}

// The eight pixels of `rows` at the places `at` (not negative), into `out`: the places taken
// out of the register two at a time (a little faster than through memory).
__attribute__((target("avx2"))) inline void pickEight(const uint32_t* rows, __m256i at,
                                                      uint32_t* out) {
    const __m128i lo = _mm256_castsi256_si128(at), hi = _mm256_extracti128_si256(at, 1);
    const uint64_t pairs[4] = {static_cast<uint64_t>(_mm_cvtsi128_si64(lo)),
                               static_cast<uint64_t>(_mm_extract_epi64(lo, 1)),
                               static_cast<uint64_t>(_mm_cvtsi128_si64(hi)),
                               static_cast<uint64_t>(_mm_extract_epi64(hi, 1))};
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = rows[static_cast<uint32_t>(pairs[i])];
        out[2 * i + 1] = rows[pairs[i] >> 32];
    }
}

// Eight steps of a turned picture's sampling, 16.16 from (u, v) a pixel apart: where each lands
// in its part, clamped to the part's edge, as indices into its rows.
struct EightSteps {
    __m256i vu, vv, du8, dv8, maxX, maxY, across;

    __attribute__((target("avx2"))) EightSteps(const qb::TurnedPart& p, int32_t u, int32_t v) {
        const auto du = static_cast<int32_t>(p.du), dv = static_cast<int32_t>(p.dv);
        const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        vu = _mm256_add_epi32(_mm256_set1_epi32(u),
                              _mm256_mullo_epi32(steps, _mm256_set1_epi32(du)));
        vv = _mm256_add_epi32(_mm256_set1_epi32(v),
                              _mm256_mullo_epi32(steps, _mm256_set1_epi32(dv)));
        du8 = _mm256_set1_epi32(du * 8);
        dv8 = _mm256_set1_epi32(dv * 8);
        maxX = _mm256_set1_epi32(p.lastX);
        maxY = _mm256_set1_epi32(p.lastY);
        across = _mm256_set1_epi32(p.stride);
    }
    // The places of these eight, and on to the next.
    __attribute__((target("avx2"))) __m256i next() {
        const __m256i z = _mm256_setzero_si256();
        __m256i sx = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(vu, 16), z), maxX);
        __m256i sy = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(vv, 16), z), maxY);
        vu = _mm256_add_epi32(vu, du8);
        vv = _mm256_add_epi32(vv, dv8);
        return _mm256_add_epi32(_mm256_mullo_epi32(sy, across), sx);
    }
};

// Whether steps from `start` stay within 32 bits for a run of `n` (and the eight past its end).
bool stepsFit(int64_t start, int64_t step, int n) {
    int64_t end = start + step * (n + 8);
    constexpr int64_t kLimit = int64_t{1} << 30;
    return start > -kLimit && start < kLimit && end > -kLimit && end < kLimit;
}

// A run of `n` pixels of a turned picture, each sampled from the part where its step lands
// (16.16 from (u, v)) and blended over `out`: a stretch at a time, eight places a step worked
// out together and the pixels then picked one by one (faster than a gather here) into a buffer
// that stays in the first cache, then blended from it, every pixel worked out (picking straight
// into a register to blend was slower). Steps that fall outside the part take its edge.
__attribute__((target("avx2"))) void blendTurnedRun(const qb::TurnedPart& p, int32_t u, int32_t v,
                                                    uint32_t* out, int n) {
    EightSteps steps(p, u, v);
    constexpr int kStretch = 128;
    alignas(32) uint32_t picked[kStretch];
    for (int done = 0; done < n; done += kStretch) {
        const int m = std::min(n - done, kStretch);
        // The last few of the run too are picked as eight (the steps past its end stay in the
        // part), only its own blended.
        for (int x = 0; x < m; x += 8) {
            pickEight(p.rows, steps.next(), picked + x);
        }
        int x8 = 0;
        for (; x8 + 8 <= m; x8 += 8) {
            blendEightAlways(_mm256_load_si256(reinterpret_cast<const __m256i*>(picked + x8)),
                             out + done + x8);
        }
        if (x8 < m) {
            const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(m - x8),
                                                     _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            blendEightAlways<true>(_mm256_load_si256(reinterpret_cast<const __m256i*>(picked + x8)),
                                   out + done + x8, lanes);
        }
    }
}

// The same sampling without blending, eight at a time while eight are left.
__attribute__((target("avx2"))) int sampleTurnedRunAvx2(const qb::TurnedPart& p, int32_t u,
                                                        int32_t v, uint32_t* out, int n) {
    EightSteps steps(p, u, v);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        pickEight(p.rows, steps.next(), out + x);
    }
    return x;
}

// The same where the steps would leave 32 bits: one pixel at a time.
void blendTurnedRunWide(const qb::TurnedPart& p, int64_t u, int64_t v, uint32_t* out, int n) {
    for (int x = 0; x < n; ++x, u += p.du, v += p.dv) {
        out[x] = blendOne(pixelAt(p, u, v), out[x]);
    }
}

inline uint32_t* rowOf(void* base, int pitch, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(base) +
                                       static_cast<size_t>(y) * pitch);
}
#endif

}  // namespace

extern "C" bool qbBlendIntoFrame([[maybe_unused]] const uint32_t* picture,
                                 [[maybe_unused]] int picturePitch,
                                 [[maybe_unused]] qb::PixelRect src,
                                 [[maybe_unused]] uint32_t* frame, [[maybe_unused]] int framePitch,
                                 [[maybe_unused]] qb::PixelRect dst) {
#ifdef QB_HAVE_AVX2_BLEND
    if (!qb::haveAvx2()) {
        return false;
    }
    if (src.empty() || dst.empty()) {
        return true;
    }
    void* from = const_cast<uint32_t*>(picture);
    if (src.w == dst.w && src.h == dst.h) {
        for (int y = 0; y < dst.h; ++y) {
            blendRow(rowOf(from, picturePitch, src.y + y) + src.x,
                     rowOf(frame, framePitch, dst.y + y) + dst.x, dst.w);
        }
        return true;
    }
    const uint32_t stepX = static_cast<uint32_t>((uint64_t{uint32_t(src.w)} << 16) / dst.w);
    const uint32_t stepY = static_cast<uint32_t>((uint64_t{uint32_t(src.h)} << 16) / dst.h);
    uint32_t posY = stepY / 2;
    for (int y = 0; y < dst.h; ++y, posY += stepY) {
        blendRowScaled(rowOf(from, picturePitch, src.y + static_cast<int>(posY >> 16)) + src.x,
                       stepX / 2, stepX, rowOf(frame, framePitch, dst.y + y) + dst.x, dst.w);
    }
    return true;
#else
    return false;
#endif
}

extern "C" bool qbFillIntoFrame([[maybe_unused]] uint32_t* frame, [[maybe_unused]] int framePitch,
                                [[maybe_unused]] qb::PixelRect box, [[maybe_unused]] uint8_t r,
                                [[maybe_unused]] uint8_t g, [[maybe_unused]] uint8_t b,
                                [[maybe_unused]] uint8_t a) {
#ifdef QB_HAVE_AVX2_BLEND
    if (!qb::haveAvx2() || a == 255) {
        return false;
    }
    const uint32_t add = (uint32_t{a} << 24) | (div255(r * uint32_t{a}) << 16) |
                         (div255(g * uint32_t{a}) << 8) | div255(b * uint32_t{a});
    for (int y = 0; y < box.h; ++y) {
        fillRow(rowOf(frame, framePitch, box.y + y) + box.x, box.w, add, 255u - a);
    }
    return true;
#else
    return false;
#endif
}

extern "C" bool qbBlendTurnedIntoFrame([[maybe_unused]] const qb::TurnedPart* part,
                                       [[maybe_unused]] const qb::TurnedRun* rows,
                                       [[maybe_unused]] qb::PixelRect src,
                                       [[maybe_unused]] uint32_t* frame,
                                       [[maybe_unused]] int framePitch,
                                       [[maybe_unused]] qb::PixelRect dst) {
#ifdef QB_HAVE_AVX2_BLEND
    if (!qb::haveAvx2()) {
        return false;
    }
    const qb::TurnedPart& p = *part;
    for (int y = 0; y < dst.h && y < src.h; ++y) {
        const qb::TurnedRun& r = rows[src.y + y];
        const int from = std::max(r.from, src.x), to = std::min(r.to, src.x + src.w);
        if (from >= to) {
            continue;
        }
        const int64_t u = r.u + (from - r.from) * p.du, v = r.v + (from - r.from) * p.dv;
        uint32_t* out = rowOf(frame, framePitch, dst.y + y) + dst.x + (from - src.x);
        const int n = to - from;
        if (stepsFit(u, p.du, n) && stepsFit(v, p.dv, n)) {
            blendTurnedRun(p, static_cast<int32_t>(u), static_cast<int32_t>(v), out, n);
        } else {
            blendTurnedRunWide(p, u, v, out, n);
        }
    }
    return true;
#else
    return false;
#endif
}

namespace qb {

void sampleTurnedRun(const TurnedPart& p, int64_t u, int64_t v, uint32_t* out, int n) {
    int x = 0;
#ifdef QB_HAVE_AVX2_BLEND
    if (n >= 8 && haveAvx2() && stepsFit(u, p.du, n) && stepsFit(v, p.dv, n)) {
        x = sampleTurnedRunAvx2(p, static_cast<int32_t>(u), static_cast<int32_t>(v), out, n);
        u += x * p.du;
        v += x * p.dv;
    }
#endif
    for (; x < n; ++x, u += p.du, v += p.dv) {
        out[x] = pixelAt(p, u, v);
    }
}

}  // namespace qb
