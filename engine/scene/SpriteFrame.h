#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Texture.h"

namespace qb {

// A rectangle of a texture (pixels, origin top-left) with its name.
class SpriteFrame : public Ref {
public:
    static RefPtr<SpriteFrame> create(RefPtr<Texture> texture, Rect rect, std::string name) {
        auto f = RefPtr<SpriteFrame>(new SpriteFrame());
        f->texture_ = std::move(texture);
        f->rect_ = rect;
        f->name_ = std::move(name);
        return f;
    }
    Texture* texture() const { return texture_.get(); }
    const Rect& rect() const { return rect_; }
    const std::string& name() const { return name_; }
    // One design unit is one pixel of the art.
    Size size() const { return rect_.size; }

private:
    SpriteFrame() = default;
    RefPtr<Texture> texture_;
    Rect rect_;
    std::string name_;
};

// Anything that can show a sprite frame (the frame-animation action sets frames through it).
class FrameTarget {
public:
    virtual void setSpriteFrame(RefPtr<SpriteFrame> frame) = 0;
    // The frame shown now, so that an animation can put it back afterwards; null if none.
    virtual SpriteFrame* spriteFrame() const = 0;

protected:
    ~FrameTarget() = default;
};

}  // namespace qb
