/*
 * Creates labels with a real font and checks their size, wrapping, alignment, colour and behaviour
 * when the font is missing. Sizes are mostly compared with those of other labels, so the checks
 * depend little on the font's exact metrics. Alignment and colour are judged from the pixels of a
 * rendered frame.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/RenderFixture.h"

namespace qb::test {

class LabelTest : public RenderFixture {
protected:
    static constexpr const char* kFont = "fonts/DejaVuSans.ttf";
    void SetUp() override {
        RenderFixture::SetUp();
        std::filesystem::create_directories(root() / "fonts");
        // The font comes from the system and is copied to where kFont, a path relative to the
        // asset root, will find it. copy_file throws if the source is not installed, which fails
        // the test at once.
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   root() / kFont);
    }
    // The columns of `frame` holding any lit pixel, as [first, last].
    static std::pair<int, int> litColumns(const Image& frame) {
        // Starts as an empty range, so a frame w wide with nothing lit gives [w, -1], with first
        // beyond last.
        int first = frame.width(), last = -1;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                if (frame.at(x, y).r > 128) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return {first, last};
    }
};

TEST_F(LabelTest, SizeFollowsTheTextAndItsLines) {
    auto one = Label::create("Hi", kFont, 12);
    Size s1 = one->contentSize();
    EXPECT_GT(s1.width, 5);
    EXPECT_GT(s1.height, 10);
    one->setString("Hi there");
    EXPECT_GT(one->contentSize().width, s1.width);
    one->setString("Hi\nHi");
    EXPECT_FLOAT_EQ(one->contentSize().width, s1.width);
    EXPECT_FLOAT_EQ(one->contentSize().height, 2 * s1.height);
    EXPECT_EQ(one->string(), "Hi\nHi");

    auto empty = Label::create("", kFont, 12);
    EXPECT_FLOAT_EQ(empty->contentSize().height, s1.height);
}

TEST_F(LabelTest, DimensionsWrapBetweenWords) {
    auto l = Label::create("one two three four", kFont, 12);
    float lineHeight = Label::create("one", kFont, 12)->contentSize().height;
    // A height of 0 lets the box grow with the wrapped lines, while the 10 set further down is
    // kept even though the text needs more.
    l->setDimensions({40, 0});
    EXPECT_FLOAT_EQ(l->contentSize().width, 40);
    EXPECT_GE(l->contentSize().height, 3 * lineHeight);
    l->setDimensions({40, 10});
    EXPECT_EQ(l->contentSize(), Size(40, 10));
}

// In a 64-unit box: ink starts at the left edge, centres on 32, or ends at the right edge.
TEST_F(LabelTest, AlignmentMovesLinesWithinTheBox) {
    auto ink = [&](TextAlign align, bool atCreation) {
        auto l = atCreation ? Label::create("ii", kFont, 12, align, {64, 0})
                            : Label::create("ii", kFont, 12);
        if (!atCreation) {
            l->setDimensions({64, 0});
            l->setAlignment(align);
        }
        // Puts the box's left edge at column 0 of the frame, so the columns found are positions
        // within the box.
        l->setAnchor({0, 0});
        return litColumns(render(*l));
    };
    auto left = ink(TextAlign::Left, false);
    auto centre = ink(TextAlign::Center, false);
    auto right = ink(TextAlign::Right, false);
    EXPECT_LE(left.first, 2);
    EXPECT_NEAR((centre.first + centre.second) / 2.0, 32, 3);
    EXPECT_GE(right.second, 60);
    EXPECT_EQ(left.second - left.first, right.second - right.first);
    // Given to the factory, the box and the alignment lay the text out the same way.
    EXPECT_EQ(ink(TextAlign::Center, true), centre);
    EXPECT_EQ(ink(TextAlign::Right, true), right);
}

TEST_F(LabelTest, TextColourTintsTheGlyphs) {
    auto l = Label::create("\xe2\x96\x88\xe2\x96\x88", kFont, 20);  // two full blocks
    l->setTextColor({255, 0, 0});
    l->setPosition(32, 24);
    Color4 c = atDesign(render(*l), 32, 24);
    EXPECT_TRUE(colorNear(c, kRed, 40));
}

TEST_F(LabelTest, MissingFontGivesAnEmptyLabelAndOneLine) {
    LogCapture log;
    auto l = Label::create("text", "fonts/none.ttf", 12);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->contentSize(), Size());
    l->setString("more");
    // Creating the label and changing its string both need the font, yet the failure is logged
    // once. The render that follows has only to get through with nothing to draw.
    EXPECT_EQ(log.lineCount(), 1);
    EXPECT_TRUE(log.contains("fonts/none.ttf"));
    render(*l);
}

}  // namespace qb::test
