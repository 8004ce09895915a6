/*
 * Registers a texture with its renderer on construction and unregisters it on destruction, if it
 * still has a renderer.
 */
#include "engine/scene/Texture.h"

#include "engine/render/Renderer.h"

namespace qb {

Texture::Texture(Renderer* renderer, int width, int height, bool target)
    : renderer_(renderer), width_(width), height_(height), target_(target) {
    if (renderer_) {
        renderer_->adopt(this);
    }
}

Texture::~Texture() {
    if (renderer_) {
        renderer_->forget(this);
    }
}

}  // namespace qb
