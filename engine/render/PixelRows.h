#pragma once

#include <cstdint>
#include <string>

struct SDL_Surface;

namespace qb::pixels {

// Decoded rows written out as four bytes a pixel, 8 bits a channel, alpha last, into memory the
// caller owns: a picture's buffer, or the pixels of a locked texture (whose rows may be longer
// than the picture's). Pictures keep RGBA; the software renderer keeps its textures in its frame's
// own order (BGRA in memory), so that copying one is a plain row copy.
enum class Order { Rgba, Bgra };

// RGB rows (the JPEG backgrounds) widened with full alpha.
void widenRgb(const uint8_t* src, int srcPitch, int width, int height, uint8_t* dst, int dstPitch,
              Order order = Order::Rgba);

// RGBA rows with red and blue swapped, into BGRA (or back).
void swapRedBlue(const uint8_t* src, int srcPitch, int width, int height, uint8_t* dst,
                 int dstPitch);

// Any surface the decoder hands back; false, with `error` set, when SDL cannot convert it.
bool copyAs(SDL_Surface* src, uint8_t* dst, int dstPitch, Order order, std::string& error);
inline bool copyAsRgba(SDL_Surface* src, uint8_t* dst, int dstPitch, std::string& error) {
    return copyAs(src, dst, dstPitch, Order::Rgba, error);
}

}  // namespace qb::pixels
