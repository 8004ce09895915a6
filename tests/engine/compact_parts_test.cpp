#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/CompactParts.h"

namespace qb {
namespace {

// A picture of w x h pixels, `pitch` pixels a row, each pixel telling its place and `seed`.
struct Picture {
    int w, h, pitch;
    std::vector<uint32_t> px;
    Picture(int w_, int h_, int pitch_, uint32_t seed = 0)
        : w(w_), h(h_), pitch(pitch_), px(static_cast<size_t>(pitch_) * h_) {
        paint(seed);
    }
    void paint(uint32_t seed) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                px[static_cast<size_t>(y) * pitch + x] =
                    seed << 24 | uint32_t(y) << 12 | uint32_t(x);
            }
        }
    }
    int pitchBytes() const { return pitch * 4; }
};

// The rows given for `part` hold its pixels, part.w a row.
void expectRowsOf(const Picture& p, const PixelRect& part, const uint32_t* rows) {
    ASSERT_NE(rows, nullptr);
    for (int y = 0; y < part.h; ++y) {
        for (int x = 0; x < part.w; ++x) {
            ASSERT_EQ(rows[static_cast<size_t>(y) * part.w + x],
                      p.px[static_cast<size_t>(part.y + y) * p.pitch + part.x + x])
                << "at " << x << ", " << y;
        }
    }
}

TEST(CompactParts, GivesEachPartsPixelsRowAfterRow) {
    Picture sheet(200, 40, 208);
    CompactParts parts(4096, 16, 4096);
    const PixelRect places[] = {
        {0, 0, 16, 16},    // the corner
        {1, 3, 17, 5},     // off every line
        {199, 0, 1, 40},   // the last column, every row
        {0, 39, 200, 1},   // the last row whole
        {40, 10, 37, 13},  // another part of the same size as none before
    };
    for (const PixelRect& part : places) {
        SCOPED_TRACE(testing::Message()
                     << part.x << "," << part.y << " " << part.w << "x" << part.h);
        expectRowsOf(sheet, part,
                     parts.rowsOf(&sheet, 1, sheet.px.data(), sheet.pitchBytes(), part, 0));
    }
    EXPECT_EQ(parts.partsHeld(), std::size(places));
    // Asked again, each is where it was, and the first still holds its pixels.
    for (const PixelRect& part : places) {
        const uint32_t* again =
            parts.rowsOf(&sheet, 1, sheet.px.data(), sheet.pitchBytes(), part, 1);
        expectRowsOf(sheet, part, again);
    }
    EXPECT_EQ(parts.partsHeld(), std::size(places));
}

// A part is known by its picture, the picture's version and its place: pixels changed with a
// new version are copied anew, and two pictures' parts at the same place are not mixed up.
TEST(CompactParts, AChangedVersionOrAnotherPictureIsCopiedAnew) {
    Picture a(64, 32, 64, 1), b(64, 32, 64, 2);
    CompactParts parts(4096, 16, 4096);
    const PixelRect part{8, 4, 20, 10};
    expectRowsOf(a, part, parts.rowsOf(&a, 7, a.px.data(), a.pitchBytes(), part, 0));
    expectRowsOf(b, part, parts.rowsOf(&b, 7, b.px.data(), b.pitchBytes(), part, 0));
    a.paint(3);
    expectRowsOf(a, part, parts.rowsOf(&a, 8, a.px.data(), a.pitchBytes(), part, 1));
    Picture old(64, 32, 64, 1);
    // The same version still gives what was copied for it.
    expectRowsOf(old, part, parts.rowsOf(&a, 7, a.px.data(), a.pitchBytes(), part, 1));
}

// Full, the block is emptied for the part that does not fit, then not again until
// kRefillFrames have passed: in between such a part is read where it lies (null). A part that
// could never fit, and one past the most parts, are not kept.
TEST(CompactParts, AFullBlockIsFilledAnewAtMostEveryFewHundredFrames) {
    Picture sheet(256, 64, 256);
    CompactParts parts(16 * 16 * 3, 8, 4096);  // three parts of 16 x 16
    auto ask = [&](int x, uint64_t frame) {
        const PixelRect part{x, 0, 16, 16};
        const uint32_t* rows =
            parts.rowsOf(&sheet, 1, sheet.px.data(), sheet.pitchBytes(), part, frame);
        if (rows) {
            expectRowsOf(sheet, part, rows);
        }
        return rows != nullptr;
    };
    EXPECT_TRUE(ask(0, 10));
    EXPECT_TRUE(ask(16, 10));
    EXPECT_TRUE(ask(32, 10));
    EXPECT_TRUE(ask(48, 11));  // emptied for it
    EXPECT_EQ(parts.partsHeld(), 1u);
    EXPECT_TRUE(ask(0, 12));
    EXPECT_TRUE(ask(16, 12));
    EXPECT_FALSE(ask(32, 12));  // full again, too soon
    EXPECT_TRUE(ask(48, 12));   // those held still are
    EXPECT_FALSE(ask(32, 11 + CompactParts::kRefillFrames - 1));
    EXPECT_TRUE(ask(32, 11 + CompactParts::kRefillFrames));
    EXPECT_EQ(parts.partsHeld(), 1u);

    EXPECT_EQ(parts.rowsOf(&sheet, 1, sheet.px.data(), sheet.pitchBytes(), {0, 0, 64, 16}, 0),
              nullptr);
    CompactParts few(4096, 2, 4096);
    for (int x : {0, 16}) {
        EXPECT_NE(few.rowsOf(&sheet, 1, sheet.px.data(), sheet.pitchBytes(), {x, 0, 4, 4}, 0),
                  nullptr);
    }
    EXPECT_NE(few.rowsOf(&sheet, 1, sheet.px.data(), sheet.pitchBytes(), {32, 0, 4, 4}, 0),
              nullptr);
    EXPECT_EQ(few.partsHeld(), 1u);  // emptied: it never was before
}

// No more than so many pixels are copied in a frame (a screen's first frames would otherwise
// copy every part they show); the rest are read where they lie, and copied in a later frame. A
// part larger than that is copied in a frame of its own.
TEST(CompactParts, CopiesNoMoreThanSoManyPixelsAFrame) {
    Picture sheet(256, 64, 256);
    CompactParts parts(4096, 16, 600);
    auto ask = [&](const PixelRect& part, uint64_t frame) {
        const uint32_t* rows =
            parts.rowsOf(&sheet, 1, sheet.px.data(), sheet.pitchBytes(), part, frame);
        if (rows) {
            expectRowsOf(sheet, part, rows);
        }
        return rows != nullptr;
    };
    const PixelRect a{0, 0, 16, 16}, b{16, 0, 16, 16}, c{32, 0, 16, 16}, big{0, 16, 40, 20};
    EXPECT_TRUE(ask(a, 1));
    EXPECT_TRUE(ask(b, 1));   // 512 of 600
    EXPECT_FALSE(ask(c, 1));  // past them
    EXPECT_TRUE(ask(a, 1));   // held ones still are
    EXPECT_TRUE(ask(c, 2));
    EXPECT_FALSE(ask(big, 2));  // 800 pixels: not after another
    EXPECT_TRUE(ask(big, 3));   // but first in a frame
    EXPECT_EQ(parts.partsHeld(), 4u);
}

}  // namespace
}  // namespace qb
