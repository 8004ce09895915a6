#pragma once

#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/SpriteFrame.h"

namespace qb {

class Renderer;

// Where a widget's picture comes from: a frame of a loaded sprite sheet, or a whole image file.
enum class PictureSource { SheetFrame, ImageFile };

// How the widgets find and draw their pictures, in one place.
class UiPicture {
public:
    // The frame or file as a sprite frame; null, with one log line naming `what` (the widget)
    // and the picture, when it cannot be had.
    static RefPtr<SpriteFrame> find(std::string_view name, PictureSource source,
                                    std::string_view what);
    // Draws the whole frame stretched over (0,0)-(size) of the node.
    static void draw(Renderer& r, const SpriteFrame& frame, Size size, const Affine& nodeToWorld,
                     Color4 color);
};

}  // namespace qb
