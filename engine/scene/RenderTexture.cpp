/*
 * Renders node trees into a texture and reads the pixels back. The calls go begin(), any number of
 * visit(), then end(); drawing_ tracks that bracket, and a call out of order is logged and
 * ignored. The renderer is fetched through the texture on each call, because it can disappear
 * while this object lives on.
 */
#include "engine/scene/RenderTexture.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"

namespace qb {

RefPtr<RenderTexture> RenderTexture::create(int width, int height) {
    Stage* s = Stage::current();
    if (!s || !s->hasRenderer()) {
        log::error("render target: no renderer");
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        log::error("render target: " + std::to_string(width) + " x " + std::to_string(height) +
                   " is not a usable size");
        return nullptr;
    }
    RefPtr<Texture> tex = s->renderer().createTarget(width, height);
    if (!tex) {
        return nullptr;
    }
    return RefPtr<RenderTexture>(new RenderTexture(std::move(tex)));
}

Renderer* RenderTexture::renderer() const {
    return texture_->renderer();
}

void RenderTexture::begin(Color4 clear) {
    Renderer* r = renderer();
    if (drawing_ || !r) {
        log::warn(drawing_ ? "render target: begin twice; ignored"
                           : "render target: its renderer is gone");
        return;
    }
    r->beginTarget(*texture_, clear);
    drawing_ = true;
}

void RenderTexture::visit(Node& node) {
    Renderer* r = renderer();
    if (!drawing_ || !r) {
        log::warn("render target: visit outside begin/end; ignored");
        return;
    }
    // The parent's transform keeps the node at its world place, while the plain white start colour
    // leaves its ancestors' tint and opacity out of the picture.
    Affine parentToWorld = node.parent() ? node.parent()->nodeToWorld() : Affine::identity();
    node.visit(*r, parentToWorld, Color4{255, 255, 255, 255});
}

void RenderTexture::end() {
    if (!drawing_) {
        log::warn("render target: end without begin; ignored");
        return;
    }
    // Reset before the renderer is looked up, so the bracket closes even when the renderer has
    // gone.
    drawing_ = false;
    if (Renderer* r = renderer()) {
        r->endTarget();
    }
}

Image RenderTexture::readPixels() {
    Renderer* r = renderer();
    if (!r) {
        return Image(width(), height());
    }
    // Inside begin/end the target is already open and must stay so for later drawing; otherwise it
    // is opened just for the read, with no clear colour, to keep the stored picture.
    bool wasDrawing = drawing_;
    if (!wasDrawing) {
        r->beginTarget(*texture_, std::nullopt);
    }
    Image img = r->readPixels();
    if (!wasDrawing) {
        r->endTarget();
    }
    return img;
}

}  // namespace qb
