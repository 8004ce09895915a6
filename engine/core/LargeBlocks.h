#pragma once

#include <cstddef>

namespace qb::memory {

// Picture-sized blocks (decoded pictures, texture surfaces, snapshots): each from 256 KB is
// mapped on its own, and one freed is kept for the next request it holds (up to a quarter larger)
// (up to 24 MB of them; past that the longest kept go back to the system). A screen change frees
// and asks again for the same sizes, so it gets them back without faulting their pages in anew, and
// they leave no holes in the heap between the blocks still in use. Smaller requests, and every
// request in sanitizer builds (whose checks only see the C heap), go to malloc. Safe from any
// thread.
void* allocate(size_t bytes);
// Zeroed, as calloc; null when count x size overflows.
void* allocateZeroed(size_t count, size_t size);
// As realloc; a kept block that is big enough stays where it is.
void* reallocate(void* block, size_t bytes);
// Takes blocks from malloc as well as from here, so blocks made before SDL was routed here can
// come back through it.
void release(void* block);

struct LargeBlockStats {
    size_t mappedBytes = 0;  // in use and kept
    size_t keptBytes = 0;    // freed, waiting for the next request of their size
    size_t handedOut = 0;    // blocks given out since the start, kept ones again included
};
LargeBlockStats largeBlockStats();
// Gives kept blocks back to the system, the longest kept first, until at most `keepBytes` are
// kept; the bytes given back.
size_t trimKept(size_t keepBytes);
// Gives the C heap's free pages back to the system as well (glibc), then kept blocks down to
// `keepBytes`: for a thread other than the one drawing, once a screen has settled.
size_t giveBackFreeMemory(size_t keepBytes);
// False in sanitizer builds and where blocks cannot be mapped.
bool keepsLargeBlocks();

}  // namespace qb::memory
