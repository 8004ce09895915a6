// The browser's entry point: the one application object on the browser host.
#include <emscripten.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/web/WebHost.h"
#include "engine/platform/web/WebMain.h"
#include "engine/scene/Stage.h"
#include "game/app/AppDelegate.h"
#include "game/app/ProgramInfo.h"
#include "game/common/Caches.h"
#include "game/common/Global.h"
#include "game/common/LevelFactory.h"
#include "game/common/StorixFileUtils.h"

int main() {
    qb::logToConsole(false);
    qb::log::write(qb::LogLevel::Debug, "main", "Quibbleton browser side starting");
    return qb::runWeb(game::programInfo(),
                      [](const qb::CommandLine&) { return std::make_unique<game::AppDelegate>(); });
}

// The browser test's way into a level that the store has not opened yet (the two-finger level
// sits past eleven others): as a tap on its slot would, with the sound setting read first.
// 1 when the level runs.
extern "C" EMSCRIPTEN_KEEPALIVE int qb_web_level(int n) {
    qb::WebHost* host = qb::WebHost::current();
    if (!host || !game::levelFactory(n)) {
        return 0;
    }
    game::Caches::clear();
    game::Global* g = game::Global::getGlobalInstance();
    g->soundOn = game::StorixFileUtils::savedSoundOn();
    g->setCurrentLevel(n);
    qb::RefPtr<qb::Scene> scene = game::createLevel(n);
    if (!scene) {
        return 0;
    }
    host->stage().replaceAll(std::move(scene));
    return 1;
}
