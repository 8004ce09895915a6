#pragma once

#include <string_view>

#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace qb {

// A node that shows one sprite frame; its content size is the frame's size and its anchor
// defaults to the centre. Tint and opacity are the node's colour and opacity.
//
// A factory whose picture is missing still returns a sprite: a magenta placeholder of
// kPlaceholderSize, with one log line naming what was missing, so a scene with a lost file
// shows where the picture should be instead of stopping.
class Sprite : public Node, public FrameTarget {
public:
    static constexpr Size kPlaceholderSize{64, 64};

    // An image file by asset path, through the stage's texture cache.
    static RefPtr<Sprite> create(std::string_view path);
    // A rectangle of an image file (pixels, origin top-left); clipped to the picture.
    static RefPtr<Sprite> create(std::string_view path, Rect rectInPixels);
    // A frame of a loaded sprite sheet, through the stage's frame cache.
    static RefPtr<Sprite> createWithFrameName(std::string_view name);
    static RefPtr<Sprite> createWithFrame(RefPtr<SpriteFrame> frame);
    // The whole texture. Render targets store their rows bottom-up: a sprite of one needs
    // setFlipY(true) to appear upright.
    static RefPtr<Sprite> createWithTexture(RefPtr<Texture> texture);

    // Also sets the content size to the frame's size. A null frame is ignored (logged).
    void setSpriteFrame(RefPtr<SpriteFrame> frame) override;
    SpriteFrame* spriteFrame() const override { return frame_.get(); }
    bool isPlaceholder() const { return !frame_; }

    void setFlipX(bool flip) { flipX_ = flip; }
    void setFlipY(bool flip) { flipY_ = flip; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    void draw(Renderer& r, const Affine& nodeToWorld, Color4 color) override;
    std::string_view className() const override { return "Sprite"; }

protected:
    Sprite();

private:
    static RefPtr<Sprite> placeholder(std::string_view why);

    RefPtr<SpriteFrame> frame_;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace qb
