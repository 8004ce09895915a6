#include "game/app/AppDelegate.h"

#include <string>

#include "engine/scene/Stage.h"
#include "game/app/loadingScene.h"
#include "game/screens/ScreenHolder.h"

namespace game {

bool AppDelegate::applicationDidFinishLaunching() {
    // The host has made the window and set the 480-high design resolution already.
    auto loading = loadingScene::create();
    if (!loading) {
        return false;
    }
    auto outer = ScreenHolder::create(std::string(loading->className()));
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
