#pragma once

#include <cstdint>
#include <random>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"
#include "game/kit/Frames.h"

namespace game {

// The crossbow, the stand and the target. The crossbow leans loose at the bottom; shot like
// that, its arrow tumbles off at random and comes back. Its stand lies at the right under an
// axe and a stone: with both moved off it can be dragged onto the crossbow, which then stands
// mounted and shoots straight up into the target, and the level is won. The stone blocks the
// stand's way, the log only slides; the axe dragged into the target's leg breaks it and loses.
class Level9 : public LevelShell {
public:
    static qb::RefPtr<Level9> create() { return make<Level9>(); }

    static constexpr int kShootTag = 5;
    // callbackTo's data at the end of a shot: the loose arrow is back, the mounted one has hit.
    static constexpr int kArrowBack = 1;
    static constexpr int kMountedHit = 2;

    static constexpr float kArrowInterval = 0.1f;
    static constexpr float kFlightSeconds = 0.5f;
    static constexpr float kHoldSeconds = 1.0f;
    static constexpr float kMountedRise = 200.0f;
    static constexpr float kFailDelay = 1.2f;
    static constexpr float kAxeHeld = -155.0f;  // degrees, counter-clockwise once grabbed
    static constexpr float kStoneEdge = 5.0f;
    static constexpr float kMountHalfWidth = 15.0f;
    static constexpr int kArrowFrames = 5;
    static constexpr int kBowFrames = 3;
    static constexpr int kTargetFrames = 5;

    // What the finger holds.
    enum Drag { kNothing = 0, kAxe = 1, kStone = 2, kLog = 3, kStand = 4 };

    // The build seeds the shots from the clock; a replay may choose its own.
    void seedShots(std::uint32_t seed) { shotRandom.seed(seed); }

    bool isShotInFlight() const { return shotInFlight; }
    bool isTargetHit() const { return targetHit; }
    bool isMounted() const { return !nu->isVisible(); }
    int dragging() const { return dragTarget; }

    // The narrow strip of the target's front leg that the axe breaks.
    qb::Rect targetStrip() const;
    // The strip along the loose crossbow's middle that mounts the stand.
    qb::Rect crossbowStrip() const;

private:
    friend class LevelShell;
    Level9() : LevelShell(9) {}

    bool buildLevel() override;
    void place();
    bool touchDown(const qb::Touch& touch) override;
    void touchMove(const qb::Touch& touch) override;
    void touchUp(const qb::Touch& touch) override;
    void levelButton(qb::Widget* sender, int tag) override;
    void levelCallback(qb::Node* node, int code) override;
    void onHintOpened() override;
    void onHintClosed() override;

    void moveStand(qb::Vec2 offset);
    void mount();
    // Ends the drag under way: what was held rests where it lies.
    void letGo();
    void shoot();
    void arrow(float dt);
    void breakTarget();

    qb::ImageView* nu = nullptr;
    qb::ImageView* nuArrow = nullptr;
    qb::ImageView* nu1 = nullptr;
    qb::ImageView* nu1Arrow = nullptr;
    qb::ImageView* nujia = nullptr;
    qb::ImageView* bazi = nullptr;
    qb::ImageView* xiaojia = nullptr;
    qb::ImageView* futou = nullptr;
    qb::ImageView* stone = nullptr;
    qb::ImageView* mutou = nullptr;

    kit::FrameList arrowFrames;
    kit::FrameList bowFrames;
    kit::FrameList targetFrames;

    std::minstd_rand shotRandom;
    bool shotInFlight = false;
    int arrowFrame = 0;
    int bowFrame = 0;
    qb::Vec2 arrowRest;
    qb::Vec2 touchStart;
    int dragTarget = kNothing;
    bool targetHit = false;
    int targetFrame = 0;
    qb::Vec2 axeRest;
    qb::Vec2 stoneRest;
    qb::Vec2 logRest;
    qb::Vec2 standRest;
};

}  // namespace game
