#pragma once

#include <string_view>

#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace qb {

// A bar-type progress node: shows its frame cropped to `percentage` (0-100). The crop grows
// from `midpoint` (normalised, lower-left origin) along the axes that `barChangeRate` lets
// change: (1, 0) with midpoint (0, y) fills horizontally from the left, the defaults.
// Content size is the frame's size; the anchor defaults to the centre.
class ProgressBar : public Node {
public:
    // A null frame gives a bar that draws nothing (logged).
    static RefPtr<ProgressBar> create(RefPtr<SpriteFrame> frame);
    static RefPtr<ProgressBar> createWithFrameName(std::string_view name);

    float percentage() const { return percentage_; }
    // Clamped to 0-100.
    void setPercentage(float p);
    Vec2 midpoint() const { return midpoint_; }
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 barChangeRate() const { return rate_; }
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    SpriteFrame* spriteFrame() const { return frame_.get(); }

    // The shown part of the bar's box, normalised (lower-left origin).
    Rect visibleRect() const;

    void draw(Renderer& r, const Affine& nodeToWorld, Color4 color) override;
    std::string_view className() const override { return "ProgressBar"; }

protected:
    ProgressBar() = default;

private:
    RefPtr<SpriteFrame> frame_;
    float percentage_ = 0;
    Vec2 midpoint_{0, 0.5f};
    Vec2 rate_{1, 0};
};

}  // namespace qb
