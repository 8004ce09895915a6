#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"
#include "game/kit/FingerWatch.h"
#include "game/kit/Frames.h"

namespace game {

// The snorer. A man sleeps in a lounger under his snore bubble, another reads his paper, and a
// pair of scissors and a stone lie in the grass. The scissors only cut the paper. The stone on
// the sleeper wakes him: his snore is gone, the music stops and the level is lost 3 s later. A
// finger held on the snore bubble for 3 s, neither lifted nor slid off, stops it: the level is won.
class Level6 : public LevelShell {
public:
    static qb::RefPtr<Level6> create() { return make<Level6>(); }

    static constexpr float kFrameInterval = 0.4f;
    static constexpr float kHoldSeconds = 3.0f;
    static constexpr float kWokenSeconds = 3.0f;

    // What touches act on; kept after the touch that chose it has ended.
    enum Target { kNothing = 0, kScissors = 1, kStone = 2, kSymbol = 3 };

    int target() const { return dragTarget; }
    bool isAwake() const { return awake; }
    bool isHoldingSymbol() const { return holdingSymbol; }

private:
    friend class LevelShell;
    Level6() : LevelShell(6) {}

    bool buildLevel() override;
    bool touchDown(const qb::Touch& touch) override;
    void touchMove(const qb::Touch& touch) override;
    void touchUp(const qb::Touch& touch) override;
    void onHintClosed() override;

    // Where the scissors cut the paper: a thin upright strip up the paper's fold, from just
    // above the reader's feet to his middle.
    qb::Rect newspaperStrip() const;
    // Where the stone wakes the sleeper: his head and the air above it.
    qb::Rect sleeperArea() const;

    void fuhao(float dt);
    void holdSymbol(int finger);
    void letGoOfSymbol();
    void wake();

    qb::ImageView* reader = nullptr;
    qb::ImageView* sleeper = nullptr;
    qb::ImageView* symbol = nullptr;
    qb::ImageView* scissors = nullptr;
    qb::ImageView* stone = nullptr;
    kit::FrameList sleeperFrames;
    kit::FrameList symbolFrames;
    kit::FrameList cutPaper;
    kit::FrameList wokenFrame;

    qb::Vec2 touchStart;
    qb::Vec2 scissorsHome;
    qb::Vec2 stoneHome;
    int dragTarget = kNothing;
    int symbolFrame = 0;
    int sleeperFrame = 0;
    bool awake = false;
    bool holdingSymbol = false;
    int holdingFinger = 0;
    // Every finger down, heard even while the hint box pauses the level.
    kit::FingerWatch fingers;
};

}  // namespace game
