#include "engine/scene/TextureCache.h"

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Stage.h"

namespace qb {

Renderer* TextureCache::renderer() const {
    if (renderer_) {
        return renderer_;
    }
    Stage* s = Stage::current();
    return s && s->hasRenderer() ? &s->renderer() : nullptr;
}

RefPtr<Texture> TextureCache::get(std::string_view path) {
    std::string error;
    RefPtr<Texture> tex = load(path, error);
    if (!tex) {
        log::error("texture '" + std::string(path) + "': " + error);
    }
    return tex;
}

RefPtr<Texture> TextureCache::load(std::string_view path, std::string& error) {
    auto it = textures_.find(path);
    // A texture whose renderer has gone is loaded again for the one in use now.
    if (it != textures_.end() && it->second->renderer()) {
        return it->second;
    }
    Renderer* r = renderer();
    auto full = assets::resolve(path);
    if (!r) {
        error = "no renderer to load it with";
    } else if (!full) {
        error = "the path leaves the asset root";
    } else if (!assets::exists(path)) {
        error = "file not found";
    } else if (auto image = Image::load(*full, error); !image) {
        error = "cannot decode: " + error;
    } else if (RefPtr<Texture> tex = r->createTexture(*image); !tex) {
        error = "the renderer cannot hold it";
    } else {
        textures_[std::string(path)] = tex;
        return tex;
    }
    return nullptr;
}

bool TextureCache::contains(std::string_view path) const {
    return textures_.find(path) != textures_.end();
}

size_t TextureCache::totalBytes() const {
    size_t sum = 0;
    for (const auto& [path, tex] : textures_) {
        sum += tex->bytes();
    }
    return sum;
}

}  // namespace qb
