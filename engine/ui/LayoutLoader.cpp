/*
 * Builds widget trees from JSON layout files. A load takes the parsed document from a shared
 * cache, from what a worker read ahead, or from disk, then adds the sheets it lists to the current
 * stage's frame cache, and only then walks the widget objects, since pictures are looked up there
 * by name. Field readers check each value and throw an error that carries its place in the file;
 * the public load catches it, logs one line and returns null. Parsed documents stay cached between
 * loads until the shared state is released.
 */
#include "engine/ui/LayoutLoader.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/scene/ReadAhead.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"

namespace qb {

namespace {

using json = nlohmann::json;

constexpr std::string_view kFormat = "quibbleton-layout-1";
// Far beyond any screen; it keeps a hostile file from exhausting the stack.
constexpr int kMaxDepth = 64;

// Where in the file (a JSON pointer), which widget, and why.
struct LayoutError {
    // Empty when the error concerns the file as a whole; the widget below is empty until a valid
    // name has been read.
    std::string pointer;
    std::string widget;
    std::string cause;
};

// Being noreturn, it lets callers such as choice and makeTyped end on a failure without a dummy
// return value.
[[noreturn]] void fail(std::string pointer, std::string cause, std::string widget = {}) {
    throw LayoutError{std::move(pointer), std::move(widget), std::move(cause)};
}

// Keyed by the path exactly as the caller gave it; std::less<> allows lookup by string_view
// without building a string. The map has no lock, so the read-ahead worker must not touch it: its
// results enter through parse. The shared pointers keep a document alive for a load that holds it
// even if the map is cleared.
std::map<std::string, std::shared_ptr<const json>, std::less<>>& parsedFiles() {
    static std::map<std::string, std::shared_ptr<const json>, std::less<>> files;
    return files;
}

// One list serves all widget types, so a known field that a type does not use, such as "percent"
// on a Panel, passes without a warning. A newly supported widget field has to be added here, or
// each use of it is reported as ignored.
const std::set<std::string, std::less<>>& knownFields() {
    static const std::set<std::string, std::less<>> fields = {
        "type",      "name",    "tag",          "position",       "anchor", "size",
        "z",         "visible", "touchEnabled", "swallowTouches", "scale",  "rotation",
        "opacity",   "color",   "userData",     "image",          "normal", "pressed",
        "disabled",  "text",    "fontSize",     "font",           "align",  "percent",
        "direction", "children"};
    return fields;
}

bool validName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    // The check goes byte by byte over ASCII ranges, so it does not depend on the locale and
    // refuses any non-ASCII UTF-8 letter.
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Reads the fields of one widget object; every failure names the field's pointer and the widget.
class Fields {
public:
    // Keeps a reference to the object, not a copy: the parsed document must outlive this reader.
    Fields(const json& obj, std::string pointer) : obj_(obj), pointer_(std::move(pointer)) {}

    void setWidget(std::string name) { widget_ = std::move(name); }
    const std::string& pointer() const { return pointer_; }
    std::string at(std::string_view key) const { return pointer_ + "/" + std::string(key); }

    // An empty key points at the object itself, which is how a missing field is reported, as it
    // has no place of its own in the file.
    [[noreturn]] void failAt(std::string_view key, std::string cause) const {
        fail(key.empty() ? pointer_ : at(key), std::move(cause), widget_);
    }

    // Null means the key is absent. A field written as JSON null is present, so it fails the type
    // checks of the readers below instead of taking their fallback.
    const json* get(std::string_view key) const {
        auto it = obj_.find(key);
        return it == obj_.end() ? nullptr : &*it;
    }

    std::string requiredString(std::string_view key) const {
        const json* v = get(key);
        if (!v) {
            failAt("", "missing required field \"" + std::string(key) + "\"");
        }
        return stringValue(key, *v);
    }

    std::string string(std::string_view key, std::string fallback = {}) const {
        const json* v = get(key);
        return v ? stringValue(key, *v) : fallback;
    }

    // Bounds are inclusive, and hi must not be negative because it is cast to unsigned for the
    // comparison. A number with a fraction part, even 1.0, is not an integer here. For example
    // 3000000000 parses as unsigned, exceeds the default hi of 2147483647 and fails rather than
    // wrapping. The range appears in the message only when lo was given.
    int integer(std::string_view key, int fallback, int lo = INT_MIN, int hi = INT_MAX) const {
        const json* v = get(key);
        if (!v) {
            return fallback;
        }
        // Non-negative numbers parse as unsigned; compared as such, a huge one cannot wrap.
        bool ok = v->is_number_integer() &&
                  (v->is_number_unsigned()
                       ? (lo <= 0 || v->get<uint64_t>() >= static_cast<uint64_t>(lo)) &&
                             v->get<uint64_t>() <= static_cast<uint64_t>(hi)
                       : v->get<int64_t>() >= lo && v->get<int64_t>() <= hi);
        if (!ok) {
            failAt(key, lo == INT_MIN ? "expected an integer"
                                      : "expected an integer from " + std::to_string(lo) + " to " +
                                            std::to_string(hi));
        }
        return static_cast<int>(v->get<int64_t>());
    }

