#pragma once

#include <cstdint>

namespace qb::bench {

// Counts every allocation of the process, whoever makes it: the bench executable replaces the C
// library's malloc, calloc, realloc and aligned allocations with counting ones that hand on to
// glibc's own (AllocationCounter.cpp), so the C++ runtime's, SDL's and its libraries' calls are all
// seen, on every thread. Picture blocks that LargeBlocks maps or hands back from its kept ones
// never reach malloc; they are counted from its statistics.
class AllocationCounter {
public:
    static uint64_t allocations();
    static uint64_t bytes();
    // While on, the call stack of every allocation goes to stderr (finding what allocates).
    static void traceStacks(bool on);
};

// Allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : start_(AllocationCounter::allocations()) {}
    uint64_t count() const { return AllocationCounter::allocations() - start_; }

private:
    uint64_t start_;
};

}  // namespace qb::bench
