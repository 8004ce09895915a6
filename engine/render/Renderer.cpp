/*
 * Keeps the state that backends share: a stack of render targets, the set of live textures and the
 * cached frame mapping. beginTarget and endTarget change the stack and have the backend bind its
 * new top. designToPixels and surfacePixels read that same top, and an empty stack means the
 * frame.
 */
#include "engine/render/Renderer.h"

#include "engine/core/DesignSize.h"
#include "engine/core/Log.h"
#include "engine/scene/Texture.h"

namespace qb {

Renderer::Renderer(Size framePixels)
    : framePixels_(framePixels), designSize_(designSizeFor(framePixels)) {}

Renderer::~Renderer() {
    targets_.clear();
    releaseTextures();
}

RefPtr<Texture> Renderer::loadTexture(const std::string& path, std::string& error) {
    auto image = Image::load(path, error);
    if (!image) {
        error = "cannot decode: " + error;
        return nullptr;
    }
    RefPtr<Texture> tex = createTexture(*image);
    if (!tex) {
        error = "the renderer cannot hold it";
    }
    return tex;
}

bool Renderer::workAside(std::function<void()>) {
    return false;
}

void Renderer::releaseTextures() {
    // Emptied before the loop, so a texture leaving live_ meanwhile cannot upset the iteration.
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
    // The stack's reference keeps the target alive until its endTarget.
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
        if (uprightTargets_) {
            // In a target 100 rows high, design y = 30 lands on row 70.
            return {1, 0, 0, -1, 0, static_cast<float>(targets_.back()->height())};
        }
        return Affine::identity();
    }
    if (!frameToPixels_) {
        Rect v = designViewport();
        float s = designSize_.height > 0 ? v.size.height / designSize_.height : 1;
        // With a 480-high design in a 960-high viewport at y = 0, s is 2: design y = 0 maps to 960
        // and y = 480 to 0.
        frameToPixels_ = Affine{s, 0, 0, -s, v.origin.x, v.origin.y + v.size.height};
    }
    return *frameToPixels_;
}

Rect Renderer::designViewport() const {
    return fitCentred(designSize_, framePixels_);
}

Size Renderer::surfacePixels() const {
    if (!targets_.empty()) {
        return targets_.back()->size();
    }
    return framePixels_;
}

}  // namespace qb
