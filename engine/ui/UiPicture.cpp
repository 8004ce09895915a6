/*
 * Turns a picture name into a sprite frame and draws such frames for the widgets. Lookup goes
 * through the current stage's caches, so it fails when there is no stage. Either source yields the
 * same type, which lets callers treat sheet frames and whole files alike.
 */
#include "engine/ui/UiPicture.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextureCache.h"

namespace qb {

RefPtr<SpriteFrame> UiPicture::find(std::string_view name, PictureSource source,
                                    std::string_view what) {
    Stage* stage = Stage::current();
    if (!stage) {
        log::error(std::string(what) + ": no stage to load picture '" + std::string(name) +
                   "' with");
        return nullptr;
    }
    if (source == PictureSource::SheetFrame) {
        RefPtr<SpriteFrame> frame = stage->frames().frame(name);
        if (!frame) {
            log::error(std::string(what) + ": frame '" + std::string(name) +
                       "' is in no loaded sheet");
        }
        return frame;
    }
    // The texture cache has already said why a file failed.
    RefPtr<Texture> texture = stage->textures().get(name);
    if (!texture) {
        return nullptr;
    }
    Size s = texture->size();
    // The frame spans the whole texture: a 128x64 image gives the rectangle {0, 0, 128, 64}.
    return SpriteFrame::create(texture, {0, 0, s.width, s.height}, std::string(name));
}

void UiPicture::draw(Renderer& r, const SpriteFrame& frame, Size size, const Affine& nodeToWorld,
                     Color4 color) {
    // An empty box or a frame without a texture draws nothing and is not an error.
    if (frame.texture() && size.width > 0 && size.height > 0) {
        r.drawQuad(*frame.texture(), frame.rect(), size, nodeToWorld, color, false, false);
    }
}

}  // namespace qb
