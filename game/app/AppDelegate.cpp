#include "game/app/AppDelegate.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "game/app/loadingScene.h"

namespace game {

namespace {
// The plain scene that holds the loading scene; it answers to the loading scene's name, so a
// script waiting for "loadingScene" as the running scene sees it.
class LoadingHolder : public qb::Scene {
public:
    static qb::RefPtr<LoadingHolder> create() {
        return qb::RefPtr<LoadingHolder>(new LoadingHolder());
    }
    std::string_view className() const override { return "loadingScene"; }
};
}  // namespace

bool AppDelegate::applicationDidFinishLaunching() {
    // The host has made the window and set the 480-high design resolution already.
    auto loading = loadingScene::create();
    if (!loading) {
        return false;
    }
    auto outer = LoadingHolder::create();
    outer->addChild(loading);
    host().stage().run(outer);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    host().stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    host().startAnimation();
}

}  // namespace game
