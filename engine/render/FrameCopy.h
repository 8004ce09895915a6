#pragma once

#include <cstdint>

#include "engine/render/PixelRect.h"

// The headless frame's opaque copies made by the engine, straight into the frame's rows: `src` of
// a picture kept in the frame's own order (`picturePitch` bytes a row) onto `dst` of the frame
// (`framePitch` bytes a row), one to one (`dst` as large as `src`), every byte as it is. SDL's
// software renderer copies such a picture eight bytes a step; the C library's copy is about a
// third faster. It has C linkage so that the benchmarks see it as they see SDL's drawing calls
// (the linker's --wrap), as qbBlendIntoFrame: every pixel of `dst` counts as written.
extern "C" void qbCopyIntoFrame(const uint32_t* picture, int picturePitch, qb::PixelRect src,
                                uint32_t* frame, int framePitch, qb::PixelRect dst);
