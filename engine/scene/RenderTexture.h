#pragma once

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"

namespace qb {

class Node;

// A picture drawn by the renderer (a snapshot of a scene): W x H pixels, one design unit per
// pixel. Like GPU targets it keeps its rows bottom-up, so a sprite showing it must be flipped
// vertically (setFlipY(true)) to appear upright.
class RenderTexture : public Ref {
public:
    // Null, with a log line, without a renderer or for a size that is not positive.
    static RefPtr<RenderTexture> create(int width, int height);

    // Clears to `clear` and sends drawing here until end().
    void begin(Color4 clear = {0, 0, 0, 0});
    // Draws `node` and its subtree where they stand in the world (a scene: the whole screen).
    void visit(Node& node);
    void end();

    int width() const { return texture_->width(); }
    int height() const { return texture_->height(); }
    const RefPtr<Texture>& texture() const { return texture_; }
    // A sprite of the whole picture, not flipped: the caller decides (see above).
    RefPtr<Sprite> sprite() const { return Sprite::createWithTexture(texture_); }
    // The stored pixels, bottom row first (tests, screenshots).
    Image readPixels();

private:
    explicit RenderTexture(RefPtr<Texture> texture) : texture_(std::move(texture)) {}
    Renderer* renderer() const;

    RefPtr<Texture> texture_;
    bool drawing_ = false;
};

}  // namespace qb
