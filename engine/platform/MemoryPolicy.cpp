#include "engine/platform/MemoryPolicy.h"

#include <SDL_stdinc.h>

#include <cstdlib>  // defines __GLIBC__ where it applies

#include "engine/core/LargeBlocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qb::memory {

void keepLargeBlocks() {
    // SDL's surfaces and textures (and SDL_image's and SDL_mixer's buffers) take their memory
    // from LargeBlocks from now on; blocks SDL made before come back through `release` safely.
    if (keepsLargeBlocks()) {
        SDL_SetMemoryFunctions(allocate, allocateZeroed, reallocate, release);
    }
#if defined(__GLIBC__)
    // One heap for every thread: the effects' decoder would otherwise get an arena of its own,
    // whose free space the main thread's blocks can never reuse. What still comes from the heap
    // (the decoders' working buffers) stays there for the next load rather than being mapped
    // and faulted in each time.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

}  // namespace qb::memory
