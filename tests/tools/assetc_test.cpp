/*
 * Runs the asset compiler over small source trees that the tests write, and judges the results by
 * decoded pixels, frame tables, error texts and lists of rebuilt or removed files. AssetTree gives
 * a test its own source and output folders: put() adds sources, then build() or checkErrors() runs
 * a new AssetCompiler over them, so a second build is a second run on the same folders.
 * RefusedTrees adds one case's files to a good sheet and looks for pieces of text in the errors.
 */
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/assetc/AssetCompiler.h"
#include "tools/assetc/FileUtil.h"
#include "tools/assetc/RequiredAssets.h"
#include "tools/assetc/SheetPlist.h"

namespace fs = std::filesystem;
using assetc::AssetCompiler;

namespace {

// The rectangle covers the whole picture, so a frame made from it has one colour right up to its
// edges, which the border checks rely on.
std::string rectSvg(int w, int h, const std::string& fill) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\"><rect width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill + "\"/></svg>\n";
}

std::string slurp(const fs::path& file) {
    std::string bytes;
    std::string error;
    // A failed read is recorded but does not stop the test, which goes on with whatever `bytes`
    // holds.
    EXPECT_TRUE(assetc::readFile(file, bytes, error)) << error;
    return bytes;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    return all;
}

// A source tree and an output folder of its own in the test's temp dir.
class AssetTree : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            // Parameterised tests have slashes in both names, which would otherwise nest folders.
            if (c == '/') {
                c = '_';
            }
        }
        base = fs::path(testing::TempDir()) / "assetc_test" / name;
        // Nothing is cleaned up after a test, so an earlier run's output may still be here, and a
        // build over it could find nothing to do.
        fs::remove_all(base);
        src = base / "src";
        out = base / "out";
        fs::create_directories(src);
    }

    void put(const std::string& rel, const std::string& text) {
        fs::create_directories((src / rel).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // compiler reads it.
        std::ofstream(src / rel, std::ios::binary) << text;
    }

    AssetCompiler compiler(const fs::path& into) { return AssetCompiler(src, into, {{}}); }

    // Builds and expects success; returns what was written.
    std::vector<std::string> build(const fs::path& into) {
        AssetCompiler c = compiler(into);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(c.build()) << joined(c.report().errors());
        return c.rebuilt();
    }

    std::string checkErrors() {
        AssetCompiler c = compiler(out);
        EXPECT_FALSE(c.check());
        return joined(c.report().errors());
    }

    // Two sheets; "ui" has a template-made animation among its frames.
    void twoSheets() {
        // The frames differ in both width and height, so swapped sides or mixed-up frames show in
        // the tests.
        put("ui/ui.sheet/red.png.svg", rectSvg(20, 10, "#ff0000"));
        put("ui/ui.sheet/green.png.svg", rectSvg(7, 30, "#00ff00"));
        put("ui/ui.sheet/walk.svgt",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${w}\" height=\"12\">"
            "<rect width=\"${w}\" height=\"12\" fill=\"${c}\"/></svg>\n");
        // One width is a JSON string and the other a number; both must fill ${w}. The height of 12
        // comes from the template itself.
        put("ui/ui.sheet/walk.frames.json",
            R"({"template": "walk.svgt", "frames": {)"
            R"("walk1.png": {"w": "16", "c": "#0000ff"}, "walk2.png": {"w": 9, "c": "#ffff00"}}})");
        // A second sheet, which a change to "ui" must leave alone.
        put("hud/hud.sheet/dot.png.svg", rectSvg(5, 5, "#ff00ff"));
    }

    fs::path base, src, out;
};

struct Rgba {
    std::array<int, 4> c;
    bool operator==(const Rgba&) const = default;
};

// Decodes a picture to four channels, JPEG included, whatever the file itself holds. When decoding
// fails `data` stays null, so a test asserts on it before calling at().
class DecodedPng {
public:
    explicit DecodedPng(const fs::path& file) {
        std::string bytes = slurp(file);
        data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                     int(bytes.size()), &w, &h, nullptr, 4);
    }
    ~DecodedPng() { stbi_image_free(data); }
    // A copy would free the same pixels a second time.
    DecodedPng(const DecodedPng&) = delete;
    DecodedPng& operator=(const DecodedPng&) = delete;

    Rgba at(int x, int y) const {
        // Rows lie one after another, four bytes a pixel: in a picture 12 wide, (2, 2) starts at
        // byte (2 * 12 + 2) * 4 = 104. Nothing checks the range, so x and y must lie inside the
        // picture.
        const stbi_uc* p = data + (std::size_t(y) * w + x) * 4;
        return {{p[0], p[1], p[2], p[3]}};
    }

    stbi_uc* data = nullptr;
    int w = 0, h = 0;
};