    float number(std::string_view key, float fallback) const {
        const json* v = get(key);
        return v ? numberValue(at(key), *v) : fallback;
    }

    bool boolean(std::string_view key, bool fallback) const {
        const json* v = get(key);
        if (!v) {
            return fallback;
        }
        if (!v->is_boolean()) {
            failAt(key, "expected true or false");
        }
        return v->get<bool>();
    }

    Vec2 pair(std::string_view key, Vec2 fallback) const {
        const json* v = get(key);
        if (!v) {
            return fallback;
        }
        if (!v->is_array() || v->size() != 2) {
            failAt(key, "expected an array of two numbers");
        }
        // Each element gets its own pointer, so a bad second number in "size" of the root is
        // reported at /root/size/1.
        return {numberValue(at(key) + "/0", (*v)[0]), numberValue(at(key) + "/1", (*v)[1])};
    }

    Color3 color(std::string_view key) const {
        const json* v = get(key);
        if (!v) {
            return Color3::white();
        }
        // Indexes the array directly, so it may run only after the size check below. An unsigned
        // value too large for int64_t turns negative in the conversion and is refused by the lower
        // bound.
        auto channel = [&](size_t i) -> uint8_t {
            const json& c = (*v)[i];
            if (!c.is_number_integer() || c.get<int64_t>() < 0 || c.get<int64_t>() > 255) {
                failAt(key, "expected [r, g, b] with integers from 0 to 255");
            }
            return static_cast<uint8_t>(c.get<int64_t>());
        };
        if (!v->is_array() || v->size() != 3) {
            failAt(key, "expected [r, g, b] with integers from 0 to 255");
        }
        return {channel(0), channel(1), channel(2)};
    }

    // One of `choices` (lower case); `fallback` when absent.
    int choice(std::string_view key, std::initializer_list<std::string_view> choices,
               int fallback) const {
        // The result is the position in `choices`, so callers depend on the order they pass. The
        // match is case-sensitive: "Left" is not "left".
        const json* v = get(key);
        if (!v) {
            return fallback;
        }
        std::string s = stringValue(key, *v);
        int i = 0;
        std::string list;
        for (std::string_view c : choices) {
            if (s == c) {
                return i;
            }
            // Only the first entry sees i at 0 and gets no comma, so the list reads "left",
            // "center", "right". It is complete only when nothing matched, which is the one case
            // that uses it.
            list += (i++ ? ", \"" : "\"") + std::string(c) + "\"";
        }
        failAt(key, "\"" + s + "\" is not one of " + list);
    }

private:
    std::string stringValue(std::string_view key, const json& v) const {
        if (!v.is_string()) {
            failAt(key, "expected a string");
        }
        return v.get<std::string>();
    }

    // Takes a full pointer instead of a key because pair passes the places of array elements.
    float numberValue(const std::string& pointer, const json& v) const {
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            fail(pointer, "expected a number", widget_);
        }
        return static_cast<float>(v.get<double>());
    }

    const json& obj_;
    std::string pointer_;
    std::string widget_;
};

// Turns one layout's widget objects into widgets, depth first. It keeps only a view of the file
// name and a reference to the frame cache, so both must outlive it.
class TreeBuilder {
public:
    TreeBuilder(std::string_view file, SpriteFrameCache& frames) : file_(file), frames_(frames) {}

    // The root has depth 0 and each level of children adds one, so depth 64 is still accepted and
    // 65 fails. The check comes before any recursion. Common fields are applied here, after
    // makeTyped has handled those that belong to the type.
    RefPtr<Widget> build(const json& node, const std::string& pointer, int depth) {
        if (!node.is_object()) {
            fail(pointer, "expected a widget object");
        }
        if (depth > kMaxDepth) {
            fail(pointer, "widgets nest deeper than " + std::to_string(kMaxDepth) + " levels");
        }
        Fields f(node, pointer);
        std::string type = f.requiredString("type");
        std::string name = f.requiredString("name");
        if (!validName(name)) {
            f.failAt("name",
                     "\"" + name + "\" is not a widget name (letters, digits, '_' and '-' only)");
        }
        // From here on errors name the widget; failures in "type" or "name" above carry the
        // pointer only.
        f.setWidget(name);
        // Unknown fields only warn, so a misspelt optional field leaves its default in force and
        // the layout still loads.
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (!knownFields().count(it.key())) {
                log::warn("layout '" + std::string(file_) + "': " + f.at(it.key()) + " (widget '" +
                          name + "'): unknown field ignored");
            }
        }

