/*
 * Checks a layout in two stages: it first gathers the frames of the sheets that the layout lists,
 * then walks the widget tree and tests each widget's fields against the schema and against those
 * frames. The order matters, because a picture can only be looked up once the sheets have been
 * gathered. Most faults are reported without stopping, so one run shows as many as it can. Errors
 * make the result false, while warnings are only reported. The state of a run is reset at its
 * start, so one validator can check several layouts in turn.
 */
#include "LayoutValidator.h"

#include <nlohmann/json.hpp>

#include "FileUtil.h"

namespace assetc {

using nlohmann::json;

namespace {

// As deep as the engine's loader goes.
constexpr int kMaxDepth = 64;

// The error message in `widget` spells these names out again, so a new type has to be added in
// both places.
const std::set<std::string> kTypes = {"Panel", "Button", "ImageView", "Text", "LoadingBar"};

// A key missing here draws only a warning. The list is shared by all widget types, so "fontSize"
// on a Panel passes without one.
const std::set<std::string> kKeys = {"type",     "name",    "tag",      "position",     "anchor",
                                     "size",     "z",       "visible",  "touchEnabled", "scale",
                                     "rotation", "opacity", "color",    "userData",     "image",
                                     "normal",   "pressed", "disabled", "text",         "fontSize",
                                     "font",     "align",   "percent",  "direction",    "children"};

// Plain ASCII ranges, so the result does not depend on the locale.
bool wellFormedName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool numbers(const json& v, std::size_t count) {
    if (!v.is_array() || v.size() != count) {
        return false;
    }
    for (const json& n : v) {
        if (!n.is_number()) {
            return false;
        }
    }
    return true;
}

bool byteTriple(const json& v) {
    if (!v.is_array() || v.size() != 3) {
        return false;
    }
    for (const json& n : v) {
        // The type is tested first, so 1.0 is refused as a floating-point value. An unsigned value
        // too big for long long turns negative in the conversion and is refused as well.
        if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > 255) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Both arguments are kept as references, so they must outlive the validator.
LayoutValidator::LayoutValidator(const SheetCatalog& s, const std::set<std::string>& f)
    : sheets(s), files(f) {}

// The one place that clears `clean`; errors sent straight to the report must return false
// themselves.
void LayoutValidator::fail(const std::string& where, const std::string& message) {
    report->error(file + ": " + where + message);
    clean = false;
}

void LayoutValidator::warn(const std::string& where, const std::string& message) {
    report->warning(file + ": " + where + message);
}

bool LayoutValidator::validate(const std::string& text, const std::string& name, Report& r) {
    file = name;
    report = &r;
    clean = true;
    frameSheet.clear();
    listed.clear();
    json doc;
    try {
        // A syntax error ends the run at once, as there is no document to walk.
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        r.error(file + ":" + std::to_string(lineOfOffset(text, e.byte)) + ": not valid JSON (" +
                e.what() + ")");
        return false;
    }
    if (!doc.is_object()) {
        fail("", "a layout is a JSON object");
        return false;
    }
    // A missing "format" reads as null, which differs from the string, so it fails like a wrong
    // one. Checking goes on either way.
    if (doc.value("format", json()) != "quibbleton-layout-1") {
        fail("", "\"format\" must be \"quibbleton-layout-1\"");
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "format" && key != "sheets" && key != "root") {
            warn("", "unknown field \"" + key + "\" is ignored");
        }
    }
    if (doc.contains("sheets")) {
        const json& list = doc["sheets"];
        if (!list.is_array()) {
            fail("", "\"sheets\" must be an array of .plist paths");
        } else {
            for (const json& sheet : list) {
                // An entry that is not a string is kept as its JSON text, only so that the message
                // can show it.
                std::string path = sheet.is_string() ? sheet.get<std::string>() : sheet.dump();
                auto found = sheets.find(path);
                if (!sheet.is_string() || !isSafeRelativePath(path)) {
                    fail("", "sheet " + path + " is not a path inside the asset tree");
                    continue;
                }
                if (found == sheets.end()) {
                    fail("", "sheet '" + path + "' is not made by this build");
                    continue;
                }
                // Only sheets that passed both tests are named here, so the list in later messages
                // matches the frames gathered.
                listed += (listed.empty() ? "" : ", ") + path;
                for (const std::string& f : found->second) {
                    // `emplace` keeps the first sheet of a frame. Listing the same sheet twice is
                    // therefore no fault, while the same frame name in two different sheets is
                    // one, since the name alone would not tell which picture is meant.
                    auto [at, added] = frameSheet.emplace(f, path);
                    if (!added && at->second != path) {
                        fail("", "frame '" + f + "' is in both " + at->second + " and " + path);
                    }
                }
            }
        }
    }
    if (!doc.contains("root")) {
        fail("", "no \"root\" widget");
    } else {
        // The root counts as level 1, so a widget at level 64 is still checked and one at 65 is
        // refused.
        widget(doc["root"], "root", 1);
    }
    return clean;
}

// Checks one picture field. An absent field is a fault only when `required`, but a field that is
// present must name a known frame even when it is optional; an empty string does not count as
// leaving it out.
void LayoutValidator::frame(const json& w, const char* key, bool required,
                            const std::string& where) {
    if (!w.contains(key)) {
        if (required) {
            fail(where, "\"" + std::string(key) + "\" (a frame name) is required");
        }
        return;
    }
    const json& v = w[key];
    if (!v.is_string() || v.get<std::string>().empty()) {
        fail(where, "\"" + std::string(key) + "\" must be a frame name");
        return;
    }
    std::string name = v.get<std::string>();
    if (frameSheet.count(name) == 0) {
        fail(where, "\"" + std::string(key) + "\": frame '" + name + "' is in none of its sheets" +
                        (listed.empty() ? std::string(" (it lists none)") : " (" + listed + ")"));
    }
}

// Checks one widget, then its children by recursion. Being too deep or not an object ends the
// check of that branch, while other faults let it go on to the remaining fields and the children.
void LayoutValidator::widget(const json& w, const std::string& path, int depth) {
    if (depth > kMaxDepth) {
        fail(path + ": ", "widgets nest deeper than " + std::to_string(kMaxDepth) + " levels");
        return;
    }
    if (!w.is_object()) {
        fail(path + ": ", "a widget is a JSON object");
        return;
    }
    // Stays empty when "name" is missing or not a string. The first case gets its own message, and
    // the second fails the test for a well-formed name.
    std::string name =
        w.contains("name") && w["name"].is_string() ? w["name"].get<std::string>() : std::string();
    // Messages use the widget's own name where it has one and its place in the tree otherwise.
    std::string where = "widget '" + (name.empty() ? path : name) + "': ";
    if (!w.contains("name")) {
        fail(where, "\"name\" is required");
    } else if (!wellFormedName(name)) {
        fail(where, "\"name\" must be letters, digits, '_' or '-' (got " + w["name"].dump() + ")");
    }
    std::string type =
        w.contains("type") && w["type"].is_string() ? w["type"].get<std::string>() : std::string();
    if (kTypes.count(type) == 0) {
        fail(where, "\"type\" must be Panel, Button, ImageView, Text or LoadingBar (got " +
                        (w.contains("type") ? w["type"].dump() : std::string("none")) + ")");
    }
    for (const auto& [key, value] : w.items()) {
        if (kKeys.count(key) == 0) {
            warn(where, "unknown field \"" + key + "\" is ignored");
        }
    }
    // An absent key passes, because these fields are optional. `ok` is worked out before the call,
    // so each caller has to guard its own reads.
    auto check = [&](const char* key, bool ok, const char* what) {
        if (w.contains(key) && !ok) {
            fail(where,
                 "\"" + std::string(key) + "\" must be " + what + " (got " + w[key].dump() + ")");
        }
    };
    // `w` is const, and reading a missing key from a const JSON object is undefined, so each use
    // comes after a `contains` test.
    auto at = [&](const char* key) -> const json& { return w[key]; };
    check("tag", w.contains("tag") && at("tag").is_number_integer(), "an integer");
    check("z", w.contains("z") && at("z").is_number_integer(), "an integer");
    for (const char* key : {"position", "anchor", "scale"}) {
        check(key, w.contains(key) && numbers(at(key), 2), "two numbers [a, b]");
    }
    check("visible", w.contains("visible") && at("visible").is_boolean(), "true or false");
    check("touchEnabled", w.contains("touchEnabled") && at("touchEnabled").is_boolean(),
          "true or false");
    check("rotation", w.contains("rotation") && at("rotation").is_number(), "a number (degrees)");
    check("opacity",
          w.contains("opacity") && at("opacity").is_number_integer() &&
              at("opacity").get<long long>() >= 0 && at("opacity").get<long long>() <= 255,
          "an integer 0..255");
    check("color", w.contains("color") && byteTriple(at("color")), "[r, g, b], each 0..255");
    check("userData", w.contains("userData") && at("userData").is_string(), "a string");
    check("text", w.contains("text") && at("text").is_string(), "a string");
    check("fontSize",
          w.contains("fontSize") && at("fontSize").is_number_integer() &&
              at("fontSize").get<long long>() >= 1 && at("fontSize").get<long long>() <= 512,
          "an integer 1..512");
    // `numbers` has to come first: it proves that there are two elements before they are indexed
    // and read as numbers.
    check("size",
          w.contains("size") && numbers(at("size"), 2) && at("size")[0].get<double>() >= 0 &&
              at("size")[1].get<double>() >= 0,
          "two numbers [w, h], neither negative");
    check("align",
          w.contains("align") &&
              (at("align") == "left" || at("align") == "center" || at("align") == "right"),
          "\"left\", \"center\" or \"right\"");
    check("percent",
          w.contains("percent") && at("percent").is_number() && at("percent").get<double>() >= 0 &&
              at("percent").get<double>() <= 100,
          "a number 0..100");
    check("direction",
          w.contains("direction") && (at("direction") == "left" || at("direction") == "right"),
          "\"left\" or \"right\"");
    // A font is tested against the files of this build, not against the sheets, and must match a
    // runtime path exactly.
    if (w.contains("font")) {
        const json& font = at("font");
        if (!font.is_string() || !isSafeRelativePath(font.get<std::string>())) {
            fail(where, "\"font\" must be a path inside the asset tree (got " + font.dump() + ")");
        } else if (files.count(font.get<std::string>()) == 0) {
            fail(where, "\"font\": '" + font.get<std::string>() + "' is not made by this build");
        }
    }

    // Which pictures are required depends on the type. With an unknown type none is, so that fault
    // does not bring a second message about a missing picture.
    frame(w, "image", type == "ImageView" || type == "LoadingBar", where);
    frame(w, "normal", type == "Button", where);
    frame(w, "pressed", false, where);
    frame(w, "disabled", false, where);

    if (w.contains("children")) {
        const json& children = at("children");
        if (!children.is_array()) {
            fail(where, "\"children\" must be an array of widgets");
            return;
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            // The path restarts at the nearest named widget: the second child of "menu" is
            // "menu.children[1]", and if that child has no name, its first child is
            // "menu.children[1].children[0]".
            widget(children[i],
                   (name.empty() ? path : name) + ".children[" + std::to_string(i) + "]",
                   depth + 1);
        }
    }
}

}  // namespace assetc
