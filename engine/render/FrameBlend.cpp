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

// SDL's software renderer blending a picture kept as RGBA into its frame (BGRA in memory), done
// here with the same arithmetic, pixel for pixel: it blends a copy one to one as
// d + (s - d) * a / 256 and the alpha as a + da * (255 - a) / 256, both cut down, a pixel of full
// alpha copied and one of none left out; a stretched copy as s * a / 255 + d * (255 - a) / 255,
// each term cut down (as SDL 2.26 does it, found by comparing every case with it;
// tests/engine/culling_test.cpp compares frames). Its blitters take 1.6 ns a pixel; eight
// pixels a step here, a fraction of that, and sixteen where the processor has AVX-512 (further
// down). Only with AVX2: narrower steps are no faster.
inline uint32_t toFrameOrder(uint32_t s) {
    return (s & 0xff00ff00u) | ((s & 0xffu) << 16) | ((s >> 16) & 0xffu);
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

#ifdef QB_HAVE_AVX2_BLEND
inline uint32_t div255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;  // x / 255 for every x up to 255 * 255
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

// Eight pixels of a row stretched as SDL steps it, from source column `pos` >> 16 on, `pos`
// moving by `step` (and left past them). Picked one by one: faster than a gather here.
__attribute__((target("avx2"))) inline __m256i pickStretchedEight(const uint32_t* s, uint32_t& pos,
                                                                  uint32_t step) {
    uint32_t p0 = pos, p1 = p0 + step, p2 = p1 + step, p3 = p2 + step, p4 = p3 + step,
             p5 = p4 + step, p6 = p5 + step, p7 = p6 + step;
    pos = p7 + step;
    return _mm256_setr_epi32(static_cast<int>(s[p0 >> 16]), static_cast<int>(s[p1 >> 16]),
                             static_cast<int>(s[p2 >> 16]), static_cast<int>(s[p3 >> 16]),
                             static_cast<int>(s[p4 >> 16]), static_cast<int>(s[p5 >> 16]),
                             static_cast<int>(s[p6 >> 16]), static_cast<int>(s[p7 >> 16]));
}

// A row stretched as SDL steps it: source column `pos` >> 16, `pos` moving by `step`.
__attribute__((target("avx2"))) void blendRowScaled(const uint32_t* s, uint32_t pos, uint32_t step,
                                                    uint32_t* out, int n) {
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        blendEight<true>(pickStretchedEight(s, pos, step), out + x);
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
// GCC's straight-line vectoriser would turn their eight stores into a register built lane by lane
// from the loads and stored whole, two instructions a pixel more: the functions that pick are
// compiled without it (a tenth faster).
#if defined(__GNUC__) && !defined(__clang__)
#define QB_PICKS_AS_WRITTEN __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define QB_PICKS_AS_WRITTEN
#endif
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

// Whether steps from `start` stay within 32 bits for a run of `n` (and the sixteen past its end).
bool stepsFit(int64_t start, int64_t step, int n) {
    int64_t end = start + step * (n + 16);
    constexpr int64_t kLimit = int64_t{1} << 30;
    return start > -kLimit && start < kLimit && end > -kLimit && end < kLimit;
}

// A run of `n` pixels of a turned picture, each sampled from the part where its step lands
// (16.16 from (u, v)) and blended over `out`: a stretch at a time, eight places a step worked
// out together and the pixels then picked one by one (faster than a gather here) into a buffer
// that stays in the first cache, then blended from it, every pixel worked out (picking straight
// into a register to blend was slower). Steps that fall outside the part take its edge.
__attribute__((target("avx2"))) QB_PICKS_AS_WRITTEN void blendTurnedRun(const qb::TurnedPart& p,
                                                                        int32_t u, int32_t v,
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

// The same with AVX-512, sixteen pixels a step, where the processor has it: mixEight's pixels
// (unblended picture RGBA, frame BGRA) on registers twice as wide, the
// run's last few written through a mask. The eight places of each half are still picked one by
// one (a gather of sixteen is slower here too); what the wider steps save is the blending's
// instructions, about a fifth of the run's time.
#define QB_TARGET_AVX512 __attribute__((target("avx512f,avx512bw")))
// GCC 12's AVX-512 header fills the unused lanes of its plain forms from a register it leaves
// undefined on purpose, and then warns of it wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

QB_TARGET_AVX512 inline __m512i everyLane(const uint8_t (&bytes)[16]) {
    return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

QB_TARGET_AVX512 inline __m512i toFrameOrder(__m512i s) {
    static constexpr uint8_t kFrameOrder[16] = {2,  1, 0, 3,  6,  5,  4,  7,
                                                10, 9, 8, 11, 14, 13, 12, 15};
    return _mm512_shuffle_epi8(s, everyLane(kFrameOrder));
}

QB_TARGET_AVX512 inline __m512i div255(__m512i x) {
    return _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_add_epi16(x, _mm512_set1_epi16(1)), _mm512_srli_epi16(x, 8)), 8);
}

// Sixteen pixels `sw` (in the frame's order) blended one to one over `d`, as blendOne for an
// alpha a from 1 to 254, worked on bytes rather than on 16-bit lanes (a few hundredths faster over
// level 12's and 16's blends, a twentieth where every pixel is mixed): a byte multiply-add takes
// each channel's pair (d, s), less 128 to be signed, by (256 - a, a), which leaves
// d * (256 - a) + s * a - 32768 (never past 16 bits), shifted down and packed back with 128 added.
// The alpha is the top byte of a 16-bit multiply of (da << 8) by ((255 - a) << 8), keeping its top
// half: da * (255 - a), whose top byte is added to a.
QB_TARGET_AVX512 inline __m512i weighedPairs(__m512i weights, __m512i pairs) {
    return _mm512_srai_epi16(_mm512_maddubs_epi16(weights, pairs), 8);
}

QB_TARGET_AVX512 inline __m512i mixOneToOne(__m512i sw, __m512i d) {
    static constexpr uint8_t kSpreadAlpha[16] = {3,  3,  3,  3,  7,  7,  7,  7,
                                                 11, 11, 11, 11, 15, 15, 15, 15};
    constexpr __mmask64 kAlphaBytes = 0x8888888888888888u;
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i a = _mm512_shuffle_epi8(sw, everyLane(kSpreadAlpha));
    const __m512i na = _mm512_sub_epi8(_mm512_setzero_si512(), a);
    const __m512i ds = _mm512_xor_si512(d, flip), ss = _mm512_xor_si512(sw, flip);
    const __m512i colours = _mm512_xor_si512(
        _mm512_packs_epi16(weighedPairs(_mm512_unpacklo_epi8(na, a), _mm512_unpacklo_epi8(ds, ss)),
                           weighedPairs(_mm512_unpackhi_epi8(na, a), _mm512_unpackhi_epi8(ds, ss))),
        flip);
    const __m512i kept =
        _mm512_mulhi_epu16(_mm512_and_si512(d, alpha), _mm512_andnot_si512(sw, alpha));
    return _mm512_mask_add_epi8(colours, kAlphaBytes, sw, kept);
}

// Four stretched pixels of each quarter, a channel a 16-bit lane, `s16` in the frame's order:
// blendFour's arithmetic.
QB_TARGET_AVX512 inline __m512i blendFourOfEachScaled(__m512i s16, __m512i d16) {
    static constexpr uint8_t kSpreadAlpha[16] = {6,  7,  6,  7,  6,  7,  6,  7,
                                                 14, 15, 14, 15, 14, 15, 14, 15};
    constexpr __mmask32 kAlphaLanes = 0x88888888u;
    const __m512i a = _mm512_shuffle_epi8(s16, everyLane(kSpreadAlpha));
    const __m512i sa = _mm512_mask_blend_epi16(kAlphaLanes, s16, _mm512_set1_epi16(255));
    return _mm512_add_epi16(
        div255(_mm512_mullo_epi16(sa, a)),
        div255(_mm512_mullo_epi16(d16, _mm512_sub_epi16(_mm512_set1_epi16(255), a))));
}

// Sixteen pixels `s` (RGBA; `sw` the same in the frame's order) over `d`: mixEight's.
template <bool Scaled>
QB_TARGET_AVX512 inline __m512i mixSixteen(__m512i s, __m512i sw, __m512i d) {
    if constexpr (Scaled) {
        const __m512i z = _mm512_setzero_si512();
        return _mm512_packus_epi16(
            blendFourOfEachScaled(_mm512_unpacklo_epi8(sw, z), _mm512_unpacklo_epi8(d, z)),
            blendFourOfEachScaled(_mm512_unpackhi_epi8(sw, z), _mm512_unpackhi_epi8(d, z)));
    } else {
        // As for eight: a pixel of full alpha copied, one of none left as it was.
        const __m512i full = _mm512_set1_epi32(static_cast<int>(0xff000000u));
        __m512i mixed = mixOneToOne(sw, d);
        mixed = _mm512_mask_blend_epi32(_mm512_cmpge_epu32_mask(s, full), mixed, sw);
        return _mm512_mask_blend_epi32(_mm512_testn_epi32_mask(s, full), mixed, d);
    }
}

// Sixteen pixels `s` (RGBA) over the sixteen at `at`, in place, as blendEight: a run all clear
// left, one all opaque copied. Both tests still pay at sixteen, though more sixteens than eights
// are mixed (level 12: 47 % against 39 %): without them levels 12 and 16 took a fifth longer to
// blend; without the one for clear runs alone, levels 12 and 16 a few hundredths less (no change
// in their frames) and the menu a sixteenth more. With `lanes`, only the pixels whose lane is set
// are read and written, and `s` is clear in the others (a row's last few).
template <bool Scaled, bool Partial = false>
QB_TARGET_AVX512 inline void blendSixteen(__m512i s, uint32_t* at, __mmask16 lanes = 0xffff) {
    const __m512i full = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    if (_mm512_test_epi32_mask(s, full) == 0) {
        return;
    }
    __m512i sw = toFrameOrder(s);
    if (_mm512_cmpge_epu32_mask(s, full) == lanes) {
        if constexpr (Partial) {
            _mm512_mask_storeu_epi32(at, lanes, sw);
        } else {
            _mm512_storeu_si512(at, sw);
        }
        return;
    }
    if constexpr (Partial) {
        _mm512_mask_storeu_epi32(at, lanes,
                                 mixSixteen<Scaled>(s, sw, _mm512_maskz_loadu_epi32(lanes, at)));
    } else {
        _mm512_storeu_si512(at, mixSixteen<Scaled>(s, sw, _mm512_loadu_si512(at)));
    }
}

// The lanes of a row's last `n` (under sixteen) pixels.
inline __mmask16 firstLanes(int n) {
    return static_cast<__mmask16>((1u << n) - 1);
}

// blendRow sixteen pixels a step, the last few through a mask.
QB_TARGET_AVX512 void blendRowSixteen(const uint32_t* s, uint32_t* out, int n) {
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        blendSixteen<false>(_mm512_loadu_si512(s + x), out + x);
    }
    if (x < n) {
        const __mmask16 lanes = firstLanes(n - x);
        blendSixteen<false, true>(_mm512_maskz_loadu_epi32(lanes, s + x), out + x, lanes);
    }
}

// blendRowScaled sixteen pixels a step, picked eight by eight; the last few picked into a buffer
// and blended through a mask (blended one by one, the menu's stretched picture, 223 wide, took
// its blends two fifths longer). Not every step through the buffer: read back whole, it waits
// for its sixteen stores.
QB_TARGET_AVX512 void blendRowScaledSixteen(const uint32_t* s, uint32_t pos, uint32_t step,
                                            uint32_t* out, int n) {
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m256i lo = pickStretchedEight(s, pos, step);
        const __m512i s16 =
            _mm512_inserti64x4(_mm512_castsi256_si512(lo), pickStretchedEight(s, pos, step), 1);
        blendSixteen<true>(s16, out + x);
    }
    if (x < n) {
        alignas(64) uint32_t picked[16];
        const int m = n - x;
        for (int i = 0; i < m; ++i, pos += step) {
            picked[i] = s[pos >> 16];
        }
        const __mmask16 lanes = firstLanes(m);
        blendSixteen<true, true>(_mm512_maskz_load_epi32(lanes, picked), out + x, lanes);
    }
}

