#pragma once

#include "engine/render/Renderer.h"

namespace qb {

// Draws nothing, yet textures and targets have their true sizes, so layout code and snapshots
// behave as on screen (headless runs that need no pixels).
class NullRenderer : public Renderer {
public:
    explicit NullRenderer(Size framePixels) : Renderer(framePixels) {}

    void beginFrame(Color4) override {}
    void endFrame() override {}
    void drawQuad(const Texture&, const Rect&, Size, const Affine&, Color4, bool, bool) override {}
    void fillQuad(Size, const Affine&, Color4) override {}
    RefPtr<Texture> createTexture(const Image& image) override;
    RefPtr<Texture> createTarget(int width, int height) override;
    Image readPixels() override;

protected:
    void bindTarget(Texture*) override {}
    void clearSurface(Color4) override {}
};

}  // namespace qb
