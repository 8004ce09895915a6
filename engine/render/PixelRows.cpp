#include "engine/render/PixelRows.h"

#include <SDL.h>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QB_HAVE_SSSE3_PATH 1
#endif

namespace qb::pixels {

namespace {

void widenTail(const uint8_t* s, uint8_t* d, int count) {
    for (int x = 0; x < count; ++x, s += 3, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 255;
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
        v |= 0xFF000000u;
        std::memcpy(d, &v, 4);
    }
#endif
    widenTail(s, d, width - x);
}

#ifdef QB_HAVE_SSSE3_PATH
// Four pixels a shuffle. Each 16-byte load reaches four bytes past the four pixels it widens, so
// the loop stops while two more pixels of the row remain and the tail finishes the row.
__attribute__((target("ssse3"))) void widenRowsSsse3(const uint8_t* src, int srcPitch, int width,
                                                     int height, uint8_t* dst, int dstPitch) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcPitch;
        uint8_t* d = dst + static_cast<size_t>(y) * dstPitch;
        int x = 0;
        for (; x + 6 <= width; x += 4, s += 12, d += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            v = _mm_or_si128(_mm_shuffle_epi8(v, spread), opaque);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
        }
        widenTail(s, d, width - x);
    }
}

bool haveSsse3() {
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}
#endif

}  // namespace

void widenRgb(const uint8_t* src, int srcPitch, int width, int height, uint8_t* dst, int dstPitch) {
#ifdef QB_HAVE_SSSE3_PATH
    if (haveSsse3()) {
        widenRowsSsse3(src, srcPitch, width, height, dst, dstPitch);
        return;
    }
#endif
    for (int y = 0; y < height; ++y) {
        widenRowScalar(src + static_cast<size_t>(y) * srcPitch,
                       dst + static_cast<size_t>(y) * dstPitch, width);
    }
}

bool copyAsRgba(SDL_Surface* src, uint8_t* dst, int dstPitch, std::string& error) {
    if (SDL_MUSTLOCK(src) && SDL_LockSurface(src) != 0) {
        error = SDL_GetError();
        return false;
    }
    const auto* pixels = static_cast<const uint8_t*>(src->pixels);
    Uint32 format = src->format->format;
    bool done = true;
    if (format == SDL_PIXELFORMAT_RGBA32) {
        for (int y = 0; y < src->h; ++y) {
            std::memcpy(dst + static_cast<size_t>(y) * dstPitch,
                        pixels + static_cast<size_t>(y) * src->pitch,
                        static_cast<size_t>(src->w) * 4);
        }
    } else if (format == SDL_PIXELFORMAT_RGB24) {
        widenRgb(pixels, src->pitch, src->w, src->h, dst, dstPitch);
    } else if (SDL_ISPIXELFORMAT_INDEXED(format) ||
               SDL_ConvertPixels(src->w, src->h, format, pixels, src->pitch, SDL_PIXELFORMAT_RGBA32,
                                 dst, dstPitch) != 0) {
        done = false;
    }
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
    bool ok = copyAsRgba(rgba, dst, dstPitch, error);
    SDL_FreeSurface(rgba);
    return ok;
}

}  // namespace qb::pixels
