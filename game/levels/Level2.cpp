/*
 * Handles a word lock: buttons carry tags, and levelButton turns each tag into a lamp, keyboard or
 * letter action. The lamp gates the keyboard, which can be opened only in the light and closes
 * with it. Typed letters fill the four slots from the front and are deleted from the back;
 * confirming compares the slots' tags with the answer and either opens the door or buzzes. The
 * patrolling man is separate from all this: touches on him only pause and resume his actions.
 */
#include "game/levels/Level2.h"

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"
#include "game/common/UiSounds.h"
#include "game/kit/Boxes.h"
#include "game/kit/Frames.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {

constexpr const char* kForeground = "level/2/bg2_closeScene.png";
constexpr const char* kLampOff = "dengguan.png";
constexpr const char* kLampOn = "dengguangkai.png";
constexpr const char* kWalkerStill = "renhuxi1.png";
constexpr const char* kWalkFrames = "renwalk%d.png";
constexpr int kWalkFrameCount = 5;
const std::string kRightSound = "sounds/diandui.mp3";
const std::string kWrongSound = "sounds/diancuole.mp3";
constexpr int kLetters = 26;
constexpr int kForegroundZ = 1;
// Above the layout and the HUD: he walks in front of everything.
constexpr int kWalkerZ = 3;

}  // namespace

bool Level2::buildLevel() {
    if (!findWidgets()) {
        return false;
    }
    addForeground(kForeground, kForegroundZ);
    lamp_->setPositionX(qb::Stage::get().winSize().width * 0.5f);
    lamp_->setScale(backgroundScale());
    wireButtons();
    initKeyBoardClick();
    // The walker's frames decide whether the build succeeds; buttons and keys missing from the
    // layout are merely left unwired.
    return addWalker();
}

bool Level2::findWidgets() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    lamp_ = find.as<qb::ImageView>("Image_dengguan");
    keyboard_ = find("Panel_keyboard");
    door_ = find("Image_door");
    for (int i = 0; i < kSlots; ++i) {
        slots_[i] = find.as<qb::ImageView>("Image_" + std::to_string(i + 1));
    }
    return find.complete();
}

void Level2::wireButtons() {
    // Both switches share one tag, so either of them toggles the same lamp.
    for (const char* name : {"Button_deng1", "Button_deng2"}) {
        if (qb::Widget* lampSwitch = levelRoot->find(name)) {
            wireButton(*lampSwitch, kLampTag);
        }
    }
    if (qb::Widget* openKey = levelRoot->find("Button_openkey")) {
        wireButton(*openKey, kKeyboardTag);
    }
}

void Level2::initKeyBoardClick() {
    // The keys' names are plain words ("A", "yes"): look inside the keyboard first.
    auto key = [this](const std::string& name) {
        qb::Widget* found = keyboard_->find(name);
        return found ? found : levelRoot->find(name);
    };
    for (int i = 0; i < kLetters; ++i) {
        char letter = static_cast<char>('a' + i);
        if (qb::Widget* k = key(std::string(1, static_cast<char>('A' + i)))) {
            // The tag encodes the letter: O is the letter with index 14, so it gets 7 + 14 = 21,
            // the first number in kAnswer. Changing the first tag means changing the answer too.
            wireButton(*k, kFirstLetterTag + i);
            // The doubled small letter is the stem of the slot's picture: A stores "aa", and
            // typeLetter loads "aa.png".
            k->setUserData(std::string(2, letter));
        }
    }
    if (qb::Widget* yes = key("yes")) {
        wireButton(*yes, kYesTag);
    }
    if (qb::Widget* del = key("delete")) {
        wireButton(*del, kDeleteTag);
    }
}

