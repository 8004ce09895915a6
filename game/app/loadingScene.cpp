/*
 * Shows the loading screen and hands over to the main menu. Setup builds the picture, starts the
 * dot timer, asks for the sounds to be preloaded and only then starts the frame updates that move
 * the bar. The bar counts frames, not finished sounds. When it is full, the updates stop all
 * timers and replace the scene. The raw sprite and bar pointers stay valid because the scene tree
 * owns what they point to.
 */
#include "game/app/loadingScene.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#include "game/common/Background.h"
#include "game/common/PlatformMessages.h"
#include "game/screens/MainMenu.h"

namespace game {

namespace {
// In the order they are preloaded.
constexpr const char* kMusic[] = {
    "sounds/bg1.mp3",  "sounds/bg2.mp3",  "sounds/bg3.mp3",  "sounds/bg4.mp3",
    "sounds/bg6.mp3",  "sounds/bg8.mp3",  "sounds/bg10.mp3", "sounds/bg12.mp3",
    "sounds/bg14.mp3", "sounds/bg15.mp3", "sounds/main.mp3",
};
constexpr const char* kEffects[] = {
    "sounds/beida.mp3",     "sounds/btn.mp3",       "sounds/boom.mp3",
    "sounds/chanJiao.mp3",  "sounds/diancuole.mp3", "sounds/diandui.mp3",
    "sounds/drive_car.mp3", "sounds/failure.mp3",   "sounds/falldownscreem.mp3",
    "sounds/fallwater.mp3", "sounds/go.mp3",        "sounds/guihun.mp3",
    "sounds/jianxiao.mp3",  "sounds/shoot.mp3",     "sounds/shootball.mp3",
    "sounds/win.mp3",       "sounds/yeah.mp3",
};
}  // namespace

qb::RefPtr<loadingScene> loadingScene::create() {
    // Held by a RefPtr before init runs, so a failed init releases the scene on return.
    qb::RefPtr<loadingScene> scene(new loadingScene());
    return scene->init() ? scene : nullptr;
}

loadingScene::~loadingScene() {
    unscheduleAll();
}

bool loadingScene::init() {
    qb::Stage& stage = qb::Stage::get();
    qb::Size win = stage.winSize();
    // Must come before the sprites below, which look up their pictures by frame name.
    stage.frames().addSheet("loading/loading.plist");

    addChild(Background::create("loading/loadingBG.jpg"), 0);

    auto frame = qb::Sprite::createWithFrameName("barbox.png");
    frame->setPosition(win.width / 2, 0.2f * win.height);
    addChild(frame, 1);

    auto bar = qb::ProgressBar::createWithFrameName("bar.png");
    // The midpoint on the left edge and a change rate in x alone make the bar grow rightwards at
    // full height.
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPosition(win.width / 2 - 20, 0.2f * win.height);
    bar->setPercentage(0);
    progressBar = bar.get();
    addChild(bar, 2);

    auto caption = qb::Sprite::createWithFrameName("loadingtxt.png");
    qb::Size c = caption->contentSize();
    caption->setPosition(win.width / 2, 1.2f * c.height);
    addChild(caption, 0);
    qb::Sprite** points[] = {&point1, &point2, &point3};
    for (int i = 0; i < 3; ++i) {
        auto point = qb::Sprite::createWithFrameName("point.png");
        // In the caption's own coordinates: the dots sit 10, 30 and 50 past its width, at half its
        // height.
        point->setPosition(c.width + 10 + 20.0f * i, c.height / 2);
        point->setVisible(false);
        *points[i] = point.get();
        caption->addChild(point);
    }

    schedule("pointSchedule", 0.2f, [this](float dt) { pointSchedule(dt); });
    initMainMenu();
    PlatformMessages::loading();
    scheduleOnce("toAndroidMessage", 1.2f, [](float) { PlatformMessages::loadingScene(); });
    return true;
}

// Each tick shows one more dot, then none: the count runs 1, 2, 3, 0, so a cycle takes four ticks,
// or 0.8 s.
void loadingScene::pointSchedule(float) {
    ++pointCount;
    if (pointCount < 1 || pointCount > 3) {
        pointCount = 0;
    }
    point1->setVisible(pointCount >= 1);
    point2->setVisible(pointCount >= 2);
    point3->setVisible(pointCount >= 3);
}

void loadingScene::initMainMenu() {
    qb::Audio& audio = qb::Stage::get().audio();
    for (const char* music : kMusic) {
        audio.preloadMusic(music);
    }
    for (const char* effect : kEffects) {
        audio.preloadEffect(effect);
    }
    // From here update runs each frame; the menu itself is made there, once the bar is full.
    scheduleUpdate();
}

void loadingScene::update(float) {
    // Steps of 0.5 are exact in float: the 199th update sets 99.5, and the 200th reaches 100 and
    // goes on to the menu without drawing it.
    float next = progressBar->percentage() + kStepPerFrame;
    if (next < 100) {
        progressBar->setPercentage(next);
        return;
    }
    // Stopped before the fade starts, so the menu is asked for exactly once.
    unscheduleAll();
    if (auto menu = MainMenu::create()) {
        qb::Stage::get().replace(menu, qb::Transition::fade(0.4f));
    } else {
        // With the timers already stopped, nothing tries again: this screen stays up.
        qb::log::error("loading: the main menu could not be made");
    }
}

void loadingScene::onExit() {
    // The dot timer's callback captures this, so no timer may outlast the scene.
    unscheduleAll();
    qb::Scene::onExit();
}

}  // namespace game
