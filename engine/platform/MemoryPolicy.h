#pragma once

namespace qb::memory {

// Picture-sized blocks go through LargeBlocks: SDL's allocations are routed there, as are the
// pictures' own buffers, so a screen change gets back the blocks the last one freed instead of
// faulting in fresh pages for every load (once half the cost of building a screen), and they
// cannot leave holes in the heap that raise the resident size level change after level change.
// Each host calls it as it starts, before any stage is made; calling it again changes nothing.
void keepLargeBlocks();

}  // namespace qb::memory
