#pragma once

#include <cstdint>

#include "engine/render/PixelRect.h"

namespace qb {

// Whether the processor has AVX2 (the engine's own pixel steps need it).
bool haveAvx2();

// Whether the engine's blends (one to one, stretched, turned) and translucent fills into the
// frame may work sixteen pixels a step with AVX-512 where the processor has it (they may unless
// told otherwise; otherwise eight a step with AVX2). The tests turn it off to prove the
// eight-pixel steps on a processor that has both, and to hold the two to each other.
void allowAvx512(bool allowed);

// A row of a turned picture's box, as it samples its part: the run [from, to) of its columns
// whose centres fall inside the part, and where the run's first pixel samples (16.16 fixed point
// in the part's pixels).
struct TurnedRun {
    int from = 0, to = 0;
    int64_t u = 0, v = 0;
};

// The part a turned picture samples: its RGBA rows (`stride` pixels apart), its last column and
// row (steps that land past them take them), and the steps a pixel to the right.
struct TurnedPart {
    const uint32_t* rows = nullptr;
    int stride = 0;
    int lastX = 0, lastY = 0;
    int64_t du = 0, dv = 0;
};

// A run of `n` pixels of a turned picture sampled from its part, untinted and unblended, where
// the steps from (u, v) land (16.16; steps past the part take its edge): the pixels
// qbBlendTurnedIntoFrame blends.
void sampleTurnedRun(const TurnedPart& p, int64_t u, int64_t v, uint32_t* out, int n);

// The same run sampled and blended over `out` one pixel at a time in 64-bit steps, as
// qbBlendTurnedIntoFrame blends it where its steps would leave 32 bits: the plain form every
// faster way of blending a turned picture must match pixel for pixel.
void blendTurnedRunOneByOne(const TurnedPart& p, int64_t u, int64_t v, uint32_t* out, int n);

}  // namespace qb

// The headless frame's translucent pictures blended by the engine, straight into the frame's
// rows, as SDL 2.26's software renderer blends them (FrameBlend.cpp): `src` of a picture kept
// as RGBA (`picturePitch` bytes a row) over `dst` of the frame (BGRA in memory, `framePitch`
// bytes a row), stretched as SDL stretches it where the sizes differ. False, with nothing
// written, where the processor cannot (then SDL blends it). Every pixel of `dst` counts as
// written. It has C linkage so that the benchmarks see it as they see SDL's drawing calls (the
// linker's --wrap): it is a drawing call of the frame like theirs.
extern "C" bool qbBlendIntoFrame(const uint32_t* picture, int picturePitch, qb::PixelRect src,
                                 uint32_t* frame, int framePitch, qb::PixelRect dst);

// A fill of colour (r, g, b) at alpha `a` (below 255) over `box` of the frame, in place, as SDL
// 2.26's software renderer fills; false, with nothing written, where the processor cannot. A
// drawing call of the frame as qbBlendIntoFrame is.
extern "C" bool qbFillIntoFrame(uint32_t* frame, int framePitch, qb::PixelRect box, uint8_t r,
                                uint8_t g, uint8_t b, uint8_t a);

// A turned picture blended the same way, each pixel sampled from its part as it is blended (no
// copy of the turned picture is made): columns src.x.. of its box's rows `rows[src.y]..` over
// `dst` of the frame (src.w x src.h, as dst). Only the runs of the rows are written; false, with
// nothing written, where the processor cannot. Every pixel of `dst` counts as written, as for
// qbBlendIntoFrame.
extern "C" bool qbBlendTurnedIntoFrame(const qb::TurnedPart* part, const qb::TurnedRun* rows,
                                       qb::PixelRect src, uint32_t* frame, int framePitch,
                                       qb::PixelRect dst);
