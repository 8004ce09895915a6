/*
 * Loads textures by path and shares them through two maps: textures_ holds the cached ones, letGo_
 * those that clear() gave up but something else may still hold. load() looks in both before it
 * asks the renderer to load the file, and a texture found in letGo_ moves back to textures_.
 */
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

void TextureCache::clear() {
    for (auto& [path, tex] : textures_) {
        // A texture already waiting under the same path is replaced by the newer one.
        letGo_.insert_or_assign(path, std::move(tex));
    }
    textures_.clear();
    dropUnheld();
}

void TextureCache::dropUnheld() {
    // A count of 1 is the map's own reference, so nobody else holds the texture.
    std::erase_if(letGo_, [](const auto& entry) { return entry.second->refCount() <= 1; });
}

RefPtr<Texture> TextureCache::load(std::string_view path, std::string& error) {
    auto it = textures_.find(path);
    // A texture whose renderer has gone is loaded again for the one in use now.
    if (it != textures_.end() && it->second->renderer()) {
        return it->second;
    }
    if (auto held = letGo_.find(path); held != letGo_.end()) {
        RefPtr<Texture> tex = held->second;
        letGo_.erase(held);
        // With the map entry erased, `tex` is one reference; a count of 2 or more means someone
        // outside still holds the texture.
        if (tex->renderer() && tex->refCount() > 1) {
            textures_[std::string(path)] = tex;
            return tex;
        }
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

// Textures waiting in letGo_ are not counted.
size_t TextureCache::totalBytes() const {
    size_t sum = 0;
    for (const auto& [path, tex] : textures_) {
        sum += tex->bytes();
    }
    return sum;
}

}  // namespace qb
