/*
 * Checks how textures and sprite sheets get from files into the stage's caches and from there onto
 * the screen. Each test writes its own pictures and plists through the fixture, loads them by
 * path, and then looks at the cached objects, the rendered pixels or the captured log. A refused
 * file must leave its cache as it was and explain itself in one log line.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/RenderFixture.h"

namespace qb::test {

// Adds a known sheet to the render fixture. The plist names its picture without a folder, and the
// picture is looked up beside the plist, so the same sheet can be written to several folders.
class SheetTest : public RenderFixture {
protected:
    // A 32 x 16 sheet: the four-colour square at (0,0) and a solid green 8 x 4 at (20, 2).
    void writeGoodSheet(std::string_view folder = "level/1/") {
        Image img(32, 16);
        Image q = quadrants(8);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                img.set(x, y, q.at(x, y));
            }
        }
        img.fill(20, 2, 8, 4, kGreen);
        writePng(std::string(folder) + "sheet.png", img);
        writeFile(
            std::string(folder) + "sheet.plist",
            sheetXml("sheet.png", 32, 16, {{"quad.png", 0, 0, 16, 16}, {"bar.png", 20, 2, 8, 4}}));
    }
};

// Asking again for a path gives the same object, not an equal copy. The byte total is four per
// pixel: (4 x 2 + 8 x 8) x 4 = 288.
TEST_F(SheetTest, TextureCacheLoadsEachPathOnce) {
    writePng("a.png", Image(4, 2, kRed));
    writePng("b/c.png", Image(8, 8, kBlue));
    TextureCache& cache = stage().textures();
    RefPtr<Texture> a = cache.get("a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 4);
    EXPECT_EQ(a->height(), 2);
    EXPECT_EQ(cache.get("a.png"), a);
    ASSERT_TRUE(cache.get("b/c.png"));
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_EQ(cache.totalBytes(), (4u * 2 + 8 * 8) * 4);
    cache.clear();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_TRUE(a);  // holders keep theirs
}

// Each case captures its own log, so the count of one line belongs to that path alone. Failed
// loads leave no entry in the cache.
TEST_F(SheetTest, TextureCacheRefusesBadFilesWithOneLine) {
    writeFile("broken.png", "\x89PNG not really");
    // This file is written so that the refusal comes from the path, not from a missing file.
    writeFile("../outside.png", "x");
    struct Case {
        const char* path;
        const char* cause;
    };
    const Case cases[] = {
        {"missing.png", "file not found"},
        {"broken.png", "cannot decode"},
        {"../outside.png", "leaves the asset root"},
        {"/etc/passwd", "leaves the asset root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        EXPECT_FALSE(stage().textures().get(c.path));
        EXPECT_EQ(log.lineCount(), 1);
        EXPECT_TRUE(log.contains(c.path));
        EXPECT_TRUE(log.contains(c.cause)) << log.text();
    }
    EXPECT_EQ(stage().textures().count(), 0u);
}

// Rectangles are in the picture's pixels, and loading the sheet brings its picture into the
// texture cache. An unknown name gives a null frame.
TEST_F(SheetTest, SheetFramesCarryTheirRectangles) {
    writeGoodSheet();
    SpriteFrameCache& frames = stage().frames();
    ASSERT_TRUE(frames.addSheet("level/1/sheet.plist"));
    EXPECT_EQ(frames.count(), 2u);
    RefPtr<SpriteFrame> bar = frames.frame("bar.png");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->rect(), Rect(20, 2, 8, 4));
    EXPECT_EQ(bar->size(), Size(8, 4));
    EXPECT_EQ(bar->name(), "bar.png");
    EXPECT_TRUE(stage().textures().contains("level/1/sheet.png"));
    EXPECT_FALSE(frames.has("nothing.png"));
    EXPECT_FALSE(frames.frame("nothing.png"));

    // Loading it again reads nothing and says nothing.
    LogCapture log;
    EXPECT_TRUE(frames.addSheet("level/1/sheet.plist"));
    EXPECT_EQ(log.lineCount(), 0);
    frames.clear();
    EXPECT_EQ(frames.count(), 0u);
}

// The 8 x 4 bar centred on (32, 24) covers x 28 to 36 and y 22 to 26. The probes lie half a unit
// inside two opposite corners and half a unit outside the left and upper edges, so a rectangle off
// by one pixel shows.
TEST_F(SheetTest, SpriteFromAFrameShowsThatRectangle) {
    writeGoodSheet();
    ASSERT_TRUE(stage().frames().addSheet("level/1/sheet.plist"));
    auto bar = Sprite::createWithFrameName("bar.png");
    EXPECT_FALSE(bar->isPlaceholder());
    EXPECT_EQ(bar->contentSize(), Size(8, 4));
    bar->setPosition(32, 24);
    Image frame = render(*bar);
    EXPECT_TRUE(colorNear(atDesign(frame, 28.5f, 22.5f), kGreen));
    EXPECT_TRUE(colorNear(atDesign(frame, 35.5f, 25.5f), kGreen));
    EXPECT_TRUE(colorNear(atDesign(frame, 27.5f, 24), kBlack));
    EXPECT_TRUE(colorNear(atDesign(frame, 32, 26.5f), kBlack));

    auto quad = Sprite::createWithFrameName("quad.png");
    quad->setPosition(32, 24);
    Image q = render(*quad);
    EXPECT_TRUE(colorNear(atDesign(q, 28, 28), kRed));
    EXPECT_TRUE(colorNear(atDesign(q, 36, 20), kYellow));
}

// Apart from the first two rows, each case is a good sheet with one thing wrong, so the cause in
// the log can be tied to it. A sheet is taken whole or not at all: the frame count stays 0.
TEST_F(SheetTest, DamagedSheetsAddNothingAndSayWhy) {
    writePng("s/sheet.png", Image(32, 16, kRed));
    auto frame = [](const char* name, int x, int y, int w, int h) {
        return SheetFrame{name, x, y, w, h};
    };
    std::string good = sheetXml("sheet.png", 32, 16, {frame("a.png", 0, 0, 4, 4)});
    // Changes the first match only. The text must occur in the good sheet, since replace() throws
    // when find() returns npos.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        const char* what;
        std::string text;
        const char* cause;
    };
    // A frame must lie within the picture: x 30 plus width 4 is 34, past the 32 pixels there are.
    // A frame of no width is refused with the same message.
    const Case cases[] = {
        {"not XML", "<plist><dict><key>", "not valid XML"},
        {"no dict", "<plist/>", "no <plist><dict>"},
        {"other format", replaced("quibbleton-sheet-1", "other-2"), "format"},
        {"no image", replaced("<string>sheet.png</string>", "<string></string>"), "no image"},
        {"missing image", replaced("sheet.png", "gone.png"), "s/gone.png"},
        {"escaping image", replaced("sheet.png", "../../x.png"), "leaves the asset root"},
        {"size mismatch", replaced("<integer>32</integer>", "<integer>64</integer>"),
         "the sheet says"},
        {"negative size", replaced("<integer>16</integer>", "<integer>-16</integer>"), "positive"},
        {"no frames", replaced("<key>frames</key>", "<key>framez</key>"), "no frames"},
        {"unnamed frame", replaced("<string>a.png</string>", "<integer>3</integer>"), "frame 0"},
        {"text coordinate", replaced("<integer>4</integer>", "<integer>4px</integer>"),
         "integer x"},
        {"frame outside", sheetXml("sheet.png", 32, 16, {frame("a.png", 30, 0, 4, 4)}), "outside"},
        {"empty frame", sheetXml("sheet.png", 32, 16, {frame("a.png", 0, 0, 0, 4)}), "outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same path is rewritten for each case, so a refused sheet must not be remembered as
        // loaded: addSheet() would then return true without reading the new text.
        writeFile("s/bad.plist", c.text);
        LogCapture log;
        EXPECT_FALSE(stage().frames().addSheet("s/bad.plist"));
        EXPECT_EQ(log.lineCount(), 1) << log.text();
        EXPECT_TRUE(log.contains("s/bad.plist"));
        EXPECT_TRUE(log.contains(c.cause)) << log.text();
        EXPECT_EQ(stage().frames().count(), 0u);
    }
    LogCapture log;
    EXPECT_FALSE(stage().frames().addSheet("s/none.plist"));
    EXPECT_FALSE(stage().frames().addSheet("../s/bad.plist"));
    EXPECT_EQ(log.lineCount(), 2);
}

// Both sheets hold the same two names, so the count stays 2. The replacement is logged, and the
// frame's texture tells which sheet it came from.
TEST_F(SheetTest, ALaterFrameOfTheSameNameReplacesTheEarlier) {
    writeGoodSheet("one/");
    writeGoodSheet("two/");
    ASSERT_TRUE(stage().frames().addSheet("one/sheet.plist"));
    LogCapture log;
    ASSERT_TRUE(stage().frames().addSheet("two/sheet.plist"));
    EXPECT_TRUE(log.contains("bar.png"));
    EXPECT_EQ(stage().frames().count(), 2u);
    EXPECT_EQ(stage().frames().frame("bar.png")->texture(),
              stage().textures().get("two/sheet.png").get());
}

}  // namespace qb::test