// fillRow sixteen pixels a step.
QB_TARGET_AVX512 void fillRowSixteen(uint32_t* out, int n, uint32_t add, uint32_t keep) {
    const __m512i z = _mm512_setzero_si512(), k = _mm512_set1_epi16(static_cast<short>(keep)),
                  a16 = _mm512_set1_epi32(static_cast<int>(add));
    for (int x = 0; x < n; x += 16) {
        const __mmask16 lanes = n - x >= 16 ? __mmask16{0xffff} : firstLanes(n - x);
        __m512i d = _mm512_maskz_loadu_epi32(lanes, out + x);
        __m512i lo = div255(_mm512_mullo_epi16(_mm512_unpacklo_epi8(d, z), k));
        __m512i hi = div255(_mm512_mullo_epi16(_mm512_unpackhi_epi8(d, z), k));
        _mm512_mask_storeu_epi32(out + x, lanes, _mm512_add_epi8(_mm512_packus_epi16(lo, hi), a16));
    }
}

// Sixteen steps of the sampling, as EightSteps.
struct SixteenSteps {
    __m512i vu, vv, du16, dv16, maxX, maxY, across;

    QB_TARGET_AVX512 SixteenSteps(const qb::TurnedPart& p, int32_t u, int32_t v) {
        const auto du = static_cast<int32_t>(p.du), dv = static_cast<int32_t>(p.dv);
        const __m512i steps =
            _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        vu = _mm512_add_epi32(_mm512_set1_epi32(u),
                              _mm512_mullo_epi32(steps, _mm512_set1_epi32(du)));
        vv = _mm512_add_epi32(_mm512_set1_epi32(v),
                              _mm512_mullo_epi32(steps, _mm512_set1_epi32(dv)));
        du16 = _mm512_set1_epi32(du * 16);
        dv16 = _mm512_set1_epi32(dv * 16);
        maxX = _mm512_set1_epi32(p.lastX);
        maxY = _mm512_set1_epi32(p.lastY);
        across = _mm512_set1_epi32(p.stride);
    }
    QB_TARGET_AVX512 __m512i next() {
        const __m512i z = _mm512_setzero_si512();
        __m512i sx = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(vu, 16), z), maxX);
        __m512i sy = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(vv, 16), z), maxY);
        vu = _mm512_add_epi32(vu, du16);
        vv = _mm512_add_epi32(vv, dv16);
        return _mm512_add_epi32(_mm512_mullo_epi32(sy, across), sx);
    }
};

