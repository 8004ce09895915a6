#pragma once

#include <string_view>

#include "engine/scene/SpriteFrame.h"
#include "engine/ui/UiPicture.h"
#include "engine/ui/Widget.h"

namespace qb {

// A bar that shows `percent` of its picture, cut from the left edge (Left: it fills towards the
// right) or from the right edge (Right). Its content size is the whole picture's.
class LoadingBar : public Widget {
public:
    enum class Direction { Left, Right };

    static RefPtr<LoadingBar> create();
    std::string_view className() const override { return "LoadingBar"; }

    bool loadTexture(std::string_view picture, PictureSource source = PictureSource::SheetFrame);
    void setSpriteFrame(RefPtr<SpriteFrame> frame);
    SpriteFrame* spriteFrame() const { return frame_.get(); }

    float percent() const { return percent_; }
    // Clamped to 0..100.
    void setPercent(float percent);
    Direction direction() const { return direction_; }
    void setDirection(Direction d) { direction_ = d; }
    // The part of the picture shown, in frame pixels (origin top-left of the frame).
    Rect shownPart() const;

    void draw(Renderer& r, const Affine& nodeToWorld, Color4 color) override;

protected:
    LoadingBar() = default;

private:
    RefPtr<SpriteFrame> frame_;
    float percent_ = 0;
    Direction direction_ = Direction::Left;
};

}  // namespace qb
