#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/scene/Texture.h"

namespace qb {

Renderer::Renderer(Size framePixels)
    : framePixels_(framePixels),
      designSize_(framePixels.height > 0 ? 480.0f * framePixels.width / framePixels.height : 0,
                  480.0f) {}

Renderer::~Renderer() {
    targets_.clear();
    releaseTextures();
}

void Renderer::releaseTextures() {
    auto live = std::move(live_);
    live_.clear();
    for (Texture* t : live) {
        t->releaseHandle();
        t->renderer_ = nullptr;
    }
}

void Renderer::beginTarget(Texture& target, std::optional<Color4> clear) {
    if (target.renderer() != this || !target.isTarget()) {
        log::error("beginTarget: the texture is not a render target of this renderer");
        return;
    }
    targets_.push_back(RefPtr<Texture>(&target));
    bindTarget(&target);
    if (clear) {
        clearSurface(*clear);
    }
}

void Renderer::endTarget() {
    if (targets_.empty()) {
        log::warn("endTarget without beginTarget: ignored");
        return;
    }
    targets_.pop_back();
    bindTarget(targets_.empty() ? nullptr : targets_.back().get());
}

Affine Renderer::designToPixels() const {
    if (!targets_.empty()) {
        return Affine::identity();
    }
    float sx = designSize_.width > 0 ? framePixels_.width / designSize_.width : 1;
    float sy = designSize_.height > 0 ? framePixels_.height / designSize_.height : 1;
    return {sx, 0, 0, -sy, 0, framePixels_.height};
}

Size Renderer::surfacePixels() const {
    if (!targets_.empty()) {
        return targets_.back()->size();
    }
    return framePixels_;
}

}  // namespace qb
