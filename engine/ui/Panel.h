#pragma once

#include <string_view>

#include "engine/scene/SpriteFrame.h"
#include "engine/ui/UiPicture.h"
#include "engine/ui/Widget.h"

namespace qb {

// A container, anchored at its lower-left corner, with an optional background picture stretched
// over its box.
class Panel : public Widget {
public:
    static RefPtr<Panel> create();
    std::string_view className() const override { return "Panel"; }

    // A panel without a size of its own takes the picture's. False, and no change, when the
    // picture cannot be had.
    bool setBackgroundImage(std::string_view picture,
                            PictureSource source = PictureSource::SheetFrame);
    // As above, for a frame already at hand; null clears the background.
    void setBackground(RefPtr<SpriteFrame> frame);
    SpriteFrame* background() const { return background_.get(); }

    void draw(Renderer& r, const Affine& nodeToWorld, Color4 color) override;

protected:
    Panel();

private:
    RefPtr<SpriteFrame> background_;
};

}  // namespace qb
