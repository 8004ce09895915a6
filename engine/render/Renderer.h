#pragma once

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

namespace qb {

class Texture;

// Draws textured quads given in design units (origin lower-left, y up); the backend maps design
// units to its pixels.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void beginFrame(Color4 clear) = 0;
    virtual void endFrame() = 0;

    // Draws the rectangle `src` (texture pixels, origin top-left) of `texture` as a quad of
    // `size` design units, placed by `nodeToWorld` (the quad spans (0,0)-(size) in node space).
    virtual void drawQuad(const Texture& texture, const Rect& src, Size size,
                          const Affine& nodeToWorld, Color4 color, bool flipX, bool flipY) = 0;
    // A solid rectangle (placeholders, fades).
    virtual void fillQuad(Size size, const Affine& nodeToWorld, Color4 color) = 0;
};

}  // namespace qb
