#include "game/automation/GameHooks.h"

#include "game/app/AppDelegate.h"
#include "game/common/Caches.h"
#include "game/common/Global.h"
#include "game/common/LevelFactory.h"
#include "game/common/StorixFileUtils.h"

namespace game::automation {

GameHooks GameHooks::game() {
    GameHooks h;
    h.makeApp = [] { return std::make_unique<AppDelegate>(); };
    h.makeLevel = [](int n) { return createLevel(n); };
    h.freshProcess = [] { Global::getGlobalInstance()->reset(); };
    h.enterLevel = [](int n) {
        // As a tap on the level's slot does: the last screen's pictures go first, so a level
        // started again loads its sheets afresh.
        Caches::clear();
        // The main menu would have read the sound setting; a level launched directly reads it.
        Global* g = Global::getGlobalInstance();
        g->soundOn = StorixFileUtils::savedSoundOn();
        g->setCurrentLevel(n);
    };
    return h;
}

}  // namespace game::automation
