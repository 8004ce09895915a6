#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/PictureHeader.h"
#include "engine/scene/Sprite.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RenderFixture.h"

namespace qb::test {
namespace {

const std::string kImages = QB_SOURCE_DIR "/tests/data/images/";

// What the header says, before any of the picture is decoded.
TEST(PictureHeader, GivesTheSizeAndWhetherPixelsMaySeeThrough) {
    struct Case {
        std::string file;
        int width, height;
        bool alpha;
    };
    const Case cases[] = {
        {kImages + "rgba.png", 2, 1, true},
        {kImages + "rgb.png", 2, 1, false},
        {kImages + "palette.png", 2, 1, true},
        {kImages + "grey.png", 2, 1, false},
        {kImages + "rgb-13x3.png", 13, 3, false},
        {QB_BINARY_DIR "/assets/level/1/bg1.jpg", 1136, 480, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        auto h = PictureHeader::read(c.file, error);
        ASSERT_TRUE(h) << error;
        EXPECT_EQ(h->width, c.width);
        EXPECT_EQ(h->height, c.height);
        EXPECT_EQ(h->alpha, c.alpha);
    }
    for (const std::string& file : {kImages + "damaged.png", kImages + "absent.png",
                                    std::string(QB_SOURCE_DIR "/README.md")}) {
        SCOPED_TRACE(file);
        std::string error;
        EXPECT_FALSE(PictureHeader::read(file, error));
        EXPECT_FALSE(error.empty());
    }
}

using PictureLoad = RenderFixture;

// A picture whose header is sound and whose rows are not: the scene is built on its size, it is
// drawn as a transparent picture, and one line names the file.
TEST_F(PictureLoad, RowsDamagedPastTheHeaderShowNothingAndSaySo) {
    std::string bytes = readFile(kImages + "rgb-13x3.png");
    writeFile("cut.png", bytes.substr(0, 40));
    LogCapture log;
    auto s = Sprite::create("cut.png");
    ASSERT_FALSE(s->isPlaceholder());
    EXPECT_EQ(s->contentSize(), Size(13, 3));
    s->setAnchor({0, 1});
    s->setPosition(0, kHeight);
    Image frame = render(*s);
    EXPECT_TRUE(colorNear(frame.at(0, 0), kBlack));
    EXPECT_NE(log.text().find("cut.png"), std::string::npos) << log.text();
    EXPECT_EQ(renderer().picturesPending(), 0u);
}

// Pictures drawn at once after loading come out whole: the draw waits for their rows.
TEST_F(PictureLoad, APictureDrawnAtOnceIsWhole) {
    Image picture(40, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            picture.set(x, y, {static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 77, 255});
        }
    }
    writePng("fresh.png", picture);
    auto s = Sprite::create("fresh.png");
    s->setAnchor({0, 1});
    s->setPosition(0, kHeight);
    Image frame = render(*s);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(frame.at(x, y), picture.at(x, y)) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace qb::test
