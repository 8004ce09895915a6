#pragma once

#include <cstddef>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace qb {

class Renderer;

// A picture a renderer can draw: its backend handle lives in the backend's subclass. A texture
// belongs to the renderer that made it; once that renderer is gone it stays valid but draws
// nothing.
class Texture : public Ref {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // RGBA bytes the picture takes.
    size_t bytes() const { return static_cast<size_t>(width_) * height_ * 4; }
    Renderer* renderer() const { return renderer_; }
    bool isTarget() const { return target_; }

protected:
    Texture(Renderer* renderer, int width, int height, bool target);
    ~Texture() override;
    // Frees the backend handle; called at most once, by the destructor or by the renderer.
    virtual void releaseHandle() {}

private:
    friend class Renderer;
    Renderer* renderer_;
    int width_;
    int height_;
    bool target_;
};

}  // namespace qb