TEST_F(AssetTree, SheetRoundTripPlacesEveryFrameApartWithItsOwnPixels) {
    twoSheets();
    build(out);
    std::string image;
    std::string error;
    auto sheet = assetc::SheetPlist::read(slurp(out / "ui/ui.plist"), "ui.plist", &image, error);
    ASSERT_TRUE(sheet) << error;
    EXPECT_EQ(image, "ui.png");
    DecodedPng png(out / "ui/ui.png");
    ASSERT_NE(png.data, nullptr);
    EXPECT_EQ(png.w, sheet->width);
    EXPECT_EQ(png.h, sheet->height);

    const std::map<std::string, std::pair<std::array<int, 2>, Rgba>> expected = {
        {"red.png", {{20, 10}, {{255, 0, 0, 255}}}},
        {"green.png", {{7, 30}, {{0, 255, 0, 255}}}},
        {"walk1.png", {{16, 12}, {{0, 0, 255, 255}}}},
        {"walk2.png", {{9, 12}, {{255, 255, 0, 255}}}},
    };
    // With equal counts and the look-up of each name below, a frame nobody asked for cannot slip
    // in.
    ASSERT_EQ(sheet->frames.size(), expected.size());
    const int pad = assetc::SheetPacker::kPadding;
    for (const assetc::SheetFrame& f : sheet->frames) {
        SCOPED_TRACE(f.name);
        auto want = expected.find(f.name);
        ASSERT_NE(want, expected.end());
        EXPECT_EQ(f.w, want->second.first[0]);
        EXPECT_EQ(f.h, want->second.first[1]);
        // The border must fit inside the sheet too, on all four sides; the pixel reads below would
        // otherwise leave the picture.
        EXPECT_GE(f.x, pad);
        EXPECT_GE(f.y, pad);
        EXPECT_LE(f.x + f.w + pad, png.w);
        EXPECT_LE(f.y + f.h + pad, png.h);
        EXPECT_EQ(png.at(f.x + f.w / 2, f.y + f.h / 2), want->second.second);
        // The border repeats the frame's edge, so a filtered edge never shows a neighbour.
        EXPECT_EQ(png.at(f.x - pad, f.y - pad), want->second.second);
        // The last border pixel at the opposite corner. Were the padding 2, a frame at x = 2 of
        // width 20 would have border columns 22 and 23, and this reads 23.
        EXPECT_EQ(png.at(f.x + f.w + pad - 1, f.y + f.h + pad - 1), want->second.second);
        for (const assetc::SheetFrame& g : sheet->frames) {
            // Both loops go over the same vector by reference, so equal addresses mean the same
            // frame.
            if (&g == &f) {
                continue;
            }
            // Both frames are grown by their borders and must be clear of each other along one
            // axis; touching is allowed. Were the padding 2, a frame at x = 2 of width 20 would
            // end at 24 with its border, so a neighbour to its right could start at 26.
            bool apart = f.x + f.w + pad <= g.x - pad || g.x + g.w + pad <= f.x - pad ||
                         f.y + f.h + pad <= g.y - pad || g.y + g.h + pad <= f.y - pad;
            EXPECT_TRUE(apart) << "overlaps " << g.name;
        }
    }
}

