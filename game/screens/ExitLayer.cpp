/*
 * Builds the quit dialog over a picture of the covered screen and carries out its three answers.
 * openOver marks the dialog as open in Global, takes the snapshot and pushes the scene;
 * menuNoCallback undoes this by clearing the mark and popping. Because the mark is shared, it must
 * be cleared before another dialog can open.
 */
#include "game/screens/ExitLayer.h"

#include <string>

#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "game/common/Global.h"
#include "game/common/PlatformMessages.h"
#include "game/common/Snapshot.h"
#include "game/common/UiSounds.h"
#include "game/screens/ScreenHolder.h"

namespace game {

namespace {

// One of the dialog's three items, in a menu of its own on the background.
qb::MenuItem* addItem(qb::Node& background, const char* normal, const char* pressed,
                      const char* name, qb::MenuCallback callback) {
    auto item = qb::MenuItem::create(qb::Sprite::create(normal), qb::Sprite::create(pressed),
                                     std::move(callback));
    item->setName(name);
    auto menu = qb::Menu::create({item});
    // With the menu at the origin, the positions given to its item are measured in the
    // background's own coordinates.
    menu->setPosition(0, 0);
    background.addChild(menu, 1);
    return item.get();
}

}  // namespace

qb::RefPtr<ExitLayer> ExitLayer::create() {
    qb::RefPtr<ExitLayer> layer(new ExitLayer());
    return layer->init() ? layer : nullptr;
}

bool ExitLayer::init() {
    qb::Size win = qb::Stage::get().winSize();
    auto background = qb::Sprite::create("exit/exitbg.png");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background, 0);
    qb::Size bg = background->contentSize();

    // "more" first: the other two are placed by its width.
    qb::MenuItem* more = addItem(*background, "exit/more.png", "exit/more1.png", "exit_more",
                                 [this](qb::MenuItem* s) { menuMoreCallback(s); });
    float wm = more->contentSize().width;
    more->setPosition(bg.width - 0.65f * wm, bg.height / 6);
    qb::MenuItem* yes = addItem(*background, "exit/yes.png", "exit/yes1.png", "exit_yes",
                                [this](qb::MenuItem* s) { menuYesCallback(s); });
    yes->setPosition(bg.width / 2, bg.height / 6);
    qb::MenuItem* no = addItem(*background, "exit/no.png", "exit/no1.png", "exit_no",
                               [this](qb::MenuItem* s) { menuNoCallback(s); });
    // Mirrors "more" at the other edge, using the same width. On a background 600 wide with "more"
    // 100 wide, "no" sits at 65, "yes" at 300 and "more" at 535.
    no->setPosition(0.65f * wm, bg.height / 6);

    auto keys = qb::KeyListener::create();
    keys->onReleased = [this](qb::KeyCode key) {
        if (key == qb::KeyCode::Back) {
            // The callback ignores its sender, so null will do here.
            menuNoCallback(nullptr);
        }
    };
    addListener(keys);

    PlatformMessages::exit();
    return true;
}

qb::RefPtr<qb::Scene> ExitLayer::scene(const qb::RefPtr<qb::RenderTexture>& snapshot, bool flipped,
                                       int mode) {
    auto layer = ExitLayer::create();
    auto scene = ScreenHolder::create(std::string(layer->className()));
    if (auto picture = Snapshot::coverSprite(snapshot, flipped)) {
        scene->addChild(picture, 0);
    }
    // The mode is kept for menuNoCallback, which passes it to the host.
    layer->mode = mode;
    scene->addChild(layer);
    return scene;
}

bool ExitLayer::openOver(qb::Scene* covered) {
    Global* global = Global::getGlobalInstance();
    if (global->exitDialogOpen || !covered) {
        return false;
    }
    global->exitDialogOpen = true;
    // The snapshot is an argument of this call, so it is taken while the covered scene is still
    // the one on stage.
    qb::Stage::get().push(scene(Snapshot::take(*covered), true, 1));
    return true;
}

void ExitLayer::screenKeyReleased(qb::Scene* screen, qb::KeyCode key) {
    UiSounds::keyClick();
    if (key == qb::KeyCode::Back) {
        openOver(screen);
    }
}

void ExitLayer::menuYesCallback(qb::MenuItem*) {
    UiSounds::keyClick();
    qb::Stage::get().end();
}

void ExitLayer::menuNoCallback(qb::MenuItem*) {
    UiSounds::keyClick();
    // "no" and the back key in the same tick must not pop the covered screen as well.
    if (closing_) {
        return;
    }
    // Never reset: each opening builds a new layer, which starts with closing_ false.
    closing_ = true;
    Global::getGlobalInstance()->exitDialogOpen = false;
    PlatformMessages::exitNo(mode);
    qb::Stage::get().pop();
}

void ExitLayer::menuMoreCallback(qb::MenuItem*) {
    UiSounds::keyClick();
    PlatformMessages::more();
}

}  // namespace game
