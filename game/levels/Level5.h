#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"
#include "game/kit/FingerWatch.h"
#include "game/kit/RestDrag.h"

namespace game {

// The flower, the watering can and the sun. The potted flower withers on its own, one stage
// every 1.2 s from 5.5 s on, and the level is lost when it would wither a fifth time. Holding
// the can over the pot turns the withering back to the first stage and holds it there; the
// shears on the flower or the pot lose at once. The trick is to pour the water on the sun:
// 3.2 s of it, without letting go, put the sun out and win.
class Level5 : public LevelShell {
public:
    static qb::RefPtr<Level5> create() { return make<Level5>(); }

    static constexpr float kFirstWither = 5.5f;
    static constexpr float kWitherEvery = 1.2f;
    static constexpr int kLastStage = 4;  // the fifth stage is never shown: it loses
    static constexpr float kSunSeconds = 3.2f;
    static constexpr float kGlideSeconds = 0.6f;
    // What a touch drags.
    static constexpr int kNothing = 0;
    static constexpr int kTool = 1;
    static constexpr int kCan = 2;

    int stage() const { return witherFrame; }
    bool isWitherStopped() const { return witherStopped; }
    bool isWatering() const { return watering; }
    int dragged() const { return dragTarget; }
    qb::Vec2 toolHome() const { return toolDrag.rest(); }
    qb::Vec2 canHome() const { return canDrag.rest(); }

    // The targets a drag is tested against, edges included, in window coordinates.
    qb::Vec2 potTopPoint() const;
    qb::Rect potArea() const;
    qb::Vec2 flowerPoint() const;
    qb::Rect flowerArea() const;
    qb::Rect sunArea() const;

private:
    friend class LevelShell;
    Level5() : LevelShell(5) {}

    bool buildLevel() override;
    bool touchDown(const qb::Touch& touch) override;
    void touchMove(const qb::Touch& touch) override;
    void touchUp(const qb::Touch& touch) override;
    void onHintClosed() override;
    void beforeHandOff(int outcome) override;

    void flowerDieTime(float dt);
    void startWithering();
    void stopWithering();
    // After a revival: the withering starts again from where it stopped, unless the flower died.
    void restartWithering();
    // The can's box before this move decides what the water falls on.
    void pourOver(const qb::Rect& canBox);
    // The finger is lifted: the tool glides home, the water stops and the sun is spared.
    void letGo();

    qb::ImageView* flower = nullptr;
    qb::ImageView* withering = nullptr;
    qb::ImageView* pot = nullptr;
    qb::ImageView* can = nullptr;
    qb::ImageView* water = nullptr;
    qb::ImageView* tool = nullptr;
    qb::ImageView* sun = nullptr;
    kit::RestDrag toolDrag;
    kit::RestDrag canDrag;

    int dragTarget = kNothing;
    // The finger whose touch the level holds; -1 when none. A second finger is left alone, so
    // that it can neither snatch the drag nor end it.
    int dragFinger = -1;
    // Every finger down, heard even while the hint box pauses the level.
    kit::FingerWatch fingers;
    int witherFrame = 0;
    bool witherStopped = false;
    bool watering = false;
};

}  // namespace game