TEST_F(AssetTree, PicturesBecomePngOrOpaqueJpegOfTheirSvgSize) {
    put("exit/yes.png.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"6\">"
        "<rect width=\"6\" height=\"6\" fill=\"#80ff00\" fill-opacity=\"0.5\"/></svg>");
    put("bg/bg.jpg.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"16\">"
        "<rect width=\"16\" height=\"16\" fill=\"#2040c0\"/></svg>");
    build(out);
    DecodedPng png(out / "exit/yes.png");
    ASSERT_NE(png.data, nullptr);
    EXPECT_EQ(png.w, 12);
    EXPECT_EQ(png.h, 6);
    // Straight alpha: half-covered green keeps its full colour, not a premultiplied darker one.
    Rgba half = png.at(2, 2);
    // The fill's red is 0x80 = 128; premultiplied by the half opacity it would be about 64, far
    // outside the tolerance.
    EXPECT_NEAR(half.c[0], 128, 2);
    EXPECT_NEAR(half.c[1], 255, 2);
    EXPECT_NEAR(half.c[3], 128, 2);
    // x = 10 lies in the right half, which the rectangle leaves unpainted.
    EXPECT_EQ(png.at(10, 2).c[3], 0);
    DecodedPng jpeg(out / "bg/bg.jpg");
    ASSERT_NE(jpeg.data, nullptr);
    EXPECT_EQ(jpeg.w, 32);
    EXPECT_EQ(jpeg.h, 16);
    // The first two bytes of any JPEG. Decoding proves nothing here, as stb_image goes by content
    // and would read a PNG named .jpg as well.
    EXPECT_EQ(slurp(out / "bg/bg.jpg").substr(0, 2), "\xff\xd8");
    // Laid on white: the painted half keeps its colour, the empty half is white, not black.
    Rgba painted = jpeg.at(8, 8);
    // Both samples sit in the middle of a half, 8 pixels from the colour change at x = 16, where
    // lossy compression blurs most. The tolerance of 6 allows for the rest of the loss.
    Rgba empty = jpeg.at(24, 8);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(painted.c[c], (std::array<int, 3>{0x20, 0x40, 0xc0})[c], 6);
        EXPECT_NEAR(empty.c[c], 255, 6);
    }
}

// One faulty source tree. The label becomes part of the test name, so it must be unique and made
// of letters, digits and underscores; `files` maps paths under the source folder to their text.
struct BadTree {
    const char* label;
    std::map<std::string, std::string> files;
    std::vector<std::string> mustName;  // all of these appear in the errors
};

// GoogleTest finds this by argument-dependent look-up and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const BadTree& tree, std::ostream* os) {
    *os << tree.label;
}

class RefusedTrees : public AssetTree, public testing::WithParamInterface<BadTree> {};

// The one good source in each refused tree; it makes the ui/ui.plist that layoutWith() refers to.
const std::string kSheet = "ui/ui.sheet/btn.png.svg";
const std::string kLayout = "export/home_1.ExportJson";

// `root` is pasted in as raw JSON, so a case can pass a widget with any fault it likes.
std::string layoutWith(const std::string& root) {
    return R"({"format": "quibbleton-layout-1", "sheets": ["ui/ui.plist"], "root": )" + root + "}";
}

