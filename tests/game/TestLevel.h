#pragma once

#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/frame/LevelParams.h"
#include "game/frame/LevelShell.h"

namespace game::test {

// A level on the shell that only counts what reaches it: a timer, touches, its own buttons and
// the hooks. It takes the frame's row of a real level (its number, music and departures) but
// loads no level layout of its own, so it stands without any level's art.
class TestLevel : public LevelShell {
public:
    // The marker sits in the upper half, so a picture shown upside down is seen.
    static constexpr qb::Vec2 kMarkerAt{400, 380};
    static constexpr int kOwnButtonTag = 5;

    static qb::RefPtr<TestLevel> create(int row = 3) { return make<TestLevel>(rowFor(row)); }
    static qb::RefPtr<TestLevel> create(const LevelParams& params) {
        return make<TestLevel>(params);
    }
    static LevelParams rowFor(int n) {
        LevelParams row = *levelParams(n);
        row.layout = nullptr;
        return row;
    }

    // The shell's helper, open to tests.
    using LevelShell::addForeground;

    int timerFirings = 0;
    int singleTouches = 0;
    int multiTouchEvents = 0;
    std::vector<int> buttons;
    int hintOpened = 0, hintClosed = 0, levelMessages = 0;
    bool claim = true;
    qb::Button* ownButton = nullptr;

private:
    friend class LevelShell;
    explicit TestLevel(const LevelParams& params) : LevelShell(params) {}

    bool buildLevel() override {
        // A picture that cannot be found shows as a magenta placeholder: a known colour.
        auto marker = qb::Sprite::create("level/test/none.png");
        marker->setPosition(kMarkerAt);
        addChild(marker, 1);
        // The level's own button, with the close button's usual tag.
        auto button = qb::Button::create("hud_close.png");
        if (!button) {
            return false;
        }
        button->setPosition(700, 100);
        button->setTag(kOwnButtonTag);
        button->setTouchHandler(
            [this](qb::Widget* sender, qb::TouchEventType type) { btnTouchEvent(sender, type); });
        button->setName("Button_own");
        button->setVisible(params().closeButtonTag != kOwnButtonTag);
        ownButton = button.get();
        uiLayer->addChild(button, 3);
        schedule("count", 0.1f, [this](float) { ++timerFirings; });
        return true;
    }
    bool touchDown(const qb::Touch&) override {
        ++singleTouches;
        return claim;
    }
    void touchesDown(const std::vector<qb::Touch>&) override { ++multiTouchEvents; }
    void levelButton(qb::Widget*, int tag) override { buttons.push_back(tag); }
    void onHintOpened() override { ++hintOpened; }
    void onHintClosed() override { ++hintClosed; }
    void onLevelMessage() override { ++levelMessages; }
};

}  // namespace game::test
