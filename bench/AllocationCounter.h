#pragma once

#include <cstdint>

namespace qb::bench {

// Counts the C++ heap allocations of the whole process; the bench executable replaces the
// global operator new and delete with counting ones (AllocationCounter.cpp), nothing else
// links them. SDL's own malloc calls are not seen.
class AllocationCounter {
public:
    static uint64_t allocations();
    static uint64_t bytes();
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
