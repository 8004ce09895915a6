#include "engine/scene/TextureCache.h"

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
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
    if (!r) {
        error = "no renderer to load it with";
        return nullptr;
    }
    auto full = assets::locate(path, error);
    if (!full) {
        return nullptr;
    }
    RefPtr<Texture> tex = r->loadTexture(*full, error);
    if (!tex) {
        return nullptr;
    }
    textures_[std::string(path)] = tex;
    return tex;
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
