#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/scene/SpriteFrame.h"

namespace qb {

class TextureCache;

// Sprite-sheet frames by name. A sheet is a property list ("quibbleton-sheet-1") naming its PNG,
// relative to the sheet's folder, and the frames' rectangles in it (pixels, origin top-left).
class SpriteFrameCache {
public:
    // Without a texture cache the sheets' pictures go through the current stage's.
    explicit SpriteFrameCache(TextureCache* textures = nullptr) : textures_(textures) {}

    // Loads every frame of the sheet at the asset path `plistPath`; a sheet already loaded is
    // not read again. A missing or damaged sheet or picture adds nothing and gives false with
    // one log line naming the file and the cause.
    bool addSheet(std::string_view plistPath);
    // A later frame of the same name replaces the earlier one (with a warning).
    void addFrame(std::string_view name, RefPtr<SpriteFrame> frame);
    // Null when absent.
    RefPtr<SpriteFrame> frame(std::string_view name) const;
    bool has(std::string_view name) const;
    void clear();
    size_t count() const { return frames_.size(); }

private:
    TextureCache* textures() const;

    TextureCache* textures_;
    std::map<std::string, RefPtr<SpriteFrame>, std::less<>> frames_;
    std::set<std::string, std::less<>> sheets_;
};

}  // namespace qb