bool Level2::addWalker() {
    kit::FrameList walk = kit::frameList(params().layout, kWalkFrames, kWalkFrameCount);
    // A name without a number is a list of one.
    kit::FrameList still = kit::frameList(params().layout, kWalkerStill, 1);
    if (walk.empty() || still.empty()) {
        return false;
    }
    auto walker = qb::Sprite::createWithFrame(still.front());
    walker->setName("walker");
    qb::Size win = qb::Stage::get().winSize();
    qb::Size size = walker->contentSize();
    walker->setPosition(win.width - 1.5f * size.width, 0.8f * size.height);
    addChild(walker, kWalkerZ, kWalkerTag);
    // A plain pointer is enough: as a child of the level, the sprite stays alive after the local
    // reference goes.
    walker_ = walker.get();

    walker_->runAction(
        qb::RepeatForever::create(qb::Animate::create(std::move(walk), kWalkFrameSeconds)));
    // Both legs cover 150 units, left in 1.8 seconds and right in 2.8, so each round of 4.6
    // seconds ends where it began. This runs beside the frame animation, and pauseActions halts
    // the two together.
    walker_->runAction(qb::RepeatForever::create(qb::Sequence::create(
        qb::MoveBy::create(kLeftSeconds, {kStepLeft, 0}), callBack(kTurnWalker),
        qb::MoveBy::create(kRightSeconds, {-kStepLeft, 0}), callBack(kTurnWalker))));
    return true;
}

void Level2::levelCallback(qb::Node* node, int code) {
    if (code == kTurnWalker) {
        turnWalker(node);
    }
}

void Level2::turnWalker(qb::Node* walker) {
    if (walker) {
        // Mirrors him by switching between 1 and -1. He walks left unmirrored and right mirrored;
        // any other scale would become 1.
        walker->setScaleX(walker->scaleX() == 1.0f ? -1.0f : 1.0f);
    }
}

bool Level2::touchDown(const qb::Touch& touch) {
    // The box is taken from where he is now, as he keeps moving. A second finger on him is ignored
    // while the first holds him, so the hold stays with the finger that began it.
    if (walker_ && holdingTouch_ < 0 && kit::inside(kit::boxOf(*walker_), touch.location)) {
        holdingWalker = true;
        holdingTouch_ = touch.id;
        walker_->pauseActions();
    }
    return true;
}

void Level2::touchUp(const qb::Touch& touch) {
    // Another finger lifting leaves him held.
    if (!holdingWalker || touch.id != holdingTouch_) {
        return;
    }
    holdingWalker = false;
    holdingTouch_ = -1;
    walker_->resumeActions();
}

void Level2::levelButton(qb::Widget* sender, int tag) {
    if (tag == kLampTag) {
        switchLamp();
    } else if (tag == kKeyboardTag) {
        // Letter tags run from 7 to 32, just below the tag of "yes"; a new button tag must stay
        // outside that range.
        toggleKeyboard();
    } else if (tag >= kFirstLetterTag && tag < kFirstLetterTag + kLetters) {
        typeLetter(*sender);
    } else if (tag == kYesTag) {
        confirmWord();
    } else if (tag == kDeleteTag) {
        deleteLetter();
    }
}

void Level2::switchLamp() {
    lightOn = !lightOn;
    lamp_->loadTexture(lightOn ? kLampOn : kLampOff);
    // Hiding the keyboard leaves the slots alone, so letters already typed are still there when
    // the light returns.
    if (!lightOn) {
        keyboard_->setVisible(false);
    }
}

void Level2::toggleKeyboard() {
    if (lightOn) {
        keyboard_->setVisible(!keyboard_->isVisible());
    }
}

// Takes the first hidden slot. With all four in use the loop finds none and the key press is
// dropped.
void Level2::typeLetter(const qb::Widget& key) {
    for (qb::ImageView* slot : slots_) {
        if (!slot->isVisible()) {
            slot->setVisible(true);
            slot->loadTexture(key.userData() + ".png");
            // The key's tag is what confirmWord compares; the picture is only for show.
            slot->setTag(key.tag());
            return;
        }
    }
}

// Hides the last visible slot and does nothing when none is in use. Its tag stays, so O P E N with
// the N deleted still counts as four matches until another letter overwrites it.
void Level2::deleteLetter() {
    for (auto slot = slots_.rbegin(); slot != slots_.rend(); ++slot) {
        if ((*slot)->isVisible()) {
            (*slot)->setVisible(false);
            return;
        }
    }
}

void Level2::confirmWord() {
    int matches = 0;
    for (int i = 0; i < kSlots; ++i) {
        // Cleared whatever the outcome, so the next letter goes into the first slot again.
        slots_[i]->setVisible(false);
        // What the slot remembers counts, not what it shows.
        matches += slots_[i]->tag() == kAnswer[i] ? 1 : 0;
    }
    if (matches == kSlots) {
        UiSounds::effect(kRightSound);
        door_->setVisible(false);
        handOff(kSuccess);
    } else {
        UiSounds::effect(kWrongSound);
    }
}

}  // namespace game
