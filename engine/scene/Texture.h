#pragma once

#include "engine/core/Ref.h"

namespace qb {

// A picture the renderer can draw. (Filled in by the render work: backend handle, pixel size.)
class Texture : public Ref {
public:
    int width() const { return width_; }
    int height() const { return height_; }

protected:
    Texture() = default;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace qb
