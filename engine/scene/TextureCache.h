#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/scene/Texture.h"

namespace qb {

class Renderer;

// Textures by asset path, decoded once. Paths resolve inside the asset root only.
class TextureCache {
public:
    // Without a renderer the cache uses the current stage's, looked up at each load, so the host
    // may install the renderer after the stage is made.
    explicit TextureCache(Renderer* renderer = nullptr) : renderer_(renderer) {}

    // Null, with one log line naming the file and the cause, when the file is missing, damaged,
    // outside the asset root, or there is no renderer.
    RefPtr<Texture> get(std::string_view path);
    // As get, but says the cause in `error` instead of logging it.
    RefPtr<Texture> load(std::string_view path, std::string& error);
    bool contains(std::string_view path) const;
    // Lets go of every texture. One that something else still holds (a screen on its way out
    // still shows it) is shared again if it is asked for before that lets go of it too, rather
    // than decoded a second time: the sheet both the map and a level show, on the way into it.
    void clear();
    // Lets go of the textures let go of that nothing else holds any more (once a tick).
    void dropUnheld();
    size_t count() const { return textures_.size(); }
    // RGBA bytes of every cached texture.
    size_t totalBytes() const;

private:
    Renderer* renderer() const;

    Renderer* renderer_;
    std::map<std::string, RefPtr<Texture>, std::less<>> textures_;
    std::map<std::string, RefPtr<Texture>, std::less<>> letGo_;
};

}  // namespace qb
