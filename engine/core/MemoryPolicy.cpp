#include "engine/core/MemoryPolicy.h"

#include <cstdlib>  // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qb::memory {

void keepLargeBlocks() {
#if defined(__GLIBC__)
    // Blocks below 4 MB (a background's texture is 2.2 MB, its decoded rows 1.6 MB) come from
    // the heap, so the next screen reuses them without faulting their pages in again; the heap's
    // top is only trimmed once 128 MB lie free there. Bigger blocks (the large sheets) are
    // mapped on their own and given back when freed: kept in the heap too, they left holes that
    // raised the resident size by 2-3.5 MB over a few rounds of level changes.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // One heap for every thread: the effects' decoder would otherwise get an arena of its own,
    // whose free space the main thread's pictures can never reuse (10 MB more at the peak).
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace qb::memory
