/*
 * Shows a sprite frame cropped to a percentage by cutting its texture rectangle, not by squeezing
 * the picture. The factories store the frame and take over its size; each draw then asks
 * visibleRect() for the shown share and turns it into texture pixels, so a changed percentage,
 * midpoint or rate shows at the next draw.
 */
#include "engine/scene/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"

namespace qb {

RefPtr<ProgressBar> ProgressBar::create(RefPtr<SpriteFrame> frame) {
    auto bar = RefPtr<ProgressBar>(new ProgressBar());
    bar->setAnchor({0.5f, 0.5f});
    if (!frame) {
        log::error("progress bar: no frame to show");
        return bar;
    }
    bar->setContentSize(frame->size());
    bar->frame_ = std::move(frame);
    return bar;
}

RefPtr<ProgressBar> ProgressBar::createWithFrameName(std::string_view name) {
    Stage* s = Stage::current();
    RefPtr<SpriteFrame> f = s ? s->frames().frame(name) : nullptr;
    if (!f) {
        log::error("progress bar: sprite frame '" + std::string(name) + "' not found");
    }
    return create(f);
}

void ProgressBar::setPercentage(float p) {
    percentage_ = std::clamp(p, 0.0f, 100.0f);
}

// At 25% with rate (1, 0) and midpoint (0, 0.5), w is 1 - 1 * 0.75 = 0.25 and h stays 1: the left
// quarter. With midpoint x at 0.5 the hidden 0.75 is split evenly, so the part starts at 0.375.
Rect ProgressBar::visibleRect() const {
    float t = percentage_ / 100.0f;
    float w = 1 - std::clamp(rate_.x, 0.0f, 1.0f) * (1 - t);
    float h = 1 - std::clamp(rate_.y, 0.0f, 1.0f) * (1 - t);
    float mx = std::clamp(midpoint_.x, 0.0f, 1.0f), my = std::clamp(midpoint_.y, 0.0f, 1.0f);
    return {mx * (1 - w), my * (1 - h), w, h};
}

void ProgressBar::draw(Renderer& r, const Affine& nodeToWorld, Color4 color) {
    if (!frame_ || !frame_->texture()) {
        return;
    }
    // Crop on whole texture pixels so the shown part is never stretched.
    const Rect& f = frame_->rect();
    Rect v = visibleRect();
    float left = std::round(f.minX() + v.minX() * f.size.width);
    float right = std::round(f.minX() + v.maxX() * f.size.width);
    // Turns the vertical axis over: the visible part is measured up from the bottom, the frame's
    // rectangle down from the texture's top.
    float top = std::round(f.minY() + (1 - v.maxY()) * f.size.height);
    float bottom = std::round(f.minY() + (1 - v.minY()) * f.size.height);
    // Covers 0% and also slivers that round away.
    if (right <= left || bottom <= top) {
        return;
    }
    // These factors keep the crop in proportion when the content size was changed from the
    // frame's.
    float kx = contentSize().width / f.size.width, ky = contentSize().height / f.size.height;
    Affine offset{1, 0, 0, 1, (left - f.minX()) * kx, (f.maxY() - bottom) * ky};
    r.drawQuad(*frame_->texture(), Rect(left, top, right - left, bottom - top),
               {(right - left) * kx, (bottom - top) * ky}, nodeToWorld * offset, color, false,
               false);
}

}  // namespace qb
