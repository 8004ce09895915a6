// Every asset the game's code names must be in the built asset tree: the names are collected
// from the code itself, so a renamed picture or a forgotten sound fails here, not in a player's
// hands.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "game/common/LevelFactory.h"
#include "game/frame/LevelParams.h"
#include "tests/support/ReadFile.h"

namespace {

namespace fs = std::filesystem;
using qb::test::readFile;

const fs::path kSources = fs::path(QB_SOURCE_DIR) / "game";
const fs::path kBuilt = fs::path(QB_BINARY_DIR) / "assets";

// Quoted asset names in the game's sources. Format patterns ("qiao%d.png") are left to the
// tests of the code that expands them. The per-level table names layouts of levels that may not
// be built yet; those are checked per built level below.
std::set<std::string> namesInCode() {
    static const std::regex literal(
        R"re("([A-Za-z0-9_./-]+\.(png|jpg|plist|ExportJson|mp3|ogg|ttf))")re");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(kSources)) {
        const fs::path& p = entry.path();
        if (!entry.is_regular_file() || p.filename() == "LevelParams.cpp" ||
            (p.extension() != ".cpp" && p.extension() != ".h")) {
            continue;
        }
        std::string text = readFile(p);
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
            names.insert((*it)[1].str());
        }
    }
    return names;
}

// Every frame name of every sheet in the built tree.
std::set<std::string> builtFrames() {
    static const std::regex frameName(R"(<key>name</key>\s*<string>([^<]+)</string>)");
    std::set<std::string> frames;
    for (const auto& entry : fs::recursive_directory_iterator(kBuilt)) {
        if (entry.path().extension() != ".plist") {
            continue;
        }
        std::string text = readFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), frameName), end; it != end; ++it) {
            frames.insert((*it)[1].str());
        }
    }
    return frames;
}

TEST(AssetPaths, EveryNameTheCodeUsesIsBuilt) {
    ASSERT_TRUE(fs::is_directory(kBuilt)) << kBuilt << " is missing: build the assets target";
    std::set<std::string> frames = builtFrames();
    std::set<std::string> names = namesInCode();
    ASSERT_GT(names.size(), 40u) << "the scan found too few names to be looking at the game";
    for (const std::string& name : names) {
        if (name.find('/') != std::string::npos) {
            EXPECT_TRUE(fs::is_regular_file(kBuilt / name)) << "missing file: " << name;
        } else {
            EXPECT_TRUE(frames.count(name)) << "no sheet has the frame: " << name;
        }
    }
}

TEST(AssetPaths, EveryBuiltLevelHasItsLayoutBackgroundAndMusic) {
    int built = 0;
    for (int n = 1; n <= game::kLevelCount; ++n) {
        if (!game::levelFactory(n)) {
            continue;
        }
        ++built;
        const game::LevelParams* row = game::levelParams(n);
        ASSERT_NE(row, nullptr);
        std::string bg = "level/" + std::to_string(n) + "/bg" + std::to_string(n) + ".jpg";
        EXPECT_TRUE(fs::is_regular_file(kBuilt / bg)) << "level " << n << ": " << bg;
        if (row->layout) {
            EXPECT_TRUE(fs::is_regular_file(kBuilt / row->layout)) << "level " << n;
        }
        if (row->music) {
            EXPECT_TRUE(fs::is_regular_file(kBuilt / row->music)) << "level " << n;
        }
    }
    EXPECT_GT(built, 0);
}

}  // namespace
