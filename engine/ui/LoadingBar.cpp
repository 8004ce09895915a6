/*
 * Shows part of one sprite frame by cropping it, not by scaling it. The frame fixes the content
 * size, and shownPart() turns percent and direction into the rectangle that draw() cuts out. A
 * null frame is ignored, so a failed load keeps the previous picture.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace qb {

RefPtr<LoadingBar> LoadingBar::create() {
    return RefPtr<LoadingBar>(new LoadingBar());
}

bool LoadingBar::loadTexture(std::string_view picture, PictureSource source) {
    RefPtr<SpriteFrame> frame = UiPicture::find(picture, source, "loading bar '" + name() + "'");
    if (!frame) {
        return false;
    }
    setSpriteFrame(std::move(frame));
    return true;
}

void LoadingBar::setSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) {
        return;
    }
    frame_ = std::move(frame);
    setContentSize(frame_->size());
}

void LoadingBar::setPercent(float percent) {
    // NaN would otherwise survive the clamp.
    percent_ = std::isnan(percent) ? 0 : std::clamp(percent, 0.0f, 100.0f);
}

Rect LoadingBar::shownPart() const {
    Size full = frame_ ? frame_->size() : contentSize();
    float w = full.width * percent_ / 100;
    float x = direction_ == Direction::Left ? 0 : full.width - w;
    return {x, 0, w, full.height};
}

void LoadingBar::draw(Renderer& r, const Affine& nodeToWorld, Color4 color) {
    if (!frame_ || !frame_->texture()) {
        return;
    }
    Rect part = shownPart();
    if (part.size.width <= 0 || part.size.height <= 0) {
        return;
    }
    const Rect& src = frame_->rect();
    // The crop and the shift use the same offset, so the picture stays put while its edge moves.
    // For Right at 25 percent of a 200-wide frame, both are 150 and the width is 50.
    Rect crop{src.minX() + part.minX(), src.minY(), part.size.width, src.size.height};
    Affine shift{1, 0, 0, 1, part.minX(), 0};
    r.drawQuad(*frame_->texture(), crop, part.size, nodeToWorld * shift, color, false, false);
}

}  // namespace qb
