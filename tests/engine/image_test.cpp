#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PixelRows.h"

namespace qb {
namespace {

const std::string kImages = QB_SOURCE_DIR "/tests/data/images/";

struct Decoded {
    const char* file;
    Color4 left, right;
};

// Every kind of PNG the decoder may hand back (its own channel order, no alpha, a palette with
// transparency, grey) ends as the same RGBA.
TEST(ImageLoad, EveryPngKindEndsAsRgba) {
    const Decoded cases[] = {
        {"rgba.png", {255, 0, 0, 255}, {0, 0, 255, 128}},
        {"rgb.png", {255, 0, 0, 255}, {0, 0, 255, 255}},
        {"palette.png", {255, 0, 0, 255}, {0, 0, 255, 128}},
        {"grey.png", {0, 0, 0, 255}, {200, 200, 200, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        auto img = Image::load(kImages + c.file, error);
        ASSERT_TRUE(img) << error;
        EXPECT_EQ(img->width(), 2);
        EXPECT_EQ(img->height(), 1);
        EXPECT_EQ(img->at(0, 0), c.left);
        EXPECT_EQ(img->at(1, 0), c.right);
    }
}

TEST(ImageLoad, JpegIsOpaque) {
    std::string error;
    auto img = Image::load(QB_BINARY_DIR "/assets/level/1/bg1.jpg", error);
    ASSERT_TRUE(img) << error;
    int transparent = 0;
    for (int y = 0; y < img->height(); ++y) {
        for (int x = 0; x < img->width(); ++x) {
            transparent += img->at(x, y).a != 255;
        }
    }
    EXPECT_EQ(transparent, 0);
}

TEST(ImageLoad, MissingOrDamagedFilesSayWhy) {
    for (const char* file : {"damaged.png", "absent.png"}) {
        SCOPED_TRACE(file);
        std::string error;
        EXPECT_FALSE(Image::load(kImages + file, error));
        EXPECT_FALSE(error.empty());
    }
}

// A decoded RGBA file keeps the decoder's buffer: copies must still be pictures of their own that
// outlive it, and a moved-from picture must be empty rather than share it.
TEST(ImageCopy, CopiesOwnTheirPixelsAndMovesLeaveNothingBehind) {
    std::string error;
    auto loaded = Image::load(kImages + "rgba.png", error);
    ASSERT_TRUE(loaded) << error;
    Image copy = *loaded;
    Image assigned(1, 1);
    assigned = *loaded;
    copy.set(0, 0, {1, 2, 3, 4});
    loaded.reset();
    EXPECT_EQ(assigned.at(0, 0), (Color4{255, 0, 0, 255}));
    EXPECT_EQ(copy.at(0, 0), (Color4{1, 2, 3, 4}));
    EXPECT_EQ(copy.at(1, 0), (Color4{0, 0, 255, 128}));

    Image moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.bytes(), 0u);
    EXPECT_EQ(moved.at(1, 0), (Color4{0, 0, 255, 128}));
}

// Widening works four pixels at a time with loads that reach past them: every width must end its
// row exactly, read nothing past the source (the buffer is sized exactly, for the sanitizer) and
// write nothing past the row into a longer destination pitch.
TEST(PixelRows, WideningKeepsEveryPixelAndStaysInsideTheRows) {
    for (int width = 1; width <= 13; ++width) {
        SCOPED_TRACE(width);
        const int height = 3, dstPitch = width * 4 + 8;
        std::vector<uint8_t> src(static_cast<size_t>(width) * height * 3);
        for (size_t i = 0; i < src.size(); ++i) {
            src[i] = static_cast<uint8_t>(i * 7 + 1);
        }
        std::vector<uint8_t> dst(static_cast<size_t>(dstPitch) * height, 0xAB);
        pixels::widenRgb(src.data(), width * 3, width, height, dst.data(), dstPitch);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* s = &src[(static_cast<size_t>(y) * width + x) * 3];
                const uint8_t* d = &dst[static_cast<size_t>(y) * dstPitch + x * 4];
                ASSERT_EQ((Color4{d[0], d[1], d[2], d[3]}), (Color4{s[0], s[1], s[2], 255}))
                    << "pixel " << x << ", " << y;
            }
            for (int pad = width * 4; pad < dstPitch; ++pad) {
                ASSERT_EQ(dst[static_cast<size_t>(y) * dstPitch + pad], 0xAB) << "row " << y;
            }
        }
    }
}

TEST(ImageMake, FillsWithTheColourGiven) {
    EXPECT_EQ(Image(3, 2).at(2, 1), (Color4{0, 0, 0, 0}));
    EXPECT_EQ(Image(3, 2, {1, 2, 3, 4}).at(2, 1), (Color4{1, 2, 3, 4}));
}

}  // namespace
}  // namespace qb
