/*
 * Turns decoded picture rows into four bytes a pixel, alpha last, in memory the caller owns.
 * copyAs chooses the route from the surface's SDL format: a plain row copy, a red and blue swap, a
 * widening from three bytes, or SDL's own conversion. The widening and the swap run an SSSE3 loop
 * where the build and the processor have it, and plain loops otherwise; both give the same bytes.
 * Source and destination rows are stepped by their own pitches.
 */
#include "engine/render/PixelRows.h"

#include <SDL.h>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QB_HAVE_SSSE3_PATH 1
#endif

namespace qb::pixels {

namespace {

void widenTail(const uint8_t* s, uint8_t* d, int count, Order order) {
    // Rgba gives r = 0 and b = 2, Bgra the reverse: source bytes 10, 20, 30 then land as 30, 20,
    // 10, 255.
    int r = order == Order::Rgba ? 0 : 2, b = 2 - r;
    for (int x = 0; x < count; ++x, s += 3, d += 4) {
        d[r] = s[0];
        d[1] = s[1];
        d[b] = s[2];
        d[3] = 255;
    }
}

void swapTail(const uint8_t* s, uint8_t* d, int count) {
    for (int x = 0; x < count; ++x, s += 4, d += 4) {
        // Red is held before d[0] is written, so a row swapped onto itself would not lose it.
        uint8_t red = s[0];
        d[0] = s[2];
        d[1] = s[1];
        d[2] = red;
        d[3] = s[3];
    }
}

// A word a pixel: each load takes one byte of the next pixel, so the row's last pixel goes on its
// own. The word trick puts alpha in the top byte, which is the fourth only on little-endian.
void widenRowScalar(const uint8_t* s, uint8_t* d, int width) {
    int x = 0;
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    for (; x + 1 < width; ++x, s += 3, d += 4) {
        uint32_t v;
        std::memcpy(&v, s, 4);
        // The top byte came from the next pixel's red; setting all its bits makes it full alpha
        // whatever it held.
        v |= 0xFF000000u;
        std::memcpy(d, &v, 4);
    }
#endif
    widenTail(s, d, width - x, Order::Rgba);
}

#ifdef QB_HAVE_SSSE3_PATH
// Four pixels a shuffle. Each 16-byte load reaches four bytes past the four pixels it widens, so
// the loop stops while two more pixels of the row remain and the tail finishes the row.
__attribute__((target("ssse3"))) void widenRowsSsse3(const uint8_t* src, int srcPitch, int width,
                                                     int height, uint8_t* dst, int dstPitch,
                                                     Order order) {
    // An index of -1 makes the shuffle write zero, which the OR with `opaque` then turns into
    // alpha 255.
    const __m128i spread =
        order == Order::Rgba ? _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)
                             : _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcPitch;
        uint8_t* d = dst + static_cast<size_t>(y) * dstPitch;
        int x = 0;
        // A load needs 16 bytes: five remaining pixels hold 15, one short, and six hold 18. A row
        // of 10 takes steps at x = 0 and 4 and leaves two pixels to the tail.
        for (; x + 6 <= width; x += 4, s += 12, d += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            v = _mm_or_si128(_mm_shuffle_epi8(v, spread), opaque);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
        }
        widenTail(s, d, width - x, order);
    }
}

// Four pixels a shuffle.
__attribute__((target("ssse3"))) void swapRowsSsse3(const uint8_t* src, int srcPitch, int width,
                                                    int height, uint8_t* dst, int dstPitch) {
    const __m128i swap = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcPitch;
        uint8_t* d = dst + static_cast<size_t>(y) * dstPitch;
        int x = 0;
        // Here four pixels are exactly the 16 bytes loaded, so no margin is needed: a row of 10
        // leaves two for the tail.
        for (; x + 4 <= width; x += 4, s += 16, d += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(v, swap));
        }
        swapTail(s, d, width - x);
    }
}

bool haveSsse3() {
    // Asked once, on the first call; the language guards a local static's initialisation, so
    // several threads may make that call together. The SSSE3 loops must not run without this
    // check, as an older processor would fault on their instructions.
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}
#endif

}  // namespace

void widenRgb(const uint8_t* src, int srcPitch, int width, int height, uint8_t* dst, int dstPitch,
              Order order) {
#ifdef QB_HAVE_SSSE3_PATH
    if (haveSsse3()) {
        widenRowsSsse3(src, srcPitch, width, height, dst, dstPitch, order);
        return;
    }
#endif
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcPitch;
        uint8_t* d = dst + static_cast<size_t>(y) * dstPitch;
        // Only Rgba keeps the source's byte order, which the word-a-pixel loop relies on; Bgra
        // goes byte by byte.
        if (order == Order::Rgba) {
            widenRowScalar(s, d, width);
        } else {
            widenTail(s, d, width, order);
        }
    }
}

void swapRedBlue(const uint8_t* src, int srcPitch, int width, int height, uint8_t* dst,
                 int dstPitch) {
#ifdef QB_HAVE_SSSE3_PATH
    if (haveSsse3()) {
        swapRowsSsse3(src, srcPitch, width, height, dst, dstPitch);
        return;
    }
#endif
    for (int y = 0; y < height; ++y) {
        swapTail(src + static_cast<size_t>(y) * srcPitch, dst + static_cast<size_t>(y) * dstPitch,
                 width);
    }
}

bool copyAs(SDL_Surface* src, uint8_t* dst, int dstPitch, Order order, std::string& error) {
    if (SDL_MUSTLOCK(src) && SDL_LockSurface(src) != 0) {
        error = SDL_GetError();
        return false;
    }
    const auto* pixels = static_cast<const uint8_t*>(src->pixels);
    Uint32 format = src->format->format;
    // The four-byte orders as memory holds them, red first or blue first.
    const Uint32 same = order == Order::Rgba ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_BGRA32;
    const Uint32 swapped = order == Order::Rgba ? SDL_PIXELFORMAT_BGRA32 : SDL_PIXELFORMAT_RGBA32;
    bool done = true;
    if (format == same) {
        for (int y = 0; y < src->h; ++y) {
            std::memcpy(dst + static_cast<size_t>(y) * dstPitch,
                        pixels + static_cast<size_t>(y) * src->pitch,
                        static_cast<size_t>(src->w) * 4);
        }
    } else if (format == swapped) {
        swapRedBlue(pixels, src->pitch, src->w, src->h, dst, dstPitch);
    } else if (format == SDL_PIXELFORMAT_RGB24) {
        widenRgb(pixels, src->pitch, src->w, src->h, dst, dstPitch, order);
    } else if (SDL_ISPIXELFORMAT_INDEXED(format) ||
               SDL_ConvertPixels(src->w, src->h, format, pixels, src->pitch, same, dst, dstPitch) !=
                   0) {
        // A palette picture skips SDL_ConvertPixels, which is given no palette, and ends here just
        // as a failed conversion does.
        done = false;
    }
    // Unlocked on success and failure alike, before SDL is handed the whole surface to convert.
    if (SDL_MUSTLOCK(src)) {
        SDL_UnlockSurface(src);
    }
    if (done) {
        return true;
    }
    // Palette pictures take SDL's general path, through a converted copy.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    // The copy is RGBA32, which matches `same` or `swapped` for either order, so this call goes no
    // deeper.
    bool ok = copyAs(rgba, dst, dstPitch, order, error);
    SDL_FreeSurface(rgba);
    return ok;
}

}  // namespace qb::pixels
