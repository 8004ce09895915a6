/*
 * Shows a level's result or the pause over a picture of that level, and leads the player on from
 * there. scene creates the overlay, sets its outcome and then runs initvar, which loads the
 * layout, shows the matching panel and starts the message and ad timers. Button touches arrive in
 * btnTouchEvent and end in a pop back to the covered level or in a new scene that replaces the
 * whole stack. Once leaving_ is set, buttons, the back key and free touches start no further scene
 * change.
 */
#include "game/frame/SucFaiPauLayer.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "engine/ui/LayoutLoader.h"
#include "game/common/Caches.h"
#include "game/common/Global.h"
#include "game/common/LevelFactory.h"
#include "game/common/PlatformMessages.h"
#include "game/common/Snapshot.h"
#include "game/common/StorixFileUtils.h"
#include "game/common/UiSounds.h"
#include "game/frame/LevelParams.h"
#include "game/screens/ExitLayer.h"
#include "game/screens/LevelWorld.h"
#include "game/screens/MainMenu.h"

namespace game {

namespace {
constexpr const char* kLayout = "export/sucOrFai_1.ExportJson";
constexpr int kMenuTag = 1;
constexpr int kNextTag = 2;
constexpr int kRetryTag = 3;
constexpr int kContinueTag = 4;
constexpr int kBarStarts = 1;
// Level 12's overlay sends a free touch back to the main menu.
constexpr int kTouchToMenuLevel = 12;
constexpr float kFade = 0.4f;
constexpr float kSlide = 0.15f;

// The tag is what btnTouchEvent later switches on. A null panel or a missing button is passed
// over, so the rest of the panel still works.
void tagButton(qb::Widget* panel, const char* name, int tag) {
    if (qb::Widget* button = panel ? panel->find(name) : nullptr) {
        button->setTag(tag);
    }
}

// The outcome's sound replaces everything playing; the music stops even with sound off.
void playOutcomeSound(const char* effect) {
    qb::Audio& audio = qb::Stage::get().audio();
    audio.stopMusic();
    if (Global::getGlobalInstance()->soundOn) {
        audio.stopAllEffects();
        audio.playEffect(effect);
    }
}

void showOnly(qb::Widget* shown, std::initializer_list<qb::Widget*> hidden) {
    if (shown) {
        shown->setVisible(true);
    }
    for (qb::Widget* w : hidden) {
        if (w) {
            w->setVisible(false);
        }
    }
}
}  // namespace

qb::RefPtr<SucFaiPauLayer> SucFaiPauLayer::create() {
    qb::RefPtr<SucFaiPauLayer> overlay(new SucFaiPauLayer());
    return overlay->init() ? overlay : nullptr;
}

bool SucFaiPauLayer::init() {
    auto touch = qb::TouchListener::create();
    touch->swallow = true;
    touch->onBegan = [this](const qb::Touch& t) { return touchDown(t); };
    touch->onMoved = [](const qb::Touch&) {};
    touch->onEnded = [](const qb::Touch&) {};
    addListener(touch);

    auto keys = qb::KeyListener::create();
    keys->onReleased = [this](qb::KeyCode key) { keyReleased(key); };
    addListener(keys);

    overlayLayer = qb::Layer::create();
    // At z 2 the panels stand in front of the level's picture, which scene adds at z 0.
    addChild(overlayLayer, 2);
    return true;
}

SucFaiPauLayer::~SucFaiPauLayer() {
    unscheduleAll();
    if (overlayLayer) {
        removeChild(overlayLayer.get());
    }
    qb::LayoutLoader::releaseSharedState();
}

qb::RefPtr<SucFaiPauLayer> SucFaiPauLayer::scene(const qb::RefPtr<qb::RenderTexture>& snapshot,
                                                 bool flipped, int outcome) {
    auto overlay = create();
    if (!overlay) {
        return nullptr;
    }
    if (auto picture = Snapshot::coverSprite(snapshot, flipped)) {
        overlay->addChild(picture, 0);
    }
    // The outcome has to be set before initvar runs, because initvar chooses the panel, the sound
    // and the saved progress by it.
    overlay->outcome = outcome;
    return overlay->initvar() ? overlay : nullptr;
}

bool SucFaiPauLayer::initvar() {
    overlayRoot = qb::LayoutLoader::load(kLayout);
    if (!overlayRoot) {
        return false;
    }
    overlayLayer->addChild(overlayRoot);
    panelSuc_ = overlayRoot->find("Panel_suc");
    panelFai_ = overlayRoot->find("Panel_fai");
    panelPause_ = overlayRoot->find("Panel_pause");
    bar_ = overlayRoot->findAs<qb::LoadingBar>("ProgressBar_Txt");

    auto handler = [this](qb::Widget* sender, qb::TouchEventType type) {
        btnTouchEvent(sender, type);
    };
    // One handler serves the buttons of all three panels; the show methods then tag the buttons of
    // the panel they make visible, and the tag tells them apart.
    for (qb::Widget* panel : {panelSuc_, panelFai_, panelPause_}) {
        if (!panel) {
            continue;
        }
        for (const char* name : {"Button_menu", "Button_next", "Button_retry", "Button_continue"}) {
            if (qb::Widget* button = panel->find(name)) {
                button->setTouchHandler(handler);
            }
        }
    }

    if (outcome == kSuccess) {
        showSuccess();
    } else if (outcome == kFailure) {
        showFailure();
    } else {
        // A value other than kSuccess and kFailure is shown as a pause.
        showPause();
    }
    scheduleOnce("toAndroidMessage", kMessageDelay, [this](float dt) { toAndroidMessage(dt); });
    restartAdTimer();
    return true;
}

void SucFaiPauLayer::showSuccess() {
    qb::Size win = qb::Stage::get().winSize();
    playOutcomeSound("sounds/win.mp3");
    showOnly(panelSuc_, {panelFai_, panelPause_});
    if (panelSuc_) {
        // The picture lines up with the suns: if they are 400 wide, both stand at x = 280. Without
        // the suns ws stays 0 and the picture stands at x = 0.
        float ws = 0;
        if (qb::Widget* suns = panelSuc_->find("Image_suns")) {
            ws = suns->contentSize().width;
            suns->setPosition(0.7f * ws, win.height / 2);
            // Half a turn takes 2.8 seconds, so the suns go round once in 5.6 seconds, until the
            // node goes away.
            suns->runAction(qb::RepeatForever::create(qb::RotateBy::create(2.8f, 180)));
        }
        if (qb::Widget* picture = panelSuc_->find("Image_3")) {
            // The picture starts at 1.4 window heights and drops to the middle in half a second.
            // The bar begins to fill when the sequence then calls callbackTo with 1, so without
            // this picture it stays at its starting value.
            picture->setPosition(0.7f * ws, 1.4f * win.height);
            picture->runAction(qb::Sequence::create(
                qb::EaseBackOut::create(qb::MoveTo::create(0.5f, {0.7f * ws, win.height / 2})),
                qb::CallFunc::create([this](qb::Node* node, int data) { callbackTo(node, data); },
                                     1)));
        }
        tagButton(panelSuc_, "Button_menu", kMenuTag);
        tagButton(panelSuc_, "Button_next", kNextTag);
    }
    if (bar_) {
        bar_->setPercent(kBarStarts);
    }
    // Winning level 5 stores "1" under "Level6". It is written as soon as the panel shows, so the
    // progress is kept whichever way the player leaves; the current level itself moves on only
    // with the next button.
    int won = Global::getGlobalInstance()->getCurrentLevel();
    StorixFileUtils::saveStringDataToSD(StorixFileUtils::levelKey(won + 1), "1");
}

void SucFaiPauLayer::showFailure() {
    qb::Size win = qb::Stage::get().winSize();
    playOutcomeSound("sounds/failure.mp3");
    showOnly(panelFai_, {panelSuc_, panelPause_});
    if (panelFai_) {
        if (qb::Widget* picture = panelFai_->find("Image_8")) {
            // With a window 800 wide and a picture 300 wide, x is 800 - 276 = 524.
            picture->setPositionX(win.width - 0.92f * picture->contentSize().width);
        }
        tagButton(panelFai_, "Button_menu", kMenuTag);
        tagButton(panelFai_, "Button_retry", kRetryTag);
    }
}

// Unlike the two results, a pause leaves music and effects alone, since the level may go on
// afterwards.
void SucFaiPauLayer::showPause() {
    showOnly(panelPause_, {panelSuc_, panelFai_});
    if (panelPause_) {
        if (qb::Widget* picture = panelPause_->find("Image_img")) {
            picture->setPositionX(picture->contentSize().width);
        }
        tagButton(panelPause_, "Button_retry", kRetryTag);
        tagButton(panelPause_, "Button_menu", kMenuTag);
        tagButton(panelPause_, "Button_continue", kContinueTag);
    }
}

void SucFaiPauLayer::callbackTo(qb::Node*, int data) {
    if (data != 1) {
        return;
    }
    if (bar_) {
        bar_->setPercent(kBarStarts);
    }
    schedule("barIncrease", kBarStep, [this](float dt) { barIncrease(dt); });
}

void SucFaiPauLayer::barIncrease(float) {
    // Without a bar there is nothing to fill, so the timer takes itself off at its first tick.
    if (!bar_) {
        unschedule("barIncrease");
        return;
    }
    // Starting from 1, the bar is full after 99 ticks; the last one sets exactly 100 and ends the
    // timer.
    float next = bar_->percent() + 1;
    if (next >= 100) {
        bar_->setPercent(100);
        unschedule("barIncrease");
    } else {
        bar_->setPercent(next);
    }
}

void SucFaiPauLayer::toAndroidMessage(float) {
    if (outcome == kPause) {
        PlatformMessages::pause();
    } else {
        PlatformMessages::sucPauseFai();
    }
}

void SucFaiPauLayer::loadHelloWorldAd(float) {
    PlatformMessages::showLongTimeUnControlAd();
    // The timer is a repeating one, so it is removed by hand to send the message once; a later
    // free touch starts the wait again.
    unschedule("loadHelloWorldAd");
}

void SucFaiPauLayer::restartAdTimer() {
    // The old countdown goes first, so the full kAdDelay runs again from this call.
    unschedule("loadHelloWorldAd");
    schedule("loadHelloWorldAd", kAdDelay, [this](float dt) { loadHelloWorldAd(dt); });
}

bool SucFaiPauLayer::touchDown(const qb::Touch&) {
    restartAdTimer();
    // The level number decides and not the outcome, so this holds for a result and a pause alike.
    // leaving_ is raised only once the menu exists; if it cannot be built, the overlay stays
    // usable.
    if (Global::getGlobalInstance()->getCurrentLevel() == kTouchToMenuLevel && !leaving_) {
        if (auto menu = MainMenu::create()) {
            leaving_ = true;
            qb::Stage::get().replaceAll(menu, qb::Transition::slideInLeft(kSlide));
        }
    }
    return false;
}

void SucFaiPauLayer::btnTouchEvent(qb::Widget* sender, qb::TouchEventType type) {
    if (type != qb::TouchEventType::Ended || !sender) {
        return;
    }
    UiSounds::buttonClick();
    // Tested after the click, so a late press is still heard but asks for no second scene change.
    if (leaving_) {
        return;
    }
    Global* global = Global::getGlobalInstance();
    switch (sender->tag()) {
        case kMenuTag:
            toLevelMap();
            break;
        case kNextTag:
            // The number is raised before the level is built and put back if that fails: from 5 it
            // goes to 6, and back to 5 when level 6 yields nothing, matching the level under the
            // overlay again.
            global->currentLevelPlusOne();
            if (global->getCurrentLevel() > kLevelCount) {
                // No level follows the last one: back to the map, still on the last level.
                global->setCurrentLevel(kLevelCount);
                toLevelMap();
            } else if (!toLevel(global->getCurrentLevel())) {
                global->setCurrentLevel(global->getCurrentLevel() - 1);
            }
            break;
        case kRetryTag:
            // A failure needs no undoing here, because the current level number has not changed.
            toLevel(global->getCurrentLevel());
            break;
        case kContinueTag:
            backIntoLevel(true);
            break;
        default:
            break;
    }
}

void SucFaiPauLayer::keyReleased(qb::KeyCode key) {
    if (key != qb::KeyCode::Back || Global::getGlobalInstance()->exitDialogOpen || leaving_) {
        return;
    }
    // Back on a pause returns to the level without the ingame message that the continue button
    // sends; on a result it asks about leaving.
    if (outcome == kPause) {
        backIntoLevel(false);
        return;
    }
    ExitLayer::openOver(this);
}

void SucFaiPauLayer::backIntoLevel(bool sendMessage) {
    // Raised before the pop, so input that still reaches the overlay does nothing. The level's
    // onEnter may then push a result it had kept back.
    leaving_ = true;
    qb::Stage::get().pop();
    if (sendMessage) {
        PlatformMessages::ingame();
    }
}

// With a null scene leaving_ stays false and the buttons go on working; toLevelMap and toLevel
// rely on this when building fails.
void SucFaiPauLayer::leaveFor(const qb::RefPtr<qb::Scene>& next) {
    if (!next) {
        return;
    }
    leaving_ = true;
    qb::Stage::get().replaceAll(next, qb::Transition::fade(kFade));
}

void SucFaiPauLayer::toLevelMap() {
    Caches::clear();
    auto map = LevelWorld::create();
    if (!map) {
        qb::log::error("result overlay: the level map could not be built; staying here");
    }
    leaveFor(map);
}

bool SucFaiPauLayer::toLevel(int n) {
    // Cleared before the new level is built, so that what it loads is not thrown away again.
    Caches::clear();
    // createLevel has logged why when it yields nothing; the overlay then stays.
    auto level = createLevel(n);
    leaveFor(level);
    // False tells the next button to put the level number back.
    return level != nullptr;
}

}  // namespace game
