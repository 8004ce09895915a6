#include "engine/core/MemoryPolicy.h"

#include <cstdlib>  // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qb::memory {

void keepLargeBlocks() {
#if defined(__GLIBC__)
    // Blocks up to the largest picture (a 2048 x 2048 sheet is 16 MB) come from the heap, and
    // the heap's top is only trimmed once 128 MB lie free there.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // One heap for every thread: the effects' decoder would otherwise get an arena of its own,
    // whose free space the main thread's pictures can never reuse (10 MB more at the peak).
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace qb::memory
