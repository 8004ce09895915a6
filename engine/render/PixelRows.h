#pragma once

#include <cstdint>
#include <string>

struct SDL_Surface;

namespace qb::pixels {

// Decoded rows written out as RGBA, 8 bits a channel, into memory the caller owns: a picture's
// buffer, or the pixels of a locked texture (whose rows may be longer than the picture's).

// RGB rows (the JPEG backgrounds) widened with full alpha.
void widenRgb(const uint8_t* src, int srcPitch, int width, int height, uint8_t* dst, int dstPitch);

// Any surface the decoder hands back; false, with `error` set, when SDL cannot convert it.
bool copyAsRgba(SDL_Surface* src, uint8_t* dst, int dstPitch, std::string& error);

}  // namespace qb::pixels
