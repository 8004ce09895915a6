#pragma once

#include <string_view>

#include "engine/core/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Widget.h"
#include "game/frame/Outcome.h"

namespace game {

// The result and pause overlay pushed over a level: the level's frozen picture, greyed, under
// the success, failure or pause panel. Winning opens the next slot as soon as it is built.
// Leaving for a new screen ("menu", "next", "retry") releases the covered level too.
class SucFaiPauLayer : public qb::Scene {
public:
    static constexpr float kMessageDelay = 1.0f;
    static constexpr float kAdDelay = 10.0f;
    static constexpr float kBarStep = 0.04f;

    // Null when the overlay's layout cannot be loaded.
    static qb::RefPtr<SucFaiPauLayer> create();
    // The overlay to push: the snapshot (flipped when asked, greyed) and the panel of `outcome`.
    static qb::RefPtr<SucFaiPauLayer> scene(const qb::RefPtr<qb::RenderTexture>& snapshot,
                                            bool flipped, int outcome);

    // Fills in the panel of `outcome`; false when the layout cannot be loaded.
    bool initvar();
    void btnTouchEvent(qb::Widget* sender, qb::TouchEventType type);
    void callbackTo(qb::Node* node, int data);
    void barIncrease(float dt);
    void toAndroidMessage(float dt);
    void loadHelloWorldAd(float dt);

    int outcome = kPause;
    qb::RefPtr<qb::Layer> overlayLayer;
    qb::RefPtr<qb::Widget> overlayRoot;

    qb::LoadingBar* bar() const { return bar_; }

    std::string_view className() const override { return "SucFaiPauLayer"; }

protected:
    SucFaiPauLayer() = default;
    ~SucFaiPauLayer() override;

private:
    bool init();
    void showSuccess();
    void showFailure();
    void showPause();
    bool touchDown(const qb::Touch& t);
    void keyReleased(qb::KeyCode key);
    void restartAdTimer();
    // Clears the caches and replaces the whole stack (this overlay and the level under it).
    void leaveFor(const qb::RefPtr<qb::Scene>& next);
    void toLevelMap();
    // False when level n cannot be made (the overlay stays).
    bool toLevel(int n);
    void backIntoLevel(bool sendMessage);

    qb::LoadingBar* bar_ = nullptr;
    qb::Widget* panelSuc_ = nullptr;
    qb::Widget* panelFai_ = nullptr;
    qb::Widget* panelPause_ = nullptr;
    // Set once a way out has been taken: a second button or key in the same tick is ignored.
    bool leaving_ = false;
};

}  // namespace game
