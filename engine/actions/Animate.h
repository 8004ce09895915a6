#pragma once

#include <vector>

#include "engine/actions/IntervalAction.h"
#include "engine/scene/SpriteFrame.h"

namespace qb {

// Frame animation: shows each frame for `delayPerFrame` seconds, the first one at once. Works on
// nodes that show sprite frames (FrameTarget); on any other node it does nothing. With
// `restoreOriginal` the frame shown before the animation comes back when it ends or is stopped.
class Animate : public IntervalAction {
public:
    static RefPtr<Animate> create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerFrame,
                                  bool restoreOriginal = false);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Animate(std::vector<RefPtr<SpriteFrame>> frames, float delayPerFrame, bool restoreOriginal);
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_;
    bool restore_;
    FrameTarget* shows_ = nullptr;
    RefPtr<SpriteFrame> original_;
    size_t shown_ = 0;
    bool showing_ = false;
};

}  // namespace qb
