/*
 * Turns a sheet layout into plist XML and back. write builds the text by hand, escaping what the
 * parser would otherwise change or drop, while read walks it with pugixml; both treat a <dict> as
 * keys each followed by its value. read gathers everything in one pass and judges the format and
 * the numbers afterwards, returning a layout only when both hold.
 */
#include "SheetPlist.h"

#include <pugixml.hpp>

#include <charconv>

namespace assetc {

namespace {

// Text as an XML reader gives it back: besides the markup, a carriage return (which reading
// turns into a line feed) and a text of blanks alone (which reading drops) as character
// references.
std::string escaped(const std::string& text) {
    // A name of one space is written as "&#32;"; left raw it would come back as an empty string.
    const bool blank = !text.empty() && text.find_first_not_of(" \t\n\r") == std::string::npos;
    std::string out;
    for (char c : text) {
        if (blank || c == '\r') {
            out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The key goes out unescaped, so it must be a plain literal without markup.
std::string integer(const char* key, int value) {
    return std::string("<key>") + key + "</key><integer>" + std::to_string(value) + "</integer>";
}

// A <dict>'s keys and the element after each.
template <typename Visit>
void eachEntry(const pugi::xml_node& dict, Visit visit) {
    // The value is whatever node follows the key. After a last key with no value that is a null
    // node, which pugixml gives an empty name and text, so toInt refuses it.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        visit(std::string(key.text().get()), key.next_sibling());
    }
}

bool toInt(const pugi::xml_node& value, int& out) {
    if (std::string(value.name()) != "integer") {
        return false;
    }
    std::string text = value.text().get();
    // from_chars stops at the first character it cannot use, so the end test is what refuses
    // "12px"; an empty text, a leading blank or a plus sign fails outright. A refused value may
    // still have changed out, as "12px" sets it to 12.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string SheetPlist::write(const SheetLayout& layout, const std::string& imageName) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "  <key>format</key><string>quibbleton-sheet-1</string>\n"
        "  <key>image</key><string>" +
        escaped(imageName) + "</string>\n  " + integer("width", layout.width) + "\n  " +
        integer("height", layout.height) + "\n  <key>frames</key>\n  <array>\n";
    for (const SheetFrame& f : layout.frames) {
        out += "    <dict>\n      <key>name</key><string>" + escaped(f.name) + "</string>\n      " +
               integer("x", f.x) + integer("y", f.y) + "\n      " + integer("w", f.w) +
               integer("h", f.h) + "\n    </dict>\n";
    }
    out += "  </array>\n</dict>\n</plist>\n";
    return out;
}

// imageName may be null when the caller has no use for it; otherwise it can be set even if the
// read then fails.
std::optional<SheetLayout> SheetPlist::read(const std::string& text, const std::string& name,
                                            std::string* imageName, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        error = name + ": " + parsed.description();
        return std::nullopt;
    }
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) {
        error = name + ": no <plist><dict>";
        return std::nullopt;
    }
    SheetLayout layout;
    std::string format;
    bool framesOk = true;
    eachEntry(dict, [&](const std::string& key, const pugi::xml_node& value) {
        if (key == "format") {
            format = value.text().get();
        } else if (key == "image" && imageName != nullptr) {
            *imageName = value.text().get();
        } else if (key == "width") {
            // toInt comes first so that the value is read even after an earlier failure, and the
            // && keeps that failure from being overwritten. An absent key is not a failure: the
            // size stays 0.
            framesOk = toInt(value, layout.width) && framesOk;
        } else if (key == "height") {
            framesOk = toInt(value, layout.height) && framesOk;
        } else if (key == "frames") {
            for (pugi::xml_node fd = value.child("dict"); fd; fd = fd.next_sibling("dict")) {
                SheetFrame f;
                eachEntry(fd, [&](const std::string& k, const pugi::xml_node& v) {
                    if (k == "name") {
                        f.name = v.text().get();
                    } else if (k == "x" || k == "y" || k == "w" || k == "h") {
                        // Binds to the member the key names, so "w" fills f.w. The finished frame
                        // is appended in document order, which is the order write put it in.
                        int& field = k == "x" ? f.x : k == "y" ? f.y : k == "w" ? f.w : f.h;
                        framesOk = toInt(v, field) && framesOk;
                    }
                });
                layout.frames.push_back(f);
            }
        }
    });
    // Tested after the walk because the keys may come in any order; with no format key at all the
    // comparison fails too.
    if (format != "quibbleton-sheet-1") {
        error = name + ": format is '" + format + "', not quibbleton-sheet-1";
        return std::nullopt;
    }
    if (!framesOk) {
        error = name + ": a size or rectangle is not an <integer>";
        return std::nullopt;
    }
    return layout;
}

}  // namespace assetc
