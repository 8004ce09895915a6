/*
 * Replaces the C library's allocation functions for the whole program: each replacement that
 * allocates passes the requested size to note() and then forwards to glibc's own entry point.
 * note() adds to two process-wide atomics, which the AllocationCounter readers load from whichever
 * thread asks. While tracing is on, note() also writes the caller's stack to stderr, and a
 * per-thread flag keeps that walk from tracing itself.
 */
#include "bench/AllocationCounter.h"

#include <errno.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "engine/core/LargeBlocks.h"

#if !defined(__GLIBC__)
#error "the allocation counter replaces glibc's malloc; other C libraries are not supported"
#endif

// glibc's own allocator, under the names it exports for programs that replace malloc.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
}

namespace {

std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gBytes{0};
std::atomic<bool> gTrace{false};
// The stack walk may allocate itself (its first call loads the unwinder).
thread_local bool tInTrace = false;

// Runs before the allocation is tried, so a request that then fails is counted too. Relaxed order
// is enough because no other data is published through the counters.
void note(size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(size, std::memory_order_relaxed);
    if (gTrace.load(std::memory_order_relaxed) && !tInTrace) {
        tInTrace = true;
        void* frames[24];
        int n = backtrace(frames, 24);
        static const char kHead[] = "--- allocation\n";
        (void)!write(2, kHead, sizeof kHead - 1);
        // The first frame lies in this function and is dropped. The fd variant writes straight to
        // stderr without calling malloc for its strings.
        backtrace_symbols_fd(frames + 1, n - 1, 2);
        tInTrace = false;
    }
}

}  // namespace

namespace qb::bench {

uint64_t AllocationCounter::allocations() {
    return gAllocations.load(std::memory_order_relaxed) + memory::largeBlockStats().handedOut;
}

uint64_t AllocationCounter::bytes() {
    return gBytes.load(std::memory_order_relaxed);
}

void AllocationCounter::traceStacks(bool on) {
    if (on) {
        // Loads the unwinder now, outside what is traced.
        tInTrace = true;
        void* frames[4];
        backtrace(frames, 4);
        tInTrace = false;
    }
    gTrace.store(on);
}

}  // namespace qb::bench

extern "C" {

void* malloc(size_t size) {
    note(size);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    note(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    // Growing in place or not, each call may take new memory: every one counts.
    if (size != 0) {
        // The full new size is added: growing a block from 100 to 300 bytes counts one allocation
        // and 300 bytes, not 200.
        note(size);
    }
    return __libc_realloc(block, size);
}

void free(void* block) {
    __libc_free(block);
}

void* memalign(size_t align, size_t size) {
    note(size);
    return __libc_memalign(align, size);
}

void* aligned_alloc(size_t align, size_t size) {
    note(size);
    return __libc_memalign(align, size);
}

int posix_memalign(void** out, size_t align, size_t size) {
    // On a 64-bit build 4 fails the first test; 24 passes it but fails the second, as 24 & 23 is
    // 16. Rejected calls are not counted.
    if (align % sizeof(void*) != 0 || (align & (align - 1)) != 0) {
        return EINVAL;
    }
    note(size);
    void* p = __libc_memalign(align, size);
    if (!p) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}

void* valloc(size_t size) {
    note(size);
    return __libc_valloc(size);
}

void* pvalloc(size_t size) {
    note(size);
    return __libc_pvalloc(size);
}

}  // extern "C"
