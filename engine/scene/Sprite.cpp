/*
 * Builds sprites from files, sheet frames or textures and draws them. The successful paths of the
 * factories meet in createWithFrame(), which sets the frame and with it the content size; the
 * failing ones end in placeholder(), whose sprite has no frame. draw() tells the two apart by that
 * missing frame alone.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextureCache.h"

namespace qb {

namespace {
constexpr Color4 kPlaceholderColor{255, 0, 255, 255};

RefPtr<Texture> textureAt(std::string_view path) {
    Stage* s = Stage::current();
    if (!s) {
        log::error("texture '" + std::string(path) + "': no stage to load it with");
        return nullptr;
    }
    return s->textures().get(path);
}
}  // namespace

Sprite::Sprite() {
    setAnchor({0.5f, 0.5f});
    setContentSize(kPlaceholderSize);
}

// An empty reason means the failure was logged further down, which keeps it to one log line.
RefPtr<Sprite> Sprite::placeholder(std::string_view why) {
    if (!why.empty()) {
        log::error(std::string(why));
    }
    return RefPtr<Sprite>(new Sprite());
}

RefPtr<Sprite> Sprite::create(std::string_view path) {
    RefPtr<Texture> tex = textureAt(path);
    // The cache has logged why.
    return tex ? createWithTexture(tex) : placeholder("");
}

RefPtr<Sprite> Sprite::create(std::string_view path, Rect r) {
    RefPtr<Texture> tex = textureAt(path);
    if (!tex) {
        return placeholder("");
    }
    // Cuts the rectangle to the picture's edges. For a 100 x 100 picture, x -10 with width 50
    // gives x0 = 0 and x1 = 40, so the sprite is 40 wide and a warning is logged. A rectangle
    // wholly outside leaves x1 <= x0 or y1 <= y0 and yields the placeholder.
    float x0 = std::max(r.minX(), 0.0f), y0 = std::max(r.minY(), 0.0f);
    float x1 = std::min(r.maxX(), tex->size().width), y1 = std::min(r.maxY(), tex->size().height);
    if (x1 <= x0 || y1 <= y0) {
        return placeholder("sprite of '" + std::string(path) +
                           "': the rectangle misses the picture");
    }
    Rect clipped(x0, y0, x1 - x0, y1 - y0);
    if (!(clipped == r)) {
        log::warn("sprite of '" + std::string(path) +
                  "': the rectangle was clipped to the picture");
    }
    return createWithFrame(SpriteFrame::create(tex, clipped, std::string(path)));
}

RefPtr<Sprite> Sprite::createWithFrameName(std::string_view name) {
    Stage* s = Stage::current();
    RefPtr<SpriteFrame> f = s ? s->frames().frame(name) : nullptr;
    if (!f) {
        return placeholder("sprite frame '" + std::string(name) + "' not found");
    }
    return createWithFrame(f);
}

RefPtr<Sprite> Sprite::createWithFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) {
        return placeholder("sprite: null frame");
    }
    auto s = RefPtr<Sprite>(new Sprite());
    s->setSpriteFrame(std::move(frame));
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture> texture) {
    if (!texture) {
        return placeholder("sprite: null texture");
    }
    // Measured before the texture is moved into the frame, since the pointer can't be used for it
    // afterwards.
    Rect whole(0, 0, texture->size().width, texture->size().height);
    return createWithFrame(SpriteFrame::create(std::move(texture), whole, ""));
}

// Replaces any content size set earlier, and turns a placeholder into an ordinary sprite. A null
// frame leaves both picture and size as they were.
void Sprite::setSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) {
        log::warn("setSpriteFrame: null frame ignored");
        return;
    }
    frame_ = std::move(frame);
    setContentSize(frame_->size());
}

void Sprite::draw(Renderer& r, const Affine& nodeToWorld, Color4 color) {
    if (!frame_) {
        // The placeholder follows the cascaded opacity, so it fades with its parents, but ignores
        // the tint to stay recognisable.
        r.fillQuad(contentSize(), nodeToWorld,
                   {kPlaceholderColor.r, kPlaceholderColor.g, kPlaceholderColor.b, color.a});
        return;
    }
    if (frame_->texture()) {
        r.drawQuad(*frame_->texture(), frame_->rect(), contentSize(), nodeToWorld, color, flipX_,
                   flipY_);
    }
}

}  // namespace qb
