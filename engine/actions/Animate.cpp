/*
 * Picks the frame to show from the eased progress and passes it to the node through its
 * FrameTarget interface. startWithTarget looks that interface up and, if asked, keeps the frame on
 * show; update sets a frame only when the index changes; stop puts the kept frame back. A node
 * without the interface leaves shows_ null, and the action then just runs out its time.
 */
#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/schedule/TimeTolerance.h"

namespace qb {

RefPtr<Animate> Animate::create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerFrame,
                                bool restoreOriginal) {
    // Null frames go first, so frames_ is never empty and update can take size() - 1.
    std::erase(frames, nullptr);
    if (frames.empty()) {
        log::warn("Animate: no frames");
        return nullptr;
    }
    return RefPtr<Animate>(new Animate(std::move(frames), delayPerFrame, restoreOriginal));
}

// The base is initialised before frames_, so frames.size() is read before the vector is moved
// from.
Animate::Animate(std::vector<RefPtr<SpriteFrame>> frames, float delayPerFrame, bool restoreOriginal)
    : IntervalAction(static_cast<float>(frames.size()) * std::max(0.0f, delayPerFrame)),
      frames_(std::move(frames)),
      delay_(std::max(0.0f, delayPerFrame)),
      restore_(restoreOriginal) {}

void Animate::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    shows_ = dynamic_cast<FrameTarget*>(target);
    if (!shows_) {
        log::warn("Animate: the node '" + target->name() + "' cannot show sprite frames");
    }
    original_ = restore_ && shows_ ? RefPtr<SpriteFrame>(shows_->spriteFrame()) : nullptr;
    showing_ = false;
}

void Animate::update(float t) {
    if (!shows_) {
        return;
    }
    size_t last = frames_.size() - 1;
    size_t i = last;
    // At t = 1, or with no delay to divide by, the last frame stays chosen. With 4 frames of 0.1
    // s, t = 0.5 gives 0.2 s and index 2; the tolerance keeps a time just short of a boundary from
    // showing the earlier frame.
    if (t < 1 && delay_ > 0) {
        double at = std::max(0.0, static_cast<double>(t) * duration());
        i = std::min(last, static_cast<size_t>((at + kTimeTolerance) / delay_));
    }
    if (!showing_ || i != shown_) {
        showing_ = true;
        shown_ = i;
        shows_->setSpriteFrame(frames_[i]);
    }
}

void Animate::stop() {
    // Clearing original_ below means a second stop cannot put the old frame back again.
    if (target_ && shows_ && original_) {
        shows_->setSpriteFrame(original_);
    }
    shows_ = nullptr;
    original_.reset();
    IntervalAction::stop();
}

}  // namespace qb
