#include "engine/core/LargeBlocks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#define QB_MAPS_BLOCKS 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QB_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define QB_SANITIZED 1
#endif
#endif

namespace qb::memory {

namespace {

#if defined(QB_MAPS_BLOCKS) && !defined(QB_SANITIZED)
constexpr bool kMaps = true;
#else
constexpr bool kMaps = false;
#endif

constexpr size_t kLarge = 256 << 10;
constexpr size_t kKeptLimit = 24 << 20;

struct Block {
    void* at;
    size_t size;  // mapped bytes
};

// A short list kept in fixed storage: the allocator must not allocate (SDL calls it, and the
// engine's steady frames are counted allocation-free).
template <size_t N>
struct Blocks {
    Block items[N];
    size_t count = 0;

    static constexpr size_t capacity() { return N; }
    bool full() const { return count == N; }
    void add(Block b) { items[count++] = b; }
    // Index of the last entry matching, or `count` when none does.
    template <class Match>
    size_t findLast(Match match) const {
        for (size_t i = count; i-- > 0;) {
            if (match(items[i])) {
                return i;
            }
        }
        return count;
    }
    // Keeps the order (the kept list is oldest first).
    Block take(size_t i) {
        Block b = items[i];
        std::memmove(&items[i], &items[i + 1], (count - i - 1) * sizeof(Block));
        --count;
        return b;
    }
};

struct Pool {
    std::mutex mutex;
    Blocks<1024> inUse;
    Blocks<kKeptLimit / kLarge> kept;  // oldest first
    size_t keptBytes = 0;
    size_t mappedBytes = 0;
    size_t handedOut = 0;
};

// Never destroyed: SDL may free blocks after static destructors have run.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

#ifdef QB_MAPS_BLOCKS
size_t pageRounded(size_t bytes) {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// A large block, and whether it was kept (so holds old bytes) rather than freshly mapped; null
// when none can be had, or when too many are in use to track another (malloc then serves).
void* takeLarge(size_t bytes, bool& reused) {
    size_t size = pageRounded(bytes);
    Pool& p = pool();
    std::unique_lock lock(p.mutex);
    if (p.inUse.full()) {
        return nullptr;
    }
    // The smallest kept block that holds it, up to a quarter larger (pictures of the next screen
    // seldom have exactly the sizes of the last one's, and a fresh block costs a page fault for
    // every page its first writer touches); of equal ones the most recently freed, the one most
    // likely still in the cache.
    size_t i = p.kept.count;
    for (size_t k = p.kept.count; k-- > 0;) {
        size_t s = p.kept.items[k].size;
        if (s >= size && s <= size + size / 4 && (i == p.kept.count || s < p.kept.items[i].size)) {
            i = k;
        }
    }
    if (i != p.kept.count) {
        Block b = p.kept.take(i);
        p.keptBytes -= b.size;
        p.inUse.add(b);
        ++p.handedOut;
        reused = true;
        return b.at;
    }
    lock.unlock();
    void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) {
        return nullptr;
    }
    lock.lock();
    if (p.inUse.full()) {
        lock.unlock();
        munmap(at, size);
        return nullptr;
    }
    p.inUse.add({at, size});
    p.mappedBytes += size;
    ++p.handedOut;
    reused = false;
    return at;
}

// The mapped size of one of our blocks in use, or 0 for a block from malloc.
size_t sizeInUse(void* block) {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    size_t i = p.inUse.findLast([block](const Block& b) { return b.at == block; });
    return i == p.inUse.count ? 0 : p.inUse.items[i].size;
}
#endif

}  // namespace

bool keepsLargeBlocks() {
    return kMaps;
}

void* allocate(size_t bytes) {
#ifdef QB_MAPS_BLOCKS
    if (kMaps && bytes >= kLarge) {
        bool reused = false;
        if (void* block = takeLarge(bytes, reused)) {
            return block;
        }
    }
#endif
    return std::malloc(bytes);
}

void* allocateZeroed(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        return nullptr;
    }
#ifdef QB_MAPS_BLOCKS
    if (kMaps && count * size >= kLarge) {
        bool reused = false;
        if (void* block = takeLarge(count * size, reused)) {
            if (reused) {
                std::memset(block, 0, count * size);
            }
            return block;  // a fresh mapping is zeroed already
        }
    }
#endif
    return std::calloc(count, size);
}

void* reallocate(void* block, size_t bytes) {
    if (!block) {
        return allocate(bytes);
    }
#ifdef QB_MAPS_BLOCKS
    if (kMaps) {
        size_t size = sizeInUse(block);
        if (size == 0) {
            return std::realloc(block, bytes);
        }
        if (bytes <= size) {
            return block;
        }
        void* grown = allocate(bytes);
        if (grown) {
            std::memcpy(grown, block, size);
            release(block);
        }
        return grown;
    }
#endif
    return std::realloc(block, bytes);
}

void release(void* block) {
    if (!block) {
        return;
    }
#ifdef QB_MAPS_BLOCKS
    if (kMaps) {
        Pool& p = pool();
        std::unique_lock lock(p.mutex);
        size_t i = p.inUse.findLast([block](const Block& b) { return b.at == block; });
        if (i == p.inUse.count) {
            lock.unlock();
            std::free(block);
            return;
        }
        Block b = p.inUse.take(i);
        Block dropped[decltype(p.kept)::capacity()];
        size_t drops = 0;
        if (b.size > kKeptLimit) {
            dropped[drops++] = b;
        } else {
            // Past the limit the oldest go back to the system: sizes no screen asked for lately.
            while (p.keptBytes + b.size > kKeptLimit || p.kept.full()) {
                dropped[drops++] = p.kept.take(0);
                p.keptBytes -= dropped[drops - 1].size;
            }
            p.kept.add(b);
            p.keptBytes += b.size;
        }
        for (size_t d = 0; d < drops; ++d) {
            p.mappedBytes -= dropped[d].size;
        }
        lock.unlock();
        for (size_t d = 0; d < drops; ++d) {
            munmap(dropped[d].at, dropped[d].size);
        }
        return;
    }
#endif
    std::free(block);
}

size_t trimKept(size_t keepBytes) {
#ifdef QB_MAPS_BLOCKS
    if (!kMaps) {
        return 0;
    }
    Pool& p = pool();
    size_t given = 0;
    for (;;) {
        std::unique_lock lock(p.mutex);
        if (p.keptBytes <= keepBytes || p.kept.count == 0) {
            return given;
        }
        Block b = p.kept.take(0);
        p.keptBytes -= b.size;
        p.mappedBytes -= b.size;
        lock.unlock();
        munmap(b.at, b.size);
        given += b.size;
    }
#else
    (void)keepBytes;
    return 0;
#endif
}

size_t giveBackFreeMemory(size_t keepBytes) {
#if defined(__GLIBC__) && !defined(QB_SANITIZED)
    malloc_trim(0);
#endif
    return trimKept(keepBytes);
}

LargeBlockStats largeBlockStats() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    return {p.mappedBytes, p.keptBytes, p.handedOut};
}

}  // namespace qb::memory
