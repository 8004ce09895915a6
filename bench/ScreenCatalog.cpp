/*
 * Lists the scenes the benchmarks can build, each as a name and a closure. Nothing is built while
 * the list is made: a scene, and any snapshot it shows, comes into being when build is called, on
 * the stage current at that moment. find searches a list of its own that is made once and also
 * holds the empty scene.
 */
#include "bench/ScreenCatalog.h"

#include "engine/scene/RenderTexture.h"
#include "engine/scene/Stage.h"
#include "game/app/loadingScene.h"
#include "game/common/Background.h"
#include "game/common/Global.h"
#include "game/common/LevelFactory.h"
#include "game/frame/LevelParams.h"
#include "game/frame/SucFaiPauLayer.h"
#include "game/screens/ExitLayer.h"
#include "game/screens/LevelWorld.h"
#include "game/screens/MainMenu.h"

namespace qb::bench {

namespace {

// The frozen picture the overlays and the exit dialog show, as large as the window: a screen
// drawn into it, opaque all over as the game's screens are.
RefPtr<RenderTexture> windowSnapshot() {
    // Needs a current stage, whose size it takes. If the render texture cannot be made, the null
    // goes on to the caller.
    Size win = Stage::get().winSize();
    auto target = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (target) {
        auto screen = game::Background::create("bg/bg.jpg");
        target->begin();
        target->visit(*screen);
        target->end();
    }
    return target;
}

// outcome: the overlay's code (1 success, 2 failure, 3 pause).
ScreenCatalog::Entry overlay(const char* name, int outcome) {
    return {name, false, [outcome]() -> RefPtr<Scene> {
                // The snapshot is drawn afresh for each build, so its cost is part of what a build
                // timing sees.
                return game::SucFaiPauLayer::scene(windowSnapshot(), true, outcome);
            }};
}

}  // namespace

std::vector<ScreenCatalog::Entry> ScreenCatalog::screensAndLevels() {
    std::vector<Entry> all = {
        {"loadingScene", false, [] { return RefPtr<Scene>(game::loadingScene::create()); }},
        {"MainMenu", false, [] { return RefPtr<Scene>(game::MainMenu::create()); }},
        {"LevelWorld", false, [] { return RefPtr<Scene>(game::LevelWorld::create()); }},
        {"ExitLayer", false, [] { return game::ExitLayer::scene(windowSnapshot(), true, 1); }},
        overlay("SucFaiPauLayer.success", 1),
        overlay("SucFaiPauLayer.failure", 2),
        overlay("SucFaiPauLayer.pause", 3),
    };
    for (int n = 1; n <= game::kLevelCount; ++n) {
        // Numbers without a factory are left out, so the list may have gaps.
        if (!game::levelFactory(n)) {
            continue;
        }
        all.push_back({"Level" + std::to_string(n), true, [n] {
                           // The global level number is set before the level is created, so that
                           // code reading it during creation sees n. The closure holds n by value
                           // because it outlives the loop.
                           game::Global::getGlobalInstance()->setCurrentLevel(n);
                           return game::createLevel(n);
                       }});
    }
    return all;
}

ScreenCatalog::Entry ScreenCatalog::emptyScene() {
    return {"empty", false, [] { return Scene::create(); }};
}

const ScreenCatalog::Entry* ScreenCatalog::find(const std::string& name) {
    // Built on the first call and constant afterwards, so the returned pointers stay valid until
    // the program ends.
    static const std::vector<Entry> all = [] {
        auto v = screensAndLevels();
        v.push_back(emptyScene());
        return v;
    }();
    for (const Entry& e : all) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

}  // namespace qb::bench
