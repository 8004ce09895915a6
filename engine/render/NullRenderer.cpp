/*
 * Gives textures, targets and read-back frames their sizes without drawing anything. An empty
 * image or a side of zero or less yields null instead of a texture.
 */
#include "engine/render/NullRenderer.h"

#include "engine/scene/Texture.h"

namespace qb {

namespace {
// Only a size: there is nothing to draw it with.
class SizedTexture final : public Texture {
public:
    SizedTexture(Renderer* r, int w, int h, bool target) : Texture(r, w, h, target) {}
};
}  // namespace

RefPtr<Texture> NullRenderer::createTexture(const Image& image) {
    if (image.empty()) {
        return nullptr;
    }
    return makeRef<SizedTexture>(this, image.width(), image.height(), false);
}

RefPtr<Texture> NullRenderer::createTarget(int width, int height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    return makeRef<SizedTexture>(this, width, height, true);
}

// The surface's size is cut to whole pixels, and the picture has Image's default fill, transparent
// black.
Image NullRenderer::readPixels() {
    Size s = surfacePixels();
    return Image(static_cast<int>(s.width), static_cast<int>(s.height));
}

}  // namespace qb
