/*
 * Loads JSON layouts from the test's own asset root and checks the widget tree they build, the
 * messages they log and what stays in memory between loads. The fixture writes a sheet, a font and
 * a good layout before each test; a test then loads that layout, or writes a changed or damaged
 * one, and reads the result through the returned tree and a LogCapture. Parsed layouts, sprite
 * frames, textures and files read ahead outlast a single load, so a test that rewrites a file has
 * to release them before it can count on seeing the new content. A LogCapture has to exist before
 * the load whose lines it counts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/render/TextRasterizer.h"
#include "engine/scene/ReadAhead.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RenderFixture.h"

namespace qb {
namespace {

using test::readFile;

// A layout around `root`, loading the fixture's sheet unless told otherwise.
std::string layout(const std::string& root, const std::string& sheets = R"(["export/ui.plist"])") {
    // Both arguments go in as raw JSON text with no quoting or checking, so a caller can pass a
    // damaged root or sheet list. Passing "[]" as `sheets` gives a layout that lists no sheet at
    // all.
    return R"({"format": "quibbleton-layout-1", "sheets": )" + sheets + R"(, "root": )" + root +
           "}";
}

// An asset root with one sheet (btn.png 40x20, btn1.png 40x20, icon.png 24x24, bar.png 64x10),
// the game's font and the committed layouts.
class LayoutTest : public test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        writePng("export/ui.png", Image(64, 64, test::kWhite));
        // Each entry is a name, then x, y, width and height. The rectangles share the 64 by 64
        // picture without overlapping: btn.png covers rows 0 to 19, btn1.png rows 20 to 39,
        // icon.png the 24 columns to their right, and bar.png starts below them at row 40.
        writeFile("export/ui.plist", sheetXml("ui.png", 64, 64,
                                              {{"btn.png", 0, 0, 40, 20},
                                               {"btn1.png", 0, 20, 40, 20},
                                               {"icon.png", 40, 0, 24, 24},
                                               {"bar.png", 0, 40, 64, 10}}));
        // copy_file does not create the folder it copies into, so the folder comes first. The copy
        // throws when the machine has no font at this path, which fails the test during set-up.
        std::filesystem::create_directories(root() / "fonts");
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   root() / "fonts/DejaVuSans.ttf");
        // Tests get a copy of the committed layout, so they can overwrite or remove it without
        // touching the source tree.
        writeFile("good.ExportJson", readFile(std::filesystem::path(QB_SOURCE_DIR) /
                                              "tests/data/layouts/good.ExportJson"));
    }
    // Read-ahead files, parsed layouts and open fonts are reached through static calls and do not
    // belong to the fixture object. Left in place, they would carry over to the next test, which
    // writes different content under the same file names.
    void TearDown() override {
        ReadAhead::drop();
        LayoutLoader::releaseSharedState();
        RenderFixture::TearDown();
        TextRasterizer::closeFonts();
    }
};

// The expected values mirror tests/data/layouts/good.ExportJson, so a change to that file has to
// be matched here, and also in the tests below that search its text for a tag.
TEST_F(LayoutTest, BuildsTheTypedTreeWithEveryField) {
    LogCapture log;
    RefPtr<Widget> root = LayoutLoader::load("good.ExportJson");
    ASSERT_TRUE(root) << log.text();
    EXPECT_EQ(log.lineCount(), 0) << log.text();
    // Nothing in the test loads the sheet itself, so finding the frame here shows that the load
    // followed the layout's own sheet list.
    EXPECT_TRUE(stage().frames().has("btn.png"));

    auto* panel = dynamic_cast<Panel*>(root.get());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->name(), "Panel_root");
    EXPECT_EQ(panel->contentSize(), Size(640, 480));
    EXPECT_EQ(panel->anchor(), Vec2(0, 0));
    EXPECT_EQ(panel->tag(), -1);

    auto* top = root->findAs<Panel>("Panel_btn");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->tag(), 7);
    EXPECT_EQ(top->localZOrder(), 3);
    EXPECT_EQ(top->position(), Vec2(0, 420));
    ASSERT_TRUE(top->background());
    EXPECT_EQ(top->background()->name(), "bar.png");
    EXPECT_EQ(top->contentSize(), Size(64, 10)) << "a panel without a size takes its picture's";

    // A grandchild, found from the root.
    auto* pause = root->findAs<Button>("Button_pause");
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->parent(), top);
    EXPECT_EQ(pause->tag(), 2);
    EXPECT_TRUE(pause->isTouchEnabled());
    EXPECT_EQ(pause->anchor(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(pause->contentSize(), Size(40, 20));
    EXPECT_EQ(pause->shownFrame()->name(), "btn.png");

    auto* logo = root->findAs<ImageView>("Image_logo");
    ASSERT_TRUE(logo);
    EXPECT_FALSE(logo->isVisible());
    EXPECT_FALSE(logo->isTouchEnabled());
    EXPECT_EQ(logo->pictureName(), "icon.png");
    // The content size is the picture's own 24 by 24, untouched by the scale of 2 and -1 checked
    // below.
    EXPECT_EQ(logo->contentSize(), Size(24, 24));
    EXPECT_EQ(logo->anchor(), Vec2(0.5f, 1));
    EXPECT_EQ(logo->scaleX(), 2);
    EXPECT_EQ(logo->scaleY(), -1);
    EXPECT_EQ(logo->rotation(), 90);
    EXPECT_EQ(logo->opacity(), 128);
    EXPECT_EQ(logo->color(), (Color3{255, 0, 0}));
    EXPECT_EQ(logo->userData(), "aa");

    auto* text = root->findAs<Text>("txtTishi");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Tap the moon");
    EXPECT_EQ(text->fontSize(), 18);
    EXPECT_EQ(text->alignment(), TextAlign::Center);
    EXPECT_EQ(text->contentSize(), Size(200, 60));
    EXPECT_EQ(text->color(), Color3::black());

    auto* bar = root->findAs<LoadingBar>("ProgressBar_Txt");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->percent(), 40);
    EXPECT_EQ(bar->direction(), LoadingBar::Direction::Right);
    EXPECT_EQ(bar->contentSize(), Size(64, 10));

    auto* locked = root->findAs<ImageView>("Image_locked");
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->isTouchEnabled());
    // A search can start at any widget, and from the inner one it must reach the very same object
    // as from the root, not one that merely has the same name.
    EXPECT_EQ(root->find("level1")->find("Image_locked"), locked);

    EXPECT_EQ(root->find("nothing"), nullptr);
    EXPECT_EQ(root->find(""), nullptr);
    EXPECT_EQ(root->findAs<Button>("Image_logo"), nullptr) << "wrong type gives null";

    // Drawing order follows z, then the file's order.
    std::vector<std::string> order;
    // Panel_btn has z 3, as checked above, and so comes last in the expected order.
    for (const auto& c : root->sortedChildren()) {
        order.push_back(c->name());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Image_logo", "txtTishi", "ProgressBar_Txt",
                                               "level1-4", "Panel_btn"}));
}

// The file is rewritten between two loads. The second load still gives the old tag because the
// parsed file is kept, and only the load after the release reads the disk again.
TEST_F(LayoutTest, KeepsParsedFilesUntilReleased) {
    ASSERT_TRUE(LayoutLoader::load("good.ExportJson"));
    EXPECT_EQ(LayoutLoader::cachedFileCount(), 1u);

    std::string changed = readFile(root() / "good.ExportJson");
    // The 8 is the length of the text "tag": 7 with its quotes. The layout must contain exactly
    // that spelling, and its first occurrence must belong to Panel_btn; if the text is absent,
    // find returns npos and replace throws.
    changed.replace(changed.find("\"tag\": 7"), 8, "\"tag\": 9");
    writeFile("good.ExportJson", changed);
    // The tree lives in a temporary that lasts until the end of this statement, long enough to
    // read the tag. Keeping the pointer from find for later would need the root held in a RefPtr.
    EXPECT_EQ(LayoutLoader::load("good.ExportJson")->find("Panel_btn")->tag(), 7);

    LayoutLoader::releaseSharedState();
    EXPECT_EQ(LayoutLoader::cachedFileCount(), 0u);
    EXPECT_EQ(LayoutLoader::load("good.ExportJson")->find("Panel_btn")->tag(), 9);
}

// A layout and its sheet read ahead, then changed on disk before the load: the load must give
// what it gives without reading ahead, the same tree or the same messages.
TEST_F(LayoutTest, AFileReadAheadIsTakenOnlyWhileItHoldsTheSameBytes) {
    // The good contents are kept in memory because each case damages the files on disk and
    // `outcome` writes these back afterwards.
    const std::string goodLayout = readFile(root() / "good.ExportJson");
    const std::string goodSheet = readFile(root() / "export/ui.plist");
    // Changes only the first occurrence, in a copy. The searched text must be present, or replace
    // throws.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        const char* what;
        const char* file;  // written over (or removed, when `content` is null)
        std::optional<std::string> content;
    };
    // The unchanged case has to stay first: the loop below picks it out by its address, as the one
    // where the files read ahead must be used up.
    const std::vector<Case> cases = {
        {"nothing changed", "good.ExportJson", goodLayout},
        {"layout changed", "good.ExportJson", replaced(goodLayout, "\"tag\": 7", "\"tag\": 9")},
        {"layout damaged", "good.ExportJson", goodLayout.substr(0, goodLayout.size() / 2)},
        {"layout gone", "good.ExportJson", std::nullopt},
        {"sheet changed", "export/ui.plist",
         replaced(goodSheet, "<integer>40</integer>", "<integer>30</integer>")},
        {"sheet damaged", "export/ui.plist", goodSheet.substr(0, goodSheet.size() / 2)},
        {"sheet gone", "export/ui.plist", std::nullopt},
    };
    // What a load gives: its messages and, if it built a tree, a few of its fields.
    auto outcome = [&](const Case& c) {
        // The change is made here, inside the call, so that when files were read ahead beforehand,
        // what was kept is already out of date by the time of the load.
        if (c.content) {
            writeFile(c.file, *c.content);
        } else {
            std::filesystem::remove(root() / c.file);
        }
        // The capture starts after the files are changed, so the text compared holds the messages
        // of the load and not those of the preparation.
        LogCapture log;
        RefPtr<Widget> tree = LayoutLoader::load("good.ExportJson");
        std::string seen = log.text();
        // A damaged or missing file may give no tree; then the messages alone make up the outcome.
        if (tree) {
            Size button = tree->find("Button_pause")->contentSize();
            seen += "tag " + std::to_string(tree->find("Panel_btn")->tag()) + ", button " +
                    std::to_string(button.width) + " x " + std::to_string(button.height);
        }
        // Puts memory and disk back as they were before the case. Without this the second run of a
        // case could be served from the parsed layout or the frames left by the first, and would
        // agree with it without touching the files read ahead.
        LayoutLoader::releaseSharedState();
        stage().frames().clear();
        stage().textures().clear();
        writeFile("good.ExportJson", goodLayout);
        writeFile("export/ui.plist", goodSheet);
        return seen;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reference run comes first, while nothing is read ahead, and the same change is then
        // repeated with both files kept.
        std::string without = outcome(c);

        LayoutLoader::prepare({"good.ExportJson"});
        // Finishing before `outcome` changes the disk means the bytes kept are those of the good
        // files, which is what makes them stale in the changed cases.
        ReadAhead::finish();
        ASSERT_EQ(ReadAhead::keptFileCount(), 2u) << "the layout and the sheet it lists";
        EXPECT_EQ(outcome(c), without);
        // In the other cases a kept file may be left over, so the count is checked only when
        // nothing changed.
        if (&c == &cases.front()) {
            EXPECT_EQ(ReadAhead::keptFileCount(), 0u) << "both taken as read ahead";
        }
        // Clears what a changed case left behind, so that the next reference run has nothing read
        // ahead and the next count starts from zero.
        ReadAhead::drop();
    }
}

TEST_F(LayoutTest, AnUnknownFieldIsAWarningOnly) {
    // swallowTouches is known: only the typo is warned about.
    writeFile("typo.ExportJson", layout(R"({"type": "Panel", "name": "P", "visble": false,
                                            "swallowTouches": false})"));
    LogCapture log;
    RefPtr<Widget> root = LayoutLoader::load("typo.ExportJson");
    ASSERT_TRUE(root);
    // The misspelt field asked for false, so a widget that is still visible shows the value was
    // ignored and not matched to the nearest known name.
    EXPECT_TRUE(root->isVisible());
    EXPECT_FALSE(root->swallowsTouches());
    EXPECT_EQ(log.lineCount(), 1) << log.text();
    EXPECT_TRUE(log.contains("/root/visble (widget 'P'): unknown field ignored")) << log.text();
}

// One broken layout file and the message it must cause. `error` is matched as a part of the log
// text, so it may stop early where the rest varies, as with the JSON parser's own words after "not
// valid JSON: ".
struct Damage {
    const char* what;
    std::string content;
    std::string error;  // what the one error line says, after the file's name
};

// Builds from the inside out, wrapping the text so far in one more panel each round. A depth of 0
// gives P0 alone and a depth of 2 gives P2 holding P1 holding P0, so there is always one more
// level than `depth`: 70 gives 71, past the limit of 64.
std::string nested(int depth) {
    std::string s = R"({"type": "Panel", "name": "P0"})";
    for (int i = 1; i <= depth; ++i) {
        s = R"({"type": "Panel", "name": "P)" + std::to_string(i) + R"(", "children": [)" + s +
            "]}";
    }
    return s;
}

const std::vector<Damage>& damages() {
    // Expected messages give the place as a path of keys and indices counted from 0, so
    // /root/children/0 is the root's first child. The widget's name follows in brackets, except in
    // the cases where the type or name is missing or the name is not valid, which expect the path
    // alone.
    static const std::vector<Damage> cases = {
        {"bad JSON", R"({"format": "quibbleton-layout-1", "root": )", "not valid JSON: "},
        {"not an object", "[1, 2]", "expected a JSON object at the top"},
        {"no format", R"({"root": {"type": "Panel", "name": "P"}})",
         "missing required field \"format\""},
        {"wrong format", R"({"format": "other", "root": {}})",
         "/format: expected \"quibbleton-layout-1\""},
        {"no root", R"({"format": "quibbleton-layout-1"})", "missing required field \"root\""},
        {"no type", layout(R"({"name": "P"})"), "/root: missing required field \"type\""},
        {"no name", layout(R"({"type": "Panel"})"), "/root: missing required field \"name\""},
        {"bad name", layout(R"({"type": "Panel", "name": "a b"})"),
         "/root/name: \"a b\" is not a widget name"},
        {"unknown type", layout(R"({"type": "Slider", "name": "S"})"),
         "/root/type (widget 'S'): unknown widget type \"Slider\""},
        {"button without its picture", layout(R"({"type": "Panel", "name": "P", "children": [
                      {"type": "Button", "name": "Button_a"}]})"),
         "/root/children/0 (widget 'Button_a'): missing required field \"normal\""},
        {"tag as text", layout(R"({"type": "Panel", "name": "P", "tag": "5"})"),
         "/root/tag (widget 'P'): expected an integer"},
        {"position of one number", layout(R"({"type": "Panel", "name": "P", "position": [1]})"),
         "/root/position (widget 'P'): expected an array of two numbers"},
        {"position of text", layout(R"({"type": "Panel", "name": "P", "position": [1, "2"]})"),
         "/root/position/1 (widget 'P'): expected a number"},
        {"visible as number", layout(R"({"type": "Panel", "name": "P", "visible": 1})"),
         "/root/visible (widget 'P'): expected true or false"},
        {"opacity out of range", layout(R"({"type": "Panel", "name": "P", "opacity": 300})"),
         "/root/opacity (widget 'P'): expected an integer from 0 to 255"},
        {"font size of zero", layout(R"({"type": "Text", "name": "T", "fontSize": 0})"),
         "/root/fontSize (widget 'T'): expected an integer from 1 to 512"},
        {"children not a list", layout(R"({"type": "Panel", "name": "P", "children": {}})"),
         "/root/children (widget 'P'): expected an array of widgets"},
        {"unknown alignment", layout(R"({"type": "Text", "name": "T", "align": "middle"})"),
         "/root/align (widget 'T'): \"middle\" is not one of \"left\", \"center\", \"right\""},
        {"frame not in the sheet", layout(R"({"type": "Panel", "name": "P", "children": [
                      {"type": "ImageView", "name": "Image_a", "image": "nope.png"}]})"),
         "/root/children/0/image (widget 'Image_a'): frame \"nope.png\" is in no loaded sheet"},
        {"frame without its sheet",
         layout(R"({"type": "ImageView", "name": "I", "image": "btn.png"})", "[]"),
         "/root/image (widget 'I'): frame \"btn.png\" is in no loaded sheet"},
        {"sheet outside the root",
         layout(R"({"type": "Panel", "name": "P"})", R"(["../ui.plist"])"),
         "/sheets/0: sheet path \"../ui.plist\" leaves the asset root"},
        {"sheet missing", layout(R"({"type": "Panel", "name": "P"})", R"(["export/none.plist"])"),
         "/sheets/0: sprite sheet 'export/none.plist': file not found"},
        {"font outside the root",
         layout(R"({"type": "Text", "name": "T", "font": "../DejaVuSans.ttf"})"),
         "/root/font (widget 'T'): font path \"../DejaVuSans.ttf\" leaves the asset root"},
        {"nested too deep", layout(nested(70)), "widgets nest deeper than 64 levels"},
    };
    return cases;
}

TEST_F(LayoutTest, EachDamageGivesOneClearErrorAndNoTree) {
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.what);
        // Every case is written under the same file name, so a parsed file kept from the case
        // before could be served in place of the new content.
        LayoutLoader::releaseSharedState();
        // Earlier cases load the sheet by default. If its frames stayed, "frame without its sheet"
        // would find btn.png although its layout lists no sheets, and would build a tree.
        stage().frames().clear();
        writeFile("case.ExportJson", d.content);
        LogCapture log;
        EXPECT_FALSE(LayoutLoader::load("case.ExportJson"));
        // Exactly one line is allowed, so a fault deep in the tree must not be reported again by
        // the widgets around it.
        EXPECT_EQ(log.lineCount(), 1) << log.text();
        EXPECT_TRUE(log.contains("layout 'case.ExportJson': ")) << log.text();
        EXPECT_TRUE(log.contains(d.error)) << log.text();
    }
}

TEST_F(LayoutTest, PathsOutsideTheRootOrMissingGiveOneError) {
    struct Case {
        const char* path;
        const char* error;
    };
    // The third path starts inside the root and only then climbs out: export, back to the root,
    // then one above it. A check of the first characters alone would let it through.
    for (const Case& c : {Case{"../good.ExportJson", "the path leaves the asset root"},
                          Case{"/etc/passwd", "the path leaves the asset root"},
                          Case{"export/../../good.ExportJson", "the path leaves the asset root"},
                          Case{"missing.ExportJson", "file not found"}}) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        EXPECT_FALSE(LayoutLoader::load(c.path));
        EXPECT_EQ(log.lineCount(), 1) << log.text();
        // The message must quote the path as the caller gave it, not a resolved form.
        EXPECT_TRUE(log.contains("layout '" + std::string(c.path) + "': " + c.error)) << log.text();
    }
}

}  // namespace
}  // namespace qb