TEST_P(RefusedTrees, ErrorsNameTheFileAndTheCause) {
    // Written first, so that the sheet exists and the errors come from the case's own files.
    put(kSheet, rectSvg(4, 4, "#123456"));
    for (const auto& [rel, text] : GetParam().files) {
        put(rel, text);
    }
    std::string errors = checkErrors();
    for (const std::string& piece : GetParam().mustName) {
        // Does not stop at the first missing piece, so one run reports them all.
        EXPECT_NE(errors.find(piece), std::string::npos) << "missing '" << piece << "' in\n"
                                                         << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Assetc, RefusedTrees,
    testing::Values(
        BadTree{"missing_frame",
                {{kLayout, layoutWith(R"({"type": "Panel", "name": "root", "children": [
                    {"type": "Button", "name": "Button_play", "normal": "play.png"}]})")}},
                {"export/home_1.ExportJson: widget 'Button_play'", "'play.png'"}},
        BadTree{"malformed_json",
                {{kLayout, "{\"format\": \"quibbleton-layout-1\",\n\"root\": {,}\n}"}},
                {"export/home_1.ExportJson:2: not valid JSON"}},
        BadTree{"bad_name_and_tag",
                {{kLayout, layoutWith(R"({"type": "Panel", "name": "a b", "tag": "5"})")}},
                {"home_1.ExportJson: widget 'a b': \"name\"", "\"tag\" must be an integer"}},
        BadTree{"required_picture",
                {{kLayout, layoutWith(R"({"type": "ImageView", "name": "Image_x"})")}},
                {"widget 'Image_x': \"image\" (a frame name) is required"}},
        BadTree{"unknown_type",
                {{kLayout, layoutWith(R"({"type": "Slider", "name": "s"})")}},
                {"widget 's': \"type\" must be"}},
        BadTree{"sheet_not_built",
                {{kLayout, R"({"format": "quibbleton-layout-1", "sheets": ["no/such.plist"],
                              "root": {"type": "Panel", "name": "r"}})"}},
                {"sheet 'no/such.plist' is not made by this build"}},
        BadTree{"sheet_outside_tree",
                {{kLayout, R"({"format": "quibbleton-layout-1", "sheets": ["../ui/ui.plist"],
                              "root": {"type": "Panel", "name": "r"}})"}},
                {"not a path inside the asset tree"}},
        BadTree{"template_value_missing",
                {{"ui/ui.sheet/walk.svgt", "<svg width=\"${w}\" height=\"${h}\"/>"},
                 {"ui/ui.sheet/walk.frames.json",
                  R"({"template": "walk.svgt", "frames": {"w1.png": {"w": "3"}}})"}},
                {"ui/ui.sheet/walk.frames.json: frame 'w1.png' has no value for placeholder 'h'"}},
        BadTree{"template_leaves_folder",
                {{"ui/ui.sheet/walk.frames.json",
                  R"({"template": "../walk.svgt", "frames": {"w1.png": {}}})"}},
                {"walk.frames.json: \"template\" is '../walk.svgt'"}},
        BadTree{"broken_svg",
                {{"exit/no.png.svg", "<svg width=\"4\" height=\"4\">\n<rect></svg>"}},
                {"exit/no.png.svg:"}},
        BadTree{"svg_without_size",
                {{"exit/no.png.svg",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                  "viewBox=\"0 0 4 4\"/>"}},
                {"exit/no.png.svg: the <svg> element needs width and height"}},
        BadTree{"picture_without_format",
                {{"exit/no.svg", rectSvg(2, 2, "red")}},
                {"exit/no.svg: a picture is named for what it becomes"}},
        BadTree{"unknown_file_in_a_folder",
                {{"exit/notes.doc", "x"}},
                {"exit/notes.doc: unknown kind of asset"}},
        BadTree{"two_sources_one_output",
                {{"ui/ui.png.svg", rectSvg(2, 2, "red")}},
                {"makes ui/ui.png, which"}}),
    [](const testing::TestParamInfo<BadTree>& p) { return std::string(p.param.label); });

TEST_F(AssetTree, NotesAndLooseTopLevelFilesAreIgnored) {
    put("README.md", "notes");
    put("LICENSE", "text");
    // A .txt is accepted among a sheet's frames, whereas the .doc in "unknown_file_in_a_folder" is
    // refused.
    put("ui/ui.sheet/about.txt", "why these frames");
    put("ui/ui.sheet/a.png.svg", rectSvg(2, 2, "red"));
    AssetCompiler c = compiler(out);
    EXPECT_TRUE(c.check()) << joined(c.report().errors());
}

TEST_F(AssetTree, SameSourcesGiveTheSameBytes) {
    twoSheets();
    put("bg/bg.jpg.svg", rectSvg(16, 8, "#204060"));
    put(kLayout, layoutWith(R"({"type": "ImageView", "name": "Image_red", "image": "red.png"})"));
    build(out);
    // A separate folder, so the second build has no earlier output to keep and must make
    // everything again.
    build(base / "again");
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(out)) {
        if (e.is_regular_file()) {
            // Relative paths, so that one list serves both output trees.
            files.push_back(fs::relative(e.path(), out));
        }
    }
    // Also keeps the loop below from passing on an empty list.
    EXPECT_EQ(files.size(), 7u);  // two sheets of two files, a picture, a layout, the manifest
    for (const fs::path& rel : files) {
        EXPECT_EQ(slurp(out / rel), slurp(base / "again" / rel)) << rel;
    }
}

