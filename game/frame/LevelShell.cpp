/*
 * Builds the common frame of a level from its parameter row, then moves the level between play,
 * the hint box, the pause cover and its result. build() loads the layouts first, because the
 * button and hint box steps search hudRoot, and runs the level's own hook once the frame stands.
 * Button taps, key releases, timers and action call-backs all enter here; those the frame does not
 * take go on to the level's hooks. Pause and results share pushOverlay, and coverFrame_ notes the
 * frame of the last cover so that two covers are not stacked in one tick.
 */
#include "game/frame/LevelShell.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "game/common/Background.h"
#include "game/common/Global.h"
#include "game/common/PlatformMessages.h"
#include "game/common/Snapshot.h"
#include "game/common/UiSounds.h"
#include "game/frame/SucFaiPauLayer.h"
#include "game/screens/ExitLayer.h"

namespace game {

namespace {
constexpr int kPauseTag = 2;
constexpr int kHintTag = 3;
constexpr float kSlideSeconds = 0.6f;

// An unknown number gets a static default row instead of null, so the constructor has something to
// copy. That row's number is 0, which build() refuses.
const LevelParams& rowOf(int number) {
    static const LevelParams none{};
    const LevelParams* row = levelParams(number);
    return row ? *row : none;
}

std::string backgroundPath(int n) {
    std::string folder = "level/" + std::to_string(n) + "/";
    return folder + "bg" + std::to_string(n) + ".jpg";
}
}  // namespace

LevelShell::LevelShell(int number) : LevelShell(rowOf(number)) {}

// The row is copied into params_, so a caller's own row need not outlive the level. uiLayer exists
// from here on, before any layout is loaded into it.
LevelShell::LevelShell(const LevelParams& params)
    : params_(params), className_("Level" + std::to_string(params.number)) {
    uiLayer = qb::Layer::create();
    addChild(uiLayer, params_.uiLayerZ);
}

LevelShell::~LevelShell() {
    // The timers' lambdas hold a bare `this`, so they are dropped before the members go.
    unscheduleAll();
    qb::LayoutLoader::releaseSharedState();
}

// The order matters: placeTopRow and prepareHintBox use hudRoot from loadLayouts, and buildLevel
// may read the background's scale. A false return makes the factory in make() give null.
bool LevelShell::build() {
    if (params_.number < 1) {
        qb::log::error("level shell: no row for this level");
        return false;
    }
    startMusic();
    addListeners();
    if (!loadLayouts()) {
        return false;
    }
    addBackground();
    placeTopRow();
    prepareHintBox();
    // A level that fails has logged why; the caller says which level it was.
    if (!buildLevel()) {
        return false;
    }
    // Started last, so a level that failed to build never schedules its message.
    scheduleOnce("toAndroidMessage", kMessageDelay, [this](float dt) { toAndroidMessage(dt); });
    return true;
}

void LevelShell::startMusic() {
    if (params_.music && Global::getGlobalInstance()->soundOn) {
        qb::Stage::get().audio().playMusic(params_.music, params_.musicLoops);
    }
}

void LevelShell::addListeners() {
    auto keys = qb::KeyListener::create();
    keys->onReleased = [this](qb::KeyCode key) { keyReleased(key); };
    addListener(keys);

    if (params_.multiTouch) {
        auto touches = qb::MultiTouchListener::create();
        touches->onBegan = [this](const std::vector<qb::Touch>& t) { touchesDown(t); };
        touches->onMoved = [this](const std::vector<qb::Touch>& t) { touchesMove(t); };
        touches->onEnded = [this](const std::vector<qb::Touch>& t) { touchesUp(t); };
        touches->onCancelled = [this](const std::vector<qb::Touch>& t) { touchesCancel(t); };
        addListener(touches);
    } else {
        auto touch = qb::TouchListener::create();
        touch->onBegan = [this](const qb::Touch& t) { return touchDown(t); };
        touch->onMoved = [this](const qb::Touch& t) { touchMove(t); };
        touch->onEnded = [this](const qb::Touch& t) { touchUp(t); };
        touch->onCancelled = [this](const qb::Touch& t) { touchCancel(t); };
        addListener(touch);
    }
}

// A layout named in the row must load or the build fails. Without one, levelRoot stays null and
// only the HUD goes into uiLayer.
bool LevelShell::loadLayouts() {
    hudRoot = qb::LayoutLoader::load(kHudLayout);
    if (!hudRoot) {
        return false;
    }
    if (params_.layout) {
        levelRoot = qb::LayoutLoader::load(params_.layout);
        if (!levelRoot) {
            return false;
        }
        uiLayer->addChild(levelRoot, params_.levelRootZ);
    }
    uiLayer->addChild(hudRoot, params_.hudRootZ);
    return true;
}

void LevelShell::addBackground() {
    auto fit = params_.backgroundFit == LevelParams::BackgroundFit::Uniform
                   ? Background::Fit::Uniform
                   : Background::Fit::StretchWidth;
    background = Background::create(backgroundPath(params_.number), fit);
    addChild(background, 0);
}

float LevelShell::backgroundScale() const {
    return background ? background->scaleX() : 1.0f;
}

// The scene keeps the picture as its child; the returned pointer holds no reference of its own.
qb::Sprite* LevelShell::addForeground(std::string_view path, int z) {
    qb::Size win = qb::Stage::get().winSize();
    auto picture = qb::Sprite::create(path);
    picture->setPosition(win.width * 0.5f, win.height * 0.5f);
    picture->setScale(backgroundScale());
    addChild(picture, z);
    return picture.get();
}

// Offsets come from the widgets' own sizes. In a 960 x 640 window, with a pause button 100 wide
// and a corner picture 120 x 100, pause goes to (900, 560); a hint button 80 wide goes to x = 200
// at the same height. A missing widget is passed over, and without the corner picture its size
// counts as zero.
void LevelShell::placeTopRow() {
    qb::Size win = qb::Stage::get().winSize();
    qb::Widget* row = hudRoot->find("Panel_btn");
    if (!row) {
        return;
    }
    qb::Size corner;
    if (qb::Widget* picture = row->find("Image_corner")) {
        corner = picture->contentSize();
    }
    if (qb::Widget* pause = row->find("Button_pause")) {
        wireButton(*pause, kPauseTag);
        pause->setPosition(win.width - 0.6f * pause->contentSize().width,
                           win.height - 0.8f * corner.height);
    }
    if (qb::Widget* prompt = row->find("Button_prompt")) {
        wireButton(*prompt, kHintTag);
        prompt->setPosition(corner.width + prompt->contentSize().width,
                            win.height - 0.8f * corner.height);
    }
}

void LevelShell::prepareHintBox() {
    panelBox_ = hudRoot->find("Panel_box");
    if (!panelBox_) {
        return;
    }
    if (qb::Widget* close = panelBox_->find("Button_close")) {
        wireButton(*close, params_.closeButtonTag);
    }
    // Parked one window height up, the place closeHintBox slides it back to; opening brings it
    // down to y = 0.
    panelBox_->setPositionY(qb::Stage::get().winSize().height);
}

void LevelShell::wireButton(qb::Widget& button, int tag) {
    button.setTouchHandler(
        [this](qb::Widget* sender, qb::TouchEventType type) { btnTouchEvent(sender, type); });
    button.setTag(tag);
}

// The frame's tags are tested first, so a level button that reuses 2, 3 or the row's close tag
// never reaches levelButton.
void LevelShell::btnTouchEvent(qb::Widget* sender, qb::TouchEventType type) {
    if (type != qb::TouchEventType::Ended || !sender) {
        return;
    }
    UiSounds::buttonClick();
    int tag = sender->tag();
    if (tag == kPauseTag) {
        pauseButton();
    } else if (tag == kHintTag) {
        openHintBox();
    } else if (tag == params_.closeButtonTag) {
        closeHintBox();
    } else {
        levelButton(sender, tag);
    }
}

// Calls pushOverlay directly rather than handOff, so pausing does not use up the level's single
// outcome.
void LevelShell::pauseButton() {
    if (panelOpen && !params_.pauseIgnoresPanel) {
        return;
    }
    // No second cover can follow in this tick: the dispatcher drops the rest of a tick's input
    // once a scene change has been asked for.
    pushOverlay(kPause);
}

void LevelShell::openHintBox() {
    if (panelOpen || !panelBox_) {
        return;
    }
    // Set before the slide starts and cleared only once the box has slid away, so a second tap on
    // the hint button is ignored throughout.
    panelOpen = true;
    onHintOpened();
    pause();
    if (auto* text = panelBox_->findAs<qb::Text>("txtTishi")) {
        text->setText(Global::getGlobalInstance()->hintText(params_.number));
    }
    panelBox_->setVisible(true);
    panelBox_->stopAllActions();
    panelBox_->runAction(qb::EaseBounceOut::create(qb::MoveTo::create(kSlideSeconds, {0, 0})));
}

void LevelShell::closeHintBox() {
    if (!panelBox_ || !panelOpen) {
        return;
    }
    float top = qb::Stage::get().winSize().height;
    // panelOpen is still true while the box slides out, so a second close tap gets here too.
    // Stopping the running slide also drops its call-back, and only the new one resumes the level.
    panelBox_->stopAllActions();
    panelBox_->runAction(
        qb::Sequence::create(qb::EaseBounceIn::create(qb::MoveTo::create(kSlideSeconds, {0, top})),
                             callBack(kPanelClosed)));
}

qb::RefPtr<qb::CallFunc> LevelShell::callBack(int code) {
    return qb::CallFunc::create([this](qb::Node* node, int data) { callbackTo(node, data); }, code);
}

void LevelShell::callbackTo(qb::Node* node, int data) {
    if (data != kPanelClosed) {
        levelCallback(node, data);
        return;
    }
    if (params_.hidePanelAfterClose && panelBox_) {
        panelBox_->setVisible(false);
    }
    // The hook runs while panelOpen is still true and the scene still paused; play goes on only
    // after both are undone.
    onHintClosed();
    panelOpen = false;
    resume();
}

// Comparing the flag before and after shows whether this key opened the exit dialog. If so, the
// frame is noted, and an outcome due in the same tick waits for the dialog to close.
void LevelShell::keyReleased(qb::KeyCode key) {
    bool wasOpen = Global::getGlobalInstance()->exitDialogOpen;
    ExitLayer::screenKeyReleased(this, key);
    if (!wasOpen && Global::getGlobalInstance()->exitDialogOpen) {
        coverFrame_ = qb::Stage::get().frame();
    }
}

void LevelShell::toAndroidMessage(float) {
    PlatformMessages::level();
    onLevelMessage();
}

qb::RefPtr<qb::RenderTexture> LevelShell::snapshot() {
    return Snapshot::take(*this);
}

void LevelShell::toSuccess(float) {
    handOff(kSuccess);
}

void LevelShell::toFail(float) {
    handOff(kFailure);
}

qb::RefPtr<qb::CallFunc> LevelShell::handOffAction(int outcome) {
    return qb::CallFunc::create(
        [this](qb::Node* node, int data) { callbackToSucOrFail(node, data); }, outcome);
}

// Success and failure are separate timers and both may be pending; handedOff_ lets whichever fires
// first win.
void LevelShell::succeedIn(float delay) {
    if (!isScheduled("toSuccess")) {
        scheduleOnce("toSuccess", delay, [this](float dt) { toSuccess(dt); });
    }
}

void LevelShell::failIn(float delay) {
    if (!isScheduled("toFail")) {
        scheduleOnce("toFail", delay, [this](float dt) { toFail(dt); });
    }
}

bool LevelShell::cancelSuccess() {
    // Read before unscheduling, since afterwards the answer would always be false.
    bool pending = successPending();
    unschedule("toSuccess");
    return pending;
}

bool LevelShell::successPending() const {
    return isScheduled("toSuccess");
}

void LevelShell::callbackToSucOrFail(qb::Node*, int data) {
    // Stops the timers for any code, even one that hands nothing off, and that includes a "level"
    // message not yet sent.
    unscheduleAll();
    if (data == kSuccess || data == kFailure) {
        handOff(data);
    }
}

void LevelShell::handOff(int outcome) {
    if (handedOff_ || (outcome != kSuccess && outcome != kFailure)) {
        return;
    }
    // Set before the hook, so a handOff called from within beforeHandOff returns at once. It also
    // stays set while an outcome is deferred, so a later outcome cannot replace the waiting one.
    handedOff_ = true;
    beforeHandOff(outcome);
    // A cover asked for in this same tick (pause, the exit dialog) goes on first; the result
    // follows when the level is back on the stage, so neither cover is lost under the other.
    if (coverPending()) {
        deferredOutcome_ = outcome;
        return;
    }
    pushOverlay(outcome);
}

void LevelShell::onEnter() {
    qb::Scene::onEnter();
    if (deferredOutcome_ != 0) {
        int outcome = deferredOutcome_;
        // Cleared before the push, so that the next return to the stage does not show the same
        // result again.
        deferredOutcome_ = 0;
        pushOverlay(outcome);
    }
}

void LevelShell::pushOverlay(int outcome) {
    auto overlay = SucFaiPauLayer::scene(snapshot(), true, outcome);
    if (!overlay) {
        qb::log::error(className_ + ": the result overlay could not be built");
        return;
    }
    // Noted only when an overlay was really built; a failed one must not hold back an outcome in
    // this tick.
    coverFrame_ = qb::Stage::get().frame();
    qb::Stage::get().push(overlay);
}

// If pause was pushed in frame 500, an outcome in frame 500 is deferred, while one in frame 501 is
// not. The initial value, the largest the type holds, means no cover so far.
bool LevelShell::coverPending() const {
    return coverFrame_ == qb::Stage::get().frame();
}

}  // namespace game
