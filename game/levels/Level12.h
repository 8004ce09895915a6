#pragma once

#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/input/InputTypes.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"
#include "game/kit/Frames.h"

namespace game {

// Talent night on the village stage. The singer stands in a sputtering spotlight and the crowd
// on either side looks the other way. Two fingers spread on the screen, each at least 30 units
// from where it went down, make her shine: the lamp blazes, her gown sparkles and every
// spectator turns to watch; 2.2 s later the level is won. There is no way to lose.
class Level12 : public LevelShell {
public:
    static qb::RefPtr<Level12> create() { return make<Level12>(); }

    static constexpr float kLampSeconds = 0.1f;     // lamp, stage and spectators
    static constexpr float kFigureSeconds = 0.08f;  // the singer
    static constexpr float kFigureDelay = 0.1f;     // before the singer's first frame
    static constexpr float kSuccessDelay = 2.2f;
    // How far each of the two fingers has to travel from where it went down (inclusive).
    static constexpr float kSpread = 30.0f;
    static constexpr int kLampFrames = 3;
    static constexpr int kStageFrames = 4;
    static constexpr int kFigureFrames = 4;

    bool isSolved() const { return solved; }

private:
    friend class LevelShell;
    Level12() : LevelShell(12) {}

    bool buildLevel() override;
    bool loadFrames();
    void place();

    void touchesDown(const std::vector<qb::Touch>& touches) override;
    void touchesMove(const std::vector<qb::Touch>& touches) override;
    void touchesUp(const std::vector<qb::Touch>& touches) override;
    void onHintOpened() override;
    // Whether both of the first two fingers on the screen have travelled far enough.
    bool spread() const;

    void scheduleTimerGo(float dt);
    void scheduleTimerGoRen(float dt);

    qb::ImageView* lamp = nullptr;
    qb::ImageView* leftCrowd = nullptr;
    qb::ImageView* rightCrowd = nullptr;
    qb::ImageView* figure = nullptr;
    qb::ImageView* stage = nullptr;

    kit::FrameList dimLamp;
    kit::FrameList brightLamp;
    kit::FrameList facingLeft;   // "leftguanzhong": the left group before, the right one after
    kit::FrameList facingRight;  // "rightguanzhong": the right group before, the left one after
    kit::FrameList stageFrames;
    kit::FrameList plainFigure;
    kit::FrameList shiningFigure;

    // A finger on the screen: where it went down and where it is now.
    struct Finger {
        int id = 0;
        qb::Vec2 start;
        qb::Vec2 now;
    };
    // The fingers down, in the order they came; the first two are the gesture's.
    std::vector<Finger> fingers;

    bool solved = false;
    int lampFrame = 0;
    int stageFrame = 0;
    int heroFrame = 0;
};

}  // namespace game