TEST_F(AssetTree, RebuildsOnlyWhatChangedAndRemovesWhatIsGone) {
    twoSheets();
    put("bg/bg.jpg.svg", rectSvg(16, 8, "#204060"));
    build(out);
    // Taken before the later builds, to show that an untouched sheet is not even written again.
    auto stamp = fs::last_write_time(out / "hud/hud.png");

    EXPECT_TRUE(build(out).empty());

    // Just the template changes, its height going from 12 to 14; the frames file that names it
    // stays as it was, yet the sheet must be rebuilt.
    put("ui/ui.sheet/walk.svgt",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${w}\" height=\"14\">"
        "<rect width=\"${w}\" height=\"14\" fill=\"${c}\"/></svg>\n");
    EXPECT_EQ(build(out), (std::vector<std::string>{"ui/ui.png", "ui/ui.plist"}));
    EXPECT_EQ(fs::last_write_time(out / "hud/hud.png"), stamp);

    // The source is unchanged and the output is gone, so comparing sources alone would not be
    // enough to bring it back.
    fs::remove(out / "bg/bg.jpg");
    EXPECT_EQ(build(out), std::vector<std::string>{"bg/bg.jpg"});

    fs::remove_all(src / "hud");
    // Made by hand, because build() returns the rebuilt list and drops the compiler that knows
    // what was removed.
    AssetCompiler c = compiler(out);
    ASSERT_TRUE(c.build());
    EXPECT_TRUE(c.rebuilt().empty());
    // Vectors compare in order, so this also fixes the order of the removed files. The emptied
    // folder must go with them.
    EXPECT_EQ(c.removed(), (std::vector<std::string>{"hud/hud.plist", "hud/hud.png"}));
    EXPECT_FALSE(fs::exists(out / "hud"));
    EXPECT_TRUE(fs::exists(out / "ui/ui.png"));
}

TEST_F(AssetTree, OutputInsideTheSourcesIsRefused) {
    put("a.png.svg", rectSvg(2, 2, "red"));
    AssetCompiler c = compiler(src / "out");
    EXPECT_FALSE(c.build());
    // The refusal has to come before the output folder is made, or the source tree would already
    // have been changed.
    EXPECT_FALSE(fs::exists(src / "out"));
}

TEST_F(AssetTree, RequiredListNamesWhatTheTreeLacks) {
    twoSheets();
    // The list is checked against the output folder, so the sheets must be built first.
    build(out);
    // A # at the start of a line makes it a comment, while one inside separates a sheet from a
    // frame in it. The blank line and the two entries that exist give no fault; walk2.png counts
    // although a template made it. The other three are reported in list order, each with its own
    // cause.
    std::string list =
        "# paths the game names\n"
        "ui/ui.plist\n"
        "ui/ui.plist#walk2.png\n"
        "\n"
        "ui/ui.plist#run.png\n"
        "sounds/btn.mp3\n"
        "../secret\n";
    auto faults = assetc::RequiredAssets::missing(assetc::RequiredAssets::parseList(list), out);
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "ui/ui.plist#run.png: no frame 'run.png' in ui/ui.plist",
                          "sounds/btn.mp3: not built",
                          "../secret: not a path inside the asset tree",
                      }));
}

}  // namespace
