#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

    // A sheet's file as read, before its picture is loaded.
    struct Sheet {
        struct Frame {
            std::string name;
            Rect rect;
        };
        std::string image;  // relative to the sheet's folder
        int width = 0;
        int height = 0;
        std::vector<Frame> frames;
    };
    // The sheet the text describes; on failure `error` names the cause. Safe on any thread.
    static std::optional<Sheet> readSheet(const std::string& text, std::string& error);

    // Loads every frame of the sheet at the asset path `plistPath`; a sheet already loaded is
    // not read again, one read ahead (ReadAhead) is taken as read. A missing or damaged sheet or
    // picture adds nothing and gives false with one log line naming the file and the cause.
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
