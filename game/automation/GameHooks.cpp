#include "game/automation/GameHooks.h"

#include "game/app/AppDelegate.h"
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
        // The main menu would have read the sound setting; a level launched directly reads it.
        Global* g = Global::getGlobalInstance();
        g->soundOn = StorixFileUtils::savedSoundOn();
        g->setCurrentLevel(n);
    };
    return h;
}

}  // namespace game::automation
