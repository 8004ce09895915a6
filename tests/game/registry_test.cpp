/*
 * Checks both steps of getting a level by number: levelFactory() looks up a builder without
 * building, and createLevel() uses it and reports failure by a null result and a log line. The
 * cases cover numbers with no level, levels on the real assets, and an empty asset folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "game/common/LevelFactory.h"
#include "tests/support/FrameFixture.h"

namespace game::test {
namespace {

class RegistryTest : public FrameFixture {};

TEST_F(RegistryTest, NumbersWithoutALevelGiveNothing) {
    for (int n : {-1, 0, 17, 24, 1000}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(levelFactory(n), nullptr);
        // A new capture for each number, started after the lookup, so the one line counted comes
        // from createLevel().
        qb::LogCapture logged;
        EXPECT_EQ(createLevel(n), nullptr);
        EXPECT_EQ(logged.lineCount(), 1) << logged.text();
    }
}

TEST_F(RegistryTest, EveryBuiltLevelStandsOnTheRealAssets) {
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        qb::LogCapture logged;
        auto level = createLevel(n);
        // Numbers in range may still lack a builder; they must then fail like the numbers outside
        // it.
        if (!levelFactory(n)) {
            EXPECT_EQ(level, nullptr) << "an unbuilt level yields nothing";
            EXPECT_EQ(logged.lineCount(), 1) << logged.text();
            continue;
        }
        ASSERT_NE(level, nullptr) << logged.text();
        EXPECT_EQ(level->className(), "Level" + std::to_string(n));
    }
}

TEST_F(RegistryTest, ALevelWhoseAssetsAreMissingGivesNothingAndSaysWhich) {
    std::filesystem::path empty = std::filesystem::temp_directory_path() / "qb-registry-empty";
    std::filesystem::create_directories(empty);
    // Points asset loading at an empty folder: the builder exists, but its files cannot be found.
    qb::assets::setRoot(empty.string());
    for (int n = 1; n <= 16; ++n) {
        if (!levelFactory(n)) {
            continue;
        }
        SCOPED_TRACE(n);
        qb::LogCapture logged;
        EXPECT_EQ(createLevel(n), nullptr);
        EXPECT_TRUE(logged.contains("level " + std::to_string(n) + " could not be built"))
            << logged.text();
    }
    std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace game::test
