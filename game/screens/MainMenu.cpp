/*
 * Sets up the home screen, its looping animations and its two buttons. init settles the sound
 * setting first, since both the audio start and the button's picture depend on it, and then loads
 * the layout. Releases arrive in btnTouchEvent, which tells the buttons apart by tag and either
 * replaces this scene with the level map or flips the sound. The setting lives in menuSoundOn, in
 * Global and in storage, and the three are changed together.
 */
#include "game/screens/MainMenu.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Stage.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "game/common/Background.h"
#include "game/common/Global.h"
#include "game/common/PlatformMessages.h"
#include "game/common/StorixFileUtils.h"
#include "game/common/UiSounds.h"
#include "game/screens/ExitLayer.h"
#include "game/screens/LevelWorld.h"

namespace game {

namespace {
constexpr int kPlayTag = 1;
constexpr int kSoundTag = 2;
constexpr int kLogoEntrance = 8;
constexpr const char* kMusic = "sounds/main.mp3";
}  // namespace

qb::RefPtr<MainMenu> MainMenu::create() {
    qb::RefPtr<MainMenu> menu(new MainMenu());
    return menu->init() ? menu : nullptr;
}

MainMenu::~MainMenu() {
    unscheduleAll();
    if (menuLayer) {
        removeChild(menuLayer.get());
    }
    qb::LayoutLoader::releaseSharedState();
}

bool MainMenu::init() {
    auto keyListener = qb::KeyListener::create();
    keyListener->onReleased = [this](qb::KeyCode key) { ExitLayer::screenKeyReleased(this, key); };
    addListener(keyListener);

    qb::KeyValueStore& store = qb::Stage::get().store();
    // The default "1" is stored before the setting is read below, so the first launch starts with
    // sound on. Later launches skip this and keep the player's choice.
    if (!store.getBool(keys::kMenuInitialised)) {
        StorixFileUtils::saveStringDataToSD(keys::kSound, "1");
        store.setBool(keys::kMenuInitialised, true);
    }
    menuSoundOn = StorixFileUtils::savedSoundOn();
    Global::getGlobalInstance()->soundOn = menuSoundOn;

    addChild(Background::create("bg/bg.jpg"));
    menuLayer = qb::Layer::create();
    addChild(menuLayer, 0);
    if (!initMainMenu()) {
        return false;
    }
    scheduleOnce("toAndroidMessage", 1.2f, [](float) { PlatformMessages::mainMenu(); });
    return true;
}

bool MainMenu::initMainMenu() {
    qb::Size win = qb::Stage::get().winSize();
    qb::RefPtr<qb::Widget> root = qb::LayoutLoader::load("export/home_1.ExportJson");
    if (!root) {
        return false;
    }
    homeRoot = root.get();
    menuLayer->addChild(root);

    auto* logo = homeRoot->find("Image_logo");
    auto* play = homeRoot->findAs<qb::Button>("Button_play");
    auto* sound = homeRoot->findAs<qb::Button>("Button_sound");
    // All three are required, which lets showSoundPicture look the button up again without a null
    // check.
    if (!logo || !play || !sound) {
        qb::log::error("export/home_1.ExportJson: Image_logo, Button_play or Button_sound missing");
        return false;
    }
    auto handler = [this](qb::Widget* sender, qb::TouchEventType type) {
        btnTouchEvent(sender, type);
    };

    // The starting place is slightly above the resting one in homeTagAction. On a screen 800 high
    // with a logo 200 high, the logo starts at 670 and settles at 660.
    logo->setPosition(win.width / 2, win.height - 0.65f * logo->contentSize().height);
    homeTagAction(logo, kLogoEntrance);

    play->setTouchHandler(handler);
    play->setTag(kPlayTag);
    jellyAction(play);
    play->setPositionX(win.width / 2);

    sound->setTouchHandler(handler);
    sound->setTag(kSoundTag);
    sound->setPosition(sound->contentSize().width, 0.7f * sound->contentSize().height);

    qb::Audio& audio = qb::Stage::get().audio();
    if (menuSoundOn) {
        audio.playMusic(kMusic, true);
    } else {
        audio.setMusicVolume(0);
        audio.setEffectsVolume(0);
        showSoundPicture();
    }
    return true;
}

void MainMenu::homeTagAction(qb::Node* node, int tag) {
    if (tag != kLogoEntrance) {
        return;
    }
    qb::Size win = qb::Stage::get().winSize();
    qb::Vec2 rest{win.width / 2, win.height - 0.7f * node->contentSize().height};
    auto drop =
        qb::EaseElasticOut::create(qb::EaseSineIn::create(qb::MoveTo::create(0.6f, rest)), 0.35f);
    // The floating starts only when the drop has ended; run together, both would move the logo at
    // once.
    node->runAction(qb::Sequence::create(
        drop, qb::CallFunc::create(
                  [this](qb::Node* n, int data) { runMoveLeftRightAction(n, data); }, 0)));
}

// The offsets run 1.5, 0, -1.5, 0 over two seconds. They have to add up to zero, or the logo would
// drift further with each round.
void MainMenu::runMoveLeftRightAction(qb::Node* node, int) {
    node->runAction(qb::RepeatForever::create(qb::Sequence::create(
        qb::MoveBy::create(0.5f, {0, 1.5f}), qb::MoveBy::create(0.5f, {0, -1.5f}),
        qb::MoveBy::create(0.5f, {0, -1.5f}), qb::MoveBy::create(0.5f, {0, 1.5f}))));
}

// Width and height swap between 1.02 and 0.96, so the button widens as it flattens. The steps
// shorten from 0.5 to 0.4 seconds, making a round of 2.7 seconds. The scales are absolute, so
// repeating adds no growth.
void MainMenu::jellyAction(qb::Node* node) {
    node->runAction(qb::RepeatForever::create(qb::Sequence::create(
        qb::ScaleTo::create(0.5f, 1.02f, 0.96f), qb::ScaleTo::create(0.5f, 0.96f, 1.02f),
        qb::ScaleTo::create(0.45f, 1.02f, 0.96f), qb::ScaleTo::create(0.45f, 0.96f, 1.02f),
        qb::ScaleTo::create(0.4f, 1.02f, 0.96f), qb::ScaleTo::create(0.4f, 0.96f, 1.02f))));
}

void MainMenu::showSoundPicture() {
    auto* sound = homeRoot->findAs<qb::Button>("Button_sound");
    const char* picture = menuSoundOn ? "sound.png" : "sound1.png";
    sound->loadTextures(picture, picture, "");
}

void MainMenu::btnTouchEvent(qb::Widget* sender, qb::TouchEventType type) {
    if (type != qb::TouchEventType::Ended) {
        return;
    }
    UiSounds::buttonClickUnchecked();
    qb::Audio& audio = qb::Stage::get().audio();
    switch (sender->tag()) {
        case kPlayTag:
            // A map that cannot be built gives null, and the menu then simply stays.
            if (auto map = LevelWorld::create()) {
                qb::Stage::get().replace(map, qb::Transition::fade(0.4f));
            }
            break;
        case kSoundTag: {
            menuSoundOn = !menuSoundOn;
            Global::getGlobalInstance()->soundOn = menuSoundOn;
            StorixFileUtils::saveStringDataToSD(keys::kSound, menuSoundOn ? "1" : "0");
            // Reads menuSoundOn, so it has to come after the flip.
            showSoundPicture();
            float volume = menuSoundOn ? 1.0f : 0.0f;
            audio.setMusicVolume(volume);
            audio.setEffectsVolume(volume);
            break;
        }
        default:
            break;
    }
}

}  // namespace game