        RefPtr<Widget> w = makeTyped(type, f);
        w->setName(name);
        w->setTag(f.integer("tag", -1));
        // Set only when present, so that a widget type keeps its own default anchor.
        if (f.get("anchor")) {
            w->setAnchor(f.pair("anchor", {}));
        }
        w->setPosition(f.pair("position", {0, 0}));
        Vec2 scale = f.pair("scale", {1, 1});
        w->setScale(scale.x, scale.y);
        w->setRotation(f.number("rotation", 0));
        w->setLocalZOrder(f.integer("z", 0));
        w->setVisible(f.boolean("visible", true));
        // The fallback is the state the new widget already has, so each type keeps its own
        // default. By contrast, swallowTouches is set to true when the field is absent.
        w->setTouchEnabled(f.boolean("touchEnabled", w->isTouchEnabled()));
        w->setSwallowTouches(f.boolean("swallowTouches", true));
        w->setOpacity(static_cast<uint8_t>(f.integer("opacity", 255, 0, 255)));
        w->setColor(f.color("color"));
        w->setUserData(f.string("userData"));

        if (const json* children = f.get("children")) {
            if (!children->is_array()) {
                f.failAt("children", "expected an array of widgets");
            }
            // Children are added in file order. Pointers grow with the nesting: the first child of
            // the root's third child is /root/children/2/children/0.
            for (size_t i = 0; i < children->size(); ++i) {
                RefPtr<Widget> child =
                    build((*children)[i], f.at("children") + "/" + std::to_string(i), depth + 1);
                // The child already carries the "z" read from its own object; passing it on keeps
                // that order when it joins the parent.
                int z = child->localZOrder();
                w->addChild(child, z);
            }
        }
        return w;
    }

private:
    RefPtr<Widget> makeTyped(const std::string& type, const Fields& f) {
        if (type == "Panel") {
            RefPtr<Panel> p = Panel::create();
            p->setContentSize(sizeField(f, "size"));
            p->setBackground(frame(f, "image", false));
            return p;
        }
        if (type == "ImageView") {
            RefPtr<ImageView> v = ImageView::create();
            // "size" is not read for this type, because an ImageView's content size follows its
            // picture.
            v->setSpriteFrame(frame(f, "image", true));
            return v;
        }
        if (type == "Button") {
            RefPtr<Button> b = Button::create();
            // Absent pressed and disabled pictures arrive as null and follow the normal one. C++
            // leaves the evaluation order of these arguments open, so with several bad names it is
            // not fixed which one is reported.
            b->setPictures(frame(f, "normal", true), frame(f, "pressed", false),
                           frame(f, "disabled", false));
            // Without "text" there is no caption, and "font" and "fontSize" are then not checked
            // either.
            if (f.get("text")) {
                b->setTitleText(f.string("text"), fontPath(f), fontSize(f));
            }
            return b;
        }
        if (type == "Text") {
            // The index is cast straight to TextAlign, so the choices must stay in the order of
            // that enum's values.
            auto align = static_cast<TextAlign>(
                f.choice("align", {"left", "center", "right"}, static_cast<int>(TextAlign::Left)));
            return Text::create(f.string("text"), fontPath(f), fontSize(f), align,
                                sizeField(f, "size"));
        }
        if (type == "LoadingBar") {
            RefPtr<LoadingBar> bar = LoadingBar::create();
            bar->setSpriteFrame(frame(f, "image", true));
            float percent = f.number("percent", 0);
            if (percent < 0 || percent > 100) {
                f.failAt("percent", "expected a number from 0 to 100");
            }
            bar->setPercent(percent);
            bar->setDirection(f.choice("direction", {"left", "right"}, 0) == 0
                                  ? LoadingBar::Direction::Left
                                  : LoadingBar::Direction::Right);
            return bar;
        }
        f.failAt("type", "unknown widget type \"" + type +
                             "\" (expected Panel, Button, ImageView, Text or LoadingBar)");
    }

