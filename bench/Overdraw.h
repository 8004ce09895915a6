#pragma once

#include <vector>

#include "bench/SdlCallRecorder.h"

namespace qb::bench {

// Pixels that one frame's SDL calls write, in window-fills: the clear counts its whole surface,
// every copy and fill the part of its box inside the surface and the clip, a turned copy the box
// SDL blends it through, a triangle its own area. Drawing into a render target counts too (its
// pixels are written as well); the total is divided by the window's pixels. What SDL is never
// asked to draw costs nothing, so this shows waste that reaches SDL, not the scene's intent.
double windowFills(const std::vector<SdlCallRecorder::Call>& calls, int windowWidth,
                   int windowHeight);

}  // namespace qb::bench
