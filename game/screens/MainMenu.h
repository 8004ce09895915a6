#pragma once

#include <string_view>

#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace game {

// The home screen: the logo that drops in and floats, the pulsing play button to the level map
// and the sound switch. Building it gives Global's soundOn its value from the saved "Sound".
class MainMenu : public qb::Scene {
public:
    // Null when the menu's layout cannot be loaded.
    static qb::RefPtr<MainMenu> create();

    void homeTagAction(qb::Node* node, int tag);
    void runMoveLeftRightAction(qb::Node* node, int data);
    void jellyAction(qb::Node* node);
    void btnTouchEvent(qb::Widget* sender, qb::TouchEventType type);

    bool menuSoundOn = true;

    std::string_view className() const override { return "MainMenu"; }

protected:
    MainMenu() = default;
    ~MainMenu() override;

private:
    bool init();
    bool initMainMenu();
    void showSoundPicture();

    qb::RefPtr<qb::Layer> menuLayer;
    qb::Widget* homeRoot = nullptr;
};

}  // namespace game