    // An optional picture that is absent or an empty string gives null. A name that is given must
    // be found, even for an optional picture. The search covers the stage's whole frame cache, not
    // just the sheets this layout lists.
    RefPtr<SpriteFrame> frame(const Fields& f, std::string_view key, bool required) {
        std::string name = required ? f.requiredString(key) : f.string(key);
        if (name.empty()) {
            if (required) {
                f.failAt(key, "empty frame name");
            }
            return nullptr;
        }
        RefPtr<SpriteFrame> found = frames_.frame(name);
        if (!found) {
            f.failAt(key, "frame \"" + name + "\" is in no loaded sheet");
        }
        return found;
    }

    static Size sizeField(const Fields& f, std::string_view key) {
        Vec2 s = f.pair(key, {0, 0});
        if (s.x < 0 || s.y < 0) {
            f.failAt(key, "a size cannot be negative");
        }
        return {s.x, s.y};
    }

    static int fontSize(const Fields& f) {
        return f.integer("fontSize", Text::kDefaultFontSize, 1, 512);
    }

    // The default font is the game's own; a font the file names must be there.
    static std::string fontPath(const Fields& f) {
        // The default font is returned without a check that the file exists; only a font named in
        // the layout is checked.
        if (!f.get("font")) {
            return std::string(Text::kDefaultFont);
        }
        std::string font = f.string("font");
        if (!assets::resolve(font)) {
            f.failAt("font", "font path \"" + font + "\" leaves the asset root");
        }
        if (!assets::exists(font)) {
            f.failAt("font", "font file \"" + font + "\" not found");
        }
        return font;
    }

    std::string_view file_;
    SpriteFrameCache& frames_;
};

// Adds a sheet to the cache. Its own error lines are folded into the cause, so that a failure
// reads as one line that names the layout too; its other lines pass on unchanged.
bool addSheet(SpriteFrameCache& frames, const std::string& path, std::string& cause) {
    std::vector<LogCapture::Line> lines;
    bool ok;
    {
        // The capture must end with this block, before the lines are written out below, or they
        // would be captured again. The lines are copied out because the capture object is gone by
        // then.
        LogCapture held;
        ok = frames.addSheet(path);
        lines = held.lines();
    }
    for (auto& l : lines) {
        if (l.level == LogLevel::Error) {
            cause += (cause.empty() ? "" : "; ") + l.text;
        } else {
            log::write(l.level, l.tag, l.text);
        }
    }
    if (!ok && cause.empty()) {
        cause = "sprite sheet '" + path + "' could not be loaded";
    }
    return ok;
}

using ParsedLayout = std::shared_ptr<const json>;

// Tries the cache, then the read-ahead result, then the disk. A file that cannot be read or parsed
// is not cached, so the next load tries it again.
std::shared_ptr<const json> parse(std::string_view path) {
    auto& files = parsedFiles();
    if (auto it = files.find(path); it != files.end()) {
        return it->second;
    }
    if (!assets::resolve(path)) {
        fail("", "the path leaves the asset root");
    }
    // The cast gives null when nothing was read ahead or when the entry holds another type, such
    // as a sheet; the disk read then follows. The type must match exactly what readAhead stores.
    if (auto ahead = ReadAhead::take(path); auto* read = std::any_cast<ParsedLayout>(&ahead)) {
        files.emplace(std::string(path), *read);
        return *read;
    }
    std::optional<std::string> text = assets::readText(path);
    if (!text) {
        fail("", "file not found or unreadable");
    }
    json doc;
    try {
        doc = json::parse(*text);
    } catch (const json::parse_error& e) {
        // what() starts with the library's own tag; the rest says where and why.
        std::string why = e.what();
        if (auto pos = why.find("] "); pos != std::string::npos) {
            why = why.substr(pos + 2);
        }
        fail("", "not valid JSON: " + why);
    }
    auto shared = std::make_shared<const json>(std::move(doc));
    // Cached before the format and the widgets are checked, so a file that parses but breaks those
    // rules fails again from memory until the cache is cleared.
    files.emplace(std::string(path), shared);
    return shared;
}

