/*
 * Turns a level number into a running scene. A fixed table holds one builder per level,
 * levelFactory guards the index into it, and createLevel calls the builder and logs why when no
 * scene comes back. Separately, prepareLevels hands the layout loader the files that a range of
 * levels will need, without building a level.
 */
#include "game/common/LevelFactory.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/LayoutLoader.h"
#include "game/frame/LevelParams.h"
#include "game/levels/Level1.h"
#include "game/levels/Level10.h"
#include "game/levels/Level11.h"
#include "game/levels/Level12.h"
#include "game/levels/Level13.h"
#include "game/levels/Level14.h"
#include "game/levels/Level15.h"
#include "game/levels/Level16.h"
#include "game/levels/Level2.h"
#include "game/levels/Level3.h"
#include "game/levels/Level4.h"
#include "game/levels/Level5.h"
#include "game/levels/Level6.h"
#include "game/levels/Level7.h"
#include "game/levels/Level8.h"
#include "game/levels/Level9.h"

namespace game {

namespace {

// Each create() returns a pointer to its own class, so the functions differ in type and could not
// share one table. This wrapper converts the result to a plain scene pointer and gives them one
// signature.
template <class L>
qb::RefPtr<qb::Scene> factoryOf() {
    return L::create();
}

// Level n's factory in entry n - 1. Written out by hand: a level that registered itself from its
// own file would be dropped by the linker, nothing else referring to it.
constexpr LevelFactory kFactories[kLevelCount] = {
    factoryOf<Level1>,   // 1
    factoryOf<Level2>,   // 2
    factoryOf<Level3>,   // 3
    factoryOf<Level4>,   // 4
    factoryOf<Level5>,   // 5
    factoryOf<Level6>,   // 6
    factoryOf<Level7>,   // 7
    factoryOf<Level8>,   // 8
    factoryOf<Level9>,   // 9
    factoryOf<Level10>,  // 10
    factoryOf<Level11>,  // 11
    factoryOf<Level12>,  // 12
    factoryOf<Level13>,  // 13
    factoryOf<Level14>,  // 14
    factoryOf<Level15>,  // 15
    factoryOf<Level16>,  // 16
};

}  // namespace

// Numbers start at 1, so 0, negatives and anything above kLevelCount give null instead of reading
// outside the table.
LevelFactory levelFactory(int n) {
    return n >= 1 && n <= kLevelCount ? kFactories[n - 1] : nullptr;
}

// Null has two causes, told apart only in the log: no factory for the number (info), or a factory
// whose level failed to build (error). Callers must handle null.
qb::RefPtr<qb::Scene> createLevel(int n) {
    LevelFactory factory = levelFactory(n);
    if (!factory) {
        qb::log::info("level " + std::to_string(n) + " is not built yet");
        return nullptr;
    }
    qb::RefPtr<qb::Scene> level = factory();
    if (!level) {
        qb::log::error("level " + std::to_string(n) + " could not be built");
    }
    return level;
}

void prepareLevels(int first, int last) {
    std::vector<std::string> layouts = {LevelShell::kHudLayout};
    std::vector<std::string> sheets;
    // The range is cut to existing levels, so callers may pass a whole map page. With a
    // kLevelCount of 16, asking for 17 to 20 skips the loop and prepares only the HUD layout.
    for (int n = std::max(first, 1); n <= std::min(last, kLevelCount); ++n) {
        if (const char* layout = levelParams(n)->layout) {
            layouts.emplace_back(layout);
        }
        if (n == 1) {
            sheets.emplace_back(Level1::kSheet);
        }
    }
    qb::LayoutLoader::prepare(std::move(layouts), std::move(sheets));
}

}  // namespace game
