#pragma once

#include <array>

#include "engine/core/Ref.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Widget.h"
#include "game/frame/LevelShell.h"

namespace game {

// The word on the door: in the dark room the player switches the lamp on, opens the keypad's
// keyboard, types O P E N and confirms; the door opens and the level is won at once. A wrong
// word only buzzes and clears the display. A man patrols in front of everything and stands
// still while a finger holds him.
//
// The typed word lives in the four display slots: a slot is in use while it is visible, and it
// remembers its letter in its tag, which hiding it leaves alone.
class Level2 : public LevelShell {
public:
    static qb::RefPtr<Level2> create() { return make<Level2>(); }

    static constexpr int kSlots = 4;
    // Button tags of the level.
    static constexpr int kLampTag = 5;
    static constexpr int kKeyboardTag = 6;
    static constexpr int kFirstLetterTag = 7;  // A; Z is 32
    static constexpr int kYesTag = 33;
    static constexpr int kDeleteTag = 34;
    // The letter codes of O, P, E, N.
    static constexpr std::array<int, kSlots> kAnswer = {21, 22, 11, 20};
    // callbackTo's data at each end of the patrol.
    static constexpr int kTurnWalker = 1;
    static constexpr int kWalkerTag = 100;
    static constexpr float kStepLeft = -150.0f;
    static constexpr float kLeftSeconds = 1.8f;
    static constexpr float kRightSeconds = 2.8f;
    static constexpr float kWalkFrameSeconds = 0.08f;

    void levelCallback(qb::Node* node, int code) override;

    bool lightOn = false;
    bool holdingWalker = false;

    qb::Sprite* walkerSprite() const { return walker_; }

private:
    friend class LevelShell;
    Level2() : LevelShell(2) {}

    bool buildLevel() override;
    bool findWidgets();
    void wireButtons();
    void initKeyBoardClick();
    bool addWalker();

    bool touchDown(const qb::Touch& touch) override;
    void touchUp(const qb::Touch& touch) override;
    void levelButton(qb::Widget* sender, int tag) override;

    void switchLamp();
    void toggleKeyboard();
    void typeLetter(const qb::Widget& key);
    void deleteLetter();
    void confirmWord();
    void turnWalker(qb::Node* walker);

    qb::ImageView* lamp_ = nullptr;
    qb::Widget* keyboard_ = nullptr;
    qb::Widget* door_ = nullptr;
    std::array<qb::ImageView*, kSlots> slots_{};
    qb::Sprite* walker_ = nullptr;
    // The finger that holds the walker: only its lifting lets him go on.
    int holdingTouch_ = -1;
};

}  // namespace game