QB_TARGET_AVX512 inline void pickSixteen(const uint32_t* rows, __m512i at, uint32_t* out) {
    pickEight(rows, _mm512_castsi512_si256(at), out);
    pickEight(rows, _mm512_extracti64x4_epi64(at, 1), out + 8);
}

// blendTurnedRun sixteen at a time, the picking kept eight sixteens ahead of the blending in a
// ring that stays in the first cache: a sixteen is read back whole only once its sixteen stores
// have long been done (read back sooner, the read waits for them), and the picks' loads and
// stores overlap the blending's arithmetic (a little faster than picking a stretch, then
// blending it).
QB_TARGET_AVX512 QB_PICKS_AS_WRITTEN void blendTurnedRunSixteen(const qb::TurnedPart& p, int32_t u,
                                                                int32_t v, uint32_t* out, int n) {
    SixteenSteps steps(p, u, v);
    constexpr int kRing = 16, kAhead = 8;
    alignas(64) uint32_t ring[kRing * 16];
    const int groups = (n + 15) / 16;
    int picked = 0;
    for (; picked < std::min(kAhead, groups); ++picked) {
        pickSixteen(p.rows, steps.next(), ring + (picked % kRing) * 16);
    }
    for (int g = 0; g < groups; ++g) {
        if (picked < groups) {
            pickSixteen(p.rows, steps.next(), ring + (picked % kRing) * 16);
            ++picked;
        }
        // The last few of the run too are picked as sixteen (the steps past its end stay in
        // the part), only its own blended.
        const __m512i s = _mm512_load_si512(ring + (g % kRing) * 16);
        uint32_t* to = out + g * 16;
        if (n - g * 16 >= 16) {
            _mm512_storeu_si512(to, mixSixteen<false>(s, toFrameOrder(s), _mm512_loadu_si512(to)));
        } else {
            const __mmask16 lanes = firstLanes(n - g * 16);
            _mm512_mask_storeu_epi32(
                to, lanes,
                mixSixteen<false>(s, toFrameOrder(s), _mm512_maskz_loadu_epi32(lanes, to)));
        }
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool avx512Allowed = true;

bool haveAvx512() {
    static const bool have =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return have && avx512Allowed;
}

// The same sampling without blending, eight at a time while eight are left.
__attribute__((target("avx2"))) QB_PICKS_AS_WRITTEN int sampleTurnedRunAvx2(const qb::TurnedPart& p,
                                                                            int32_t u, int32_t v,
                                                                            uint32_t* out, int n) {
    EightSteps steps(p, u, v);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        pickEight(p.rows, steps.next(), out + x);
    }
    return x;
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
    const bool wide = haveAvx512();
    if (src.w == dst.w && src.h == dst.h) {
        auto* const row = wide ? blendRowSixteen : blendRow;
        for (int y = 0; y < dst.h; ++y) {
            row(rowOf(from, picturePitch, src.y + y) + src.x,
                rowOf(frame, framePitch, dst.y + y) + dst.x, dst.w);
        }
        return true;
    }
    auto* const scaledRow = wide ? blendRowScaledSixteen : blendRowScaled;
    const uint32_t stepX = static_cast<uint32_t>((uint64_t{uint32_t(src.w)} << 16) / dst.w);
    const uint32_t stepY = static_cast<uint32_t>((uint64_t{uint32_t(src.h)} << 16) / dst.h);
    uint32_t posY = stepY / 2;
    for (int y = 0; y < dst.h; ++y, posY += stepY) {
        scaledRow(rowOf(from, picturePitch, src.y + static_cast<int>(posY >> 16)) + src.x,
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
    auto* const row = haveAvx512() ? fillRowSixteen : fillRow;
    for (int y = 0; y < box.h; ++y) {
        row(rowOf(frame, framePitch, box.y + y) + box.x, box.w, add, 255u - a);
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
    const bool wide = haveAvx512();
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
            const auto u32 = static_cast<int32_t>(u), v32 = static_cast<int32_t>(v);
            if (wide) {
                blendTurnedRunSixteen(p, u32, v32, out, n);
            } else {
                blendTurnedRun(p, u32, v32, out, n);
            }
        } else {
            qb::blendTurnedRunOneByOne(p, u, v, out, n);
        }
    }
    return true;
#else
    return false;
#endif
}

namespace qb {

void allowAvx512([[maybe_unused]] bool allowed) {
#ifdef QB_HAVE_AVX2_BLEND
    avx512Allowed = allowed;
#endif
}

void blendTurnedRunOneByOne(const TurnedPart& p, int64_t u, int64_t v, uint32_t* out, int n) {
    for (int x = 0; x < n; ++x, u += p.du, v += p.dv) {
        out[x] = blendOne(pixelAt(p, u, v), out[x]);
    }
}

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
