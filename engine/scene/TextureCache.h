#pragma once

namespace qb {

// Textures by path, loaded once. (Filled in by the render work.)
class TextureCache {
public:
    void clear() {}
};

}  // namespace qb
