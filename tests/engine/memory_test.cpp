#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/LargeBlocks.h"

namespace qb::memory {
namespace {

constexpr size_t kPicture = 1136 * 480 * 4;  // a background's texture

// Whatever the build, the four calls behave as malloc, calloc, realloc and free do, and take
// blocks from malloc as well.
TEST(LargeBlocks, BehaveAsTheCLibraryDoes) {
    for (size_t bytes : {size_t{64}, kPicture}) {
        SCOPED_TRACE(bytes);
        auto* a = static_cast<uint8_t*>(allocate(bytes));
        ASSERT_TRUE(a);
        std::memset(a, 0x5A, bytes);
        auto* b = static_cast<uint8_t*>(reallocate(a, bytes * 3));
        ASSERT_TRUE(b);
        EXPECT_EQ(b[0], 0x5A);
        EXPECT_EQ(b[bytes - 1], 0x5A);
        release(b);

        // A dirty block given back and asked for again zeroed must come back zeroed.
        auto* dirty = static_cast<uint8_t*>(allocate(bytes));
        std::memset(dirty, 0xFF, bytes);
        release(dirty);
        auto* zeroed = static_cast<uint8_t*>(allocateZeroed(bytes / 4, 4));
        ASSERT_TRUE(zeroed);
        size_t nonZero = 0;
        for (size_t i = 0; i < bytes; ++i) {
            nonZero += zeroed[i] != 0;
        }
        EXPECT_EQ(nonZero, 0u);
        release(zeroed);
    }
    EXPECT_EQ(allocateZeroed(SIZE_MAX / 2, 4), nullptr);
    void* fromMalloc = std::malloc(kPicture);
    fromMalloc = reallocate(fromMalloc, kPicture * 2);
    ASSERT_TRUE(fromMalloc);
    release(fromMalloc);
    release(nullptr);
}

// A screen change frees its pictures and the next asks for the same sizes: it gets the same
// blocks back, and no more memory is mapped, however often that repeats.
TEST(LargeBlocks, AFreedPictureBlockServesTheNextOfItsSize) {
    if (!keepsLargeBlocks()) {
        GTEST_SKIP() << "this build hands every block to malloc";
    }
    void* first = allocate(kPicture);
    release(first);
    size_t mapped = largeBlockStats().mappedBytes;
    for (int round = 0; round < 5; ++round) {
        void* again = allocate(kPicture);
        EXPECT_EQ(again, first);
        void* other = allocate(kPicture / 2);  // another size: a block of its own
        EXPECT_NE(other, first);
        release(again);
        release(other);
    }
    EXPECT_LE(largeBlockStats().mappedBytes, mapped + kPicture);
}

// What is kept waiting is bounded: past the limit, freed blocks go back to the system.
TEST(LargeBlocks, KeepsABoundedAmountWaiting) {
    if (!keepsLargeBlocks()) {
        GTEST_SKIP() << "this build hands every block to malloc";
    }
    constexpr int kBlocks = 40;  // 40 MB, more than is ever kept
    void* blocks[kBlocks];
    for (auto& b : blocks) {
        b = allocate(1 << 20);
        ASSERT_TRUE(b);
    }
    for (auto* b : blocks) {
        release(b);
    }
    LargeBlockStats s = largeBlockStats();
    EXPECT_LE(s.keptBytes, size_t{24} << 20);
    EXPECT_EQ(s.mappedBytes, s.keptBytes);  // nothing else of this test's is in use
}

}  // namespace
}  // namespace qb::memory
