#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/core/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"
#include "game/frame/LevelParams.h"
#include "game/frame/Outcome.h"

namespace game {

// The frame every puzzle level shares: music, the background, the HUD with its pause and hint
// buttons, the hint box, the back key, the "level" message and the hand-off of the outcome to
// the result overlay. What differs between levels comes from the level's row in LevelParams; a
// level adds only its own content through the hooks below (docs/level-shell.md).
//
//   class Level7 : public LevelShell {
//   public:
//       static qb::RefPtr<Level7> create() { return make<Level7>(); }
//   private:
//       friend class LevelShell;
//       Level7() : LevelShell(7) {}
//       bool buildLevel() override;
//   };
class LevelShell : public qb::Scene {
public:
    // callbackTo's data when the hint box has slid away.
    static constexpr int kPanelClosed = 15;
    static constexpr float kMessageDelay = 1.2f;
    // The top row and the hint box, the same layout in every level.
    static constexpr const char* kHudLayout = "export/menu_1.ExportJson";

    // "Level<N>".
    std::string_view className() const override { return className_; }
    int levelNumber() const { return params_.number; }
    const LevelParams& params() const { return params_; }

    // The handler of every HUD button (and of the level's own): acts when a touch ends.
    void btnTouchEvent(qb::Widget* sender, qb::TouchEventType type);
    // Action call-back. The shell takes data 15 (the hint box has slid away) itself; every other
    // code goes to the level's levelCallback. callBack(code) makes the action that calls it.
    void callbackTo(qb::Node* node, int data);
    qb::RefPtr<qb::CallFunc> callBack(int code);

    // --- the outcome hand-off; at most one per level scene, later ones are ignored ---
    // One-shot timer targets: hand off success / failure, leaving the level's timers as they are.
    void toSuccess(float dt);
    void toFail(float dt);
    // Action call-back: stops every timer of the level first, then hands off data 1 or 2.
    void callbackToSucOrFail(qb::Node* node, int data);
    // The action that ends a sequence with callbackToSucOrFail(outcome).
    qb::RefPtr<qb::CallFunc> handOffAction(int outcome);
    // Snapshots the level and pushes the result overlay with `outcome` (1 or 2).
    void handOff(int outcome);
    bool hasHandedOff() const { return handedOff_; }
    // The timers "toSuccess" / "toFail" once, `delay` seconds from now. A countdown already
    // running is left as it is (a second call does not restart it).
    void succeedIn(float delay);
    void failIn(float delay);
    // Calls off a pending "toSuccess"; true when one was pending.
    bool cancelSuccess();
    bool successPending() const;

    // The level drawn once into a window-sized target, untinted.
    qb::RefPtr<qb::RenderTexture> snapshot();

    // --- the frame's parts, as the levels name them ---
    qb::RefPtr<qb::Layer> uiLayer;      // holds levelRoot and hudRoot
    qb::RefPtr<qb::Widget> hudRoot;     // "export/menu_1.ExportJson"
    qb::RefPtr<qb::Widget> levelRoot;   // the level's own layout; null for a level without one
    qb::RefPtr<qb::Sprite> background;  // level/N/bgN.jpg
    bool panelOpen = false;             // the hint box is open or sliding

    // The factor the background was widened by (1 when it was wide enough); levels that scale
    // their own pictures with it read it here.
    float backgroundScale() const;

protected:
    // Builds a level with row `number` of the table; the factory runs build().
    explicit LevelShell(int number);
    // A row of one's own (test levels).
    explicit LevelShell(const LevelParams& params);
    ~LevelShell() override;

    // The one-line factory of every level: construct, build, null when the build fails.
    template <class L, class... Args>
    static qb::RefPtr<L> make(Args&&... args) {
        qb::RefPtr<L> level(new L(std::forward<Args>(args)...));
        return level->build() ? level : nullptr;
    }

    // --- hooks a level overrides ---
    // The level's own widgets, sprites, listeners and timers; runs once the HUD, the level's
    // layout and the background stand, just before the "level" message timer starts.
    virtual bool buildLevel() { return true; }
    // The single-touch listener's callbacks; touchDown answers whether the level claims the
    // touch (only a claimed touch moves and ends here).
    virtual bool touchDown(const qb::Touch&) { return false; }
    virtual void touchMove(const qb::Touch&) {}
    virtual void touchUp(const qb::Touch&) {}
    virtual void touchCancel(const qb::Touch& t) { touchUp(t); }
    // Used instead of the four above when the row asks for multi-touch.
    virtual void touchesDown(const std::vector<qb::Touch>&) {}
    virtual void touchesMove(const std::vector<qb::Touch>&) {}
    virtual void touchesUp(const std::vector<qb::Touch>&) {}
    virtual void touchesCancel(const std::vector<qb::Touch>& t) { touchesUp(t); }
    // A button whose tag the shell does not take.
    virtual void levelButton(qb::Widget* /*sender*/, int /*tag*/) {}
    // An action call-back with a code of the level's own (every code but 15).
    virtual void levelCallback(qb::Node* /*node*/, int /*code*/) {}
    // Just before the level hands off its outcome (once): a level that hides a widget first.
    virtual void beforeHandOff(int /*outcome*/) {}
    // The hint box opens (before the scene pauses) / has slid away (before it resumes).
    virtual void onHintOpened() {}
    virtual void onHintClosed() {}
    // Right after the "level" message went out.
    virtual void onLevelMessage() {}

    // Back on the stage after a cover was popped.
    void onEnter() override;

    // Makes `button` one of the level's buttons: btnTouchEvent handles it, `tag` tells it apart.
    void wireButton(qb::Widget& button, int tag);
    // A picture of the level's own scenery in front of the background: centred on the window
    // and widened with the background, so the two stay in register.
    qb::Sprite* addForeground(std::string_view path, int z);

private:
    bool build();
    void startMusic();
    void addListeners();
    bool loadLayouts();
    void addBackground();
    void placeTopRow();
    void prepareHintBox();
    void pauseButton();
    void openHintBox();
    void closeHintBox();
    void keyReleased(qb::KeyCode key);
    void toAndroidMessage(float dt);
    // Pushes the overlay over a fresh snapshot of the level.
    void pushOverlay(int outcome);
    // Whether a cover has been asked for in this tick and is not yet on the stage.
    bool coverPending() const;

    LevelParams params_;
    std::string className_;
    qb::Widget* panelBox_ = nullptr;
    bool handedOff_ = false;
    int deferredOutcome_ = 0;
    unsigned long long coverFrame_ = ~0ull;
};

}  // namespace game