// Reads and parses what LayoutLoader::prepare asks for, on a worker: only files that read and
// parse cleanly are kept; the rest is left to the loads, which give their messages.
void readAhead(const std::vector<std::string>& layouts, const std::vector<std::string>& sheets,
               std::vector<ReadAhead::File>& out) {
    // Several layouts may list the same sheet; comparing paths as plain text avoids reading one
    // twice.
    auto have = [&out](const std::string& path) {
        return std::any_of(out.begin(), out.end(),
                           [&](const ReadAhead::File& f) { return f.path == path; });
    };
    auto readSheet = [&](const std::string& path) {
        if (have(path)) {
            return;
        }
        std::optional<std::string> text = assets::readText(path);
        std::string error;
        // The error text is dropped on purpose here: the later load meets the same problem and
        // reports it.
        if (auto sheet = text ? SpriteFrameCache::readSheet(*text, error) : std::nullopt) {
            out.push_back({path, std::move(*text), std::move(*sheet)});
        }
    };
    for (const std::string& path : layouts) {
        std::optional<std::string> text = have(path) ? std::nullopt : assets::readText(path);
        if (!text) {
            continue;
        }
        // The last argument turns exceptions off: bad JSON comes back as a discarded value, which
        // the next check skips.
        auto doc = std::make_shared<const json>(json::parse(*text, nullptr, false));
        if (doc->is_discarded()) {
            continue;
        }
        out.push_back({path, std::move(*text), ParsedLayout(doc)});
        // Points into the document that `doc` keeps alive, so it stays valid while readSheet makes
        // `out` grow and move its entries.
        const json* listed =
            doc->is_object() && doc->contains("sheets") ? &(*doc)["sheets"] : nullptr;
        if (listed && listed->is_array()) {
            for (const json& s : *listed) {
                if (s.is_string() && assets::resolve(s.get<std::string>())) {
                    readSheet(s.get<std::string>());
                }
            }
        }
    }
    for (const std::string& path : sheets) {
        readSheet(path);
    }
}

RefPtr<Widget> loadOrThrow(std::string_view path) {
    Stage* stage = Stage::current();
    if (!stage) {
        fail("", "no stage to hold its sprite frames");
    }
    // This local pointer keeps the document alive while the readers and the builder below hold
    // references into it.
    std::shared_ptr<const json> doc = parse(path);
    if (!doc->is_object()) {
        fail("", "expected a JSON object at the top");
    }
    Fields top(*doc, "");
    const json* format = top.get("format");
    if (!format) {
        fail("", "missing required field \"format\"");
    }
    if (!format->is_string() || format->get<std::string>() != kFormat) {
        fail("/format", "expected \"" + std::string(kFormat) + "\"");
    }
    SpriteFrameCache& frames = stage->frames();
    // The list is optional. Sheets are added in order and before the root is built, because
    // widgets look up their frames by name. Those already added stay in the cache if a later step
    // fails.
    if (const json* sheets = top.get("sheets")) {
        if (!sheets->is_array()) {
            fail("/sheets", "expected an array of sheet paths");
        }
        for (size_t i = 0; i < sheets->size(); ++i) {
            std::string where = "/sheets/" + std::to_string(i);
            const json& s = (*sheets)[i];
            if (!s.is_string()) {
                fail(where, "expected a string");
            }
            std::string sheet = s.get<std::string>();
            if (!assets::resolve(sheet)) {
                fail(where, "sheet path \"" + sheet + "\" leaves the asset root");
            }
            std::string cause;
            if (!addSheet(frames, sheet, cause)) {
                fail(where, cause);
            }
        }
    }
    const json* root = top.get("root");
    if (!root) {
        fail("", "missing required field \"root\"");
    }
    return TreeBuilder(path, frames).build(*root, "/root", 0);
}

}  // namespace

RefPtr<Widget> LayoutLoader::load(std::string_view path) {
    std::string head = "layout '" + std::string(path) + "': ";
    try {
        return loadOrThrow(path);
    } catch (const LayoutError& e) {
        // The parts join into one line, for example: layout 'a.json': /root/size (widget 'box'):
        // expected an array of two numbers. When both pointer and widget are empty, the cause
        // follows the file name directly.
        std::string where = e.pointer;
        if (!e.widget.empty()) {
            where += (where.empty() ? "" : " ") + std::string("(widget '") + e.widget + "')";
        }
        log::error(head + where + (where.empty() ? "" : ": ") + e.cause);
    } catch (const std::exception& e) {
        // LayoutError does not derive from std::exception, so this second handler is needed for
        // what the libraries throw; either way the caller gets null.
        log::error(head + e.what());
    }
    return nullptr;
}

void LayoutLoader::prepare(std::vector<std::string> layouts, std::vector<std::string> sheets) {
    // The lists are moved into the closure so that the worker owns them after this call has
    // returned. Its results reach a later load through ReadAhead::take.
    ReadAhead::start([layouts = std::move(layouts), sheets = std::move(sheets)](auto& out) {
        readAhead(layouts, sheets, out);
    });
}

void LayoutLoader::releaseSharedState() {
    // The next load of each path goes back to read-ahead or disk, and so sees a changed file.
    parsedFiles().clear();
}

size_t LayoutLoader::cachedFileCount() {
    return parsedFiles().size();
}

}  // namespace qb
