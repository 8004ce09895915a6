/*
 * Turns sprite-sheet property lists into named frames that share one texture. addSheet drives the
 * work: it takes a sheet that ReadAhead has parsed, or reads the text and parses it with
 * readSheet, then loads the picture through a texture cache and registers the frames with
 * addFrame. Parsing touches no cache, so it can run ahead on a worker, while the frame and sheet
 * tables are changed without a lock. Frames go in only after every check has passed, so a failed
 * sheet leaves both tables as they were.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/scene/ReadAhead.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextureCache.h"

namespace qb {

namespace {

constexpr std::string_view kSheetFormat = "quibbleton-sheet-1";

// The <key>/<value> pairs of a property-list <dict>.
std::map<std::string, pugi::xml_node, std::less<>> entries(pugi::xml_node dict) {
    std::map<std::string, pugi::xml_node, std::less<>> out;
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        // The value is whatever node follows the key. If a value is left out, the next <key> lands
        // here, and the type checks in stringEntry and intEntry then treat the entry as absent. A
        // repeated key keeps its last value. The nodes point into the parsed document, so the map
        // must not outlive it.
        pugi::xml_node v = k.next_sibling();
        if (v) {
            out[k.child_value()] = v;
        }
    }
    return out;
}

std::optional<std::string> stringEntry(const std::map<std::string, pugi::xml_node, std::less<>>& d,
                                       std::string_view key) {
    auto it = d.find(key);
    if (it == d.end() || std::strcmp(it->second.name(), "string") != 0) {
        return std::nullopt;
    }
    return std::string(it->second.child_value());
}

std::optional<int> intEntry(const std::map<std::string, pugi::xml_node, std::less<>>& d,
                            std::string_view key) {
    auto it = d.find(key);
    if (it == d.end() || std::strcmp(it->second.name(), "integer") != 0) {
        return std::nullopt;
    }
    std::string_view text = it->second.child_value();
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12" passes, while "12px", " 12", an empty value and
    // one too big for an int all count as absent.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Checks run from the outside in, and the first failure sets `error` and ends the parse, so a
// partly read sheet is never returned. Strings are copied into the Sheet because the XML document
// dies with this call.
std::optional<SpriteFrameCache::Sheet> SpriteFrameCache::readSheet(const std::string& text,
                                                                   std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        error = std::string("not valid XML (") + parsed.description() + " at byte " +
                std::to_string(parsed.offset) + ")";
        return std::nullopt;
    }
    pugi::xml_node root = doc.child("plist").child("dict");
    if (!root) {
        error = "no <plist><dict> at the top";
        return std::nullopt;
    }
    auto top = entries(root);
    // A missing format entry is an empty optional, which equals no string, so it is refused here
    // too.
    if (stringEntry(top, "format") != std::string(kSheetFormat)) {
        error = "format is not " + std::string(kSheetFormat);
        return std::nullopt;
    }
    Sheet sheet;
    auto image = stringEntry(top, "image");
    auto width = intEntry(top, "width");
    auto height = intEntry(top, "height");
    if (!image || image->empty()) {
        error = "no image named";
        return std::nullopt;
    }
    if (!width || !height || *width <= 0 || *height <= 0) {
        error = "width and height must be positive integers";
        return std::nullopt;
    }
    sheet.image = *image;
    sheet.width = *width;
    sheet.height = *height;
    auto frames = top.find("frames");
    if (frames == top.end() || std::strcmp(frames->second.name(), "array") != 0) {
        error = "no frames array";
        return std::nullopt;
    }
    int index = 0;
    for (pugi::xml_node f = frames->second.first_child(); f; f = f.next_sibling(), ++index) {
        auto d = entries(f);
        auto name = stringEntry(d, "name");
        auto x = intEntry(d, "x"), y = intEntry(d, "y"), w = intEntry(d, "w"), h = intEntry(d, "h");
        std::string which = "frame " + std::to_string(index);
        if (std::strcmp(f.name(), "dict") != 0 || !name || name->empty()) {
            error = which + " has no name";
            return std::nullopt;
        }
        which += " ('" + *name + "')";
        if (!x || !y || !w || !h) {
            error = which + " needs integer x, y, w and h";
            return std::nullopt;
        }
        // Subtracting keeps the test free of overflow, which x + w could hit; the sign checks must
        // come first for that to hold. With width 256 and w 64, x = 192 still fits and x = 193 is
        // refused.
        if (*x < 0 || *y < 0 || *w <= 0 || *h <= 0 || *x > sheet.width - *w ||
            *y > sheet.height - *h) {
            error = which + " lies outside the " + std::to_string(sheet.width) + " x " +
                    std::to_string(sheet.height) + " image";
            return std::nullopt;
        }
        sheet.frames.push_back({*name, Rect(static_cast<float>(*x), static_cast<float>(*y),
                                            static_cast<float>(*w), static_cast<float>(*h))});
    }
    return sheet;
}

TextureCache* SpriteFrameCache::textures() const {
    if (textures_) {
        return textures_;
    }
    // Looked up on each call, so the cache can be built before there is a stage.
    Stage* s = Stage::current();
    return s ? &s->textures() : nullptr;
}

bool SpriteFrameCache::addSheet(std::string_view plistPath) {
    // Only sheets that loaded fully are listed, so one that failed is tried again on the next
    // call.
    if (sheets_.count(plistPath)) {
        return true;
    }
    auto fail = [&](const std::string& cause) {
        log::error("sprite sheet '" + std::string(plistPath) + "': " + cause);
        return false;
    };
    if (!assets::resolve(plistPath)) {
        return fail("the path leaves the asset root");
    }
    std::string error;
    std::optional<Sheet> sheet;
    // The cast gives null for an empty result or another type, and the sheet is then read and
    // parsed here.
    if (auto ahead = ReadAhead::take(plistPath); auto* read = std::any_cast<Sheet>(&ahead)) {
        sheet = std::move(*read);
    } else {
        auto text = assets::readText(plistPath);
        if (!text) {
            return fail("file not found");
        }
        sheet = readSheet(*text, error);
        if (!sheet) {
            return fail(error);
        }
    }
    TextureCache* cache = textures();
    if (!cache) {
        return fail("no texture cache to load its image with");
    }
    std::string imagePath = assets::folderOf(plistPath) + sheet->image;
    RefPtr<Texture> tex = cache->load(imagePath, error);
    if (!tex) {
        return fail("image '" + imagePath + "': " + error);
    }
    // The rectangles were checked against the size the sheet states, so they fit the real picture
    // only if the two sizes agree.
    if (tex->width() != sheet->width || tex->height() != sheet->height) {
        return fail("image '" + imagePath + "' is " + std::to_string(tex->width()) + " x " +
                    std::to_string(tex->height()) + ", the sheet says " +
                    std::to_string(sheet->width) + " x " + std::to_string(sheet->height));
    }
    for (auto& f : sheet->frames) {
        addFrame(f.name, SpriteFrame::create(tex, f.rect, f.name));
    }
    sheets_.insert(std::string(plistPath));
    return true;
}

void SpriteFrameCache::addFrame(std::string_view name, RefPtr<SpriteFrame> frame) {
    if (!frame) {
        log::warn("sprite frame '" + std::string(name) + "': null frame ignored");
        return;
    }
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        log::warn("sprite frame '" + std::string(name) + "' defined twice; the later one wins");
        // Only later lookups see the new frame; whoever already holds the old one keeps it alive.
        it->second = std::move(frame);
        return;
    }
    frames_.emplace(std::string(name), std::move(frame));
}

RefPtr<SpriteFrame> SpriteFrameCache::frame(std::string_view name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

bool SpriteFrameCache::has(std::string_view name) const {
    return frames_.find(name) != frames_.end();
}

// Both tables must go together: a path left in sheets_ would make addSheet report success without
// adding its frames.
void SpriteFrameCache::clear() {
    frames_.clear();
    sheets_.clear();
}

}  // namespace qb
