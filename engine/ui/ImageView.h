#pragma once

#include <string>
#include <string_view>

#include "engine/scene/SpriteFrame.h"
#include "engine/ui/UiPicture.h"
#include "engine/ui/Widget.h"

namespace qb {

// A picture widget. Its content size follows its picture, so swapping frames of different sizes
// (an animation, a state change) keeps it centred on its anchor. Frame animations run on it.
class ImageView : public Widget, public FrameTarget {
public:
    static RefPtr<ImageView> create();
    // Null (with the cause logged) when the picture cannot be had.
    static RefPtr<ImageView> create(std::string_view picture,
                                    PictureSource source = PictureSource::SheetFrame);
    std::string_view className() const override { return "ImageView"; }

    // Shows a sheet frame by name, or an image file by asset path. On failure the picture stays
    // as it was and false is returned.
    bool loadTexture(std::string_view picture, PictureSource source = PictureSource::SheetFrame);
    void setSpriteFrame(RefPtr<SpriteFrame> frame) override;
    SpriteFrame* spriteFrame() const override { return frame_.get(); }
    // The frame name or file path shown ("" when none).
    const std::string& pictureName() const;

    void draw(Renderer& r, const Affine& nodeToWorld, Color4 color) override;

protected:
    ImageView() = default;

private:
    RefPtr<SpriteFrame> frame_;
};

}  // namespace qb
