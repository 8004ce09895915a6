/*
 * Reads a description of animation frames and fills a shared SVG text with the values of one frame
 * at a time. Loading checks the whole description and works out where the template lies, but does
 * not open it; the caller reads that text and passes it to `expand` with one of the loaded frames.
 * Both steps stop at the first fault, returning nothing and one message.
 */
#include "FrameTemplate.h"

#include <nlohmann/json.hpp>

#include "FileUtil.h"

namespace assetc {

namespace {

bool placeholderChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

}  // namespace

std::optional<FrameTemplate> FrameTemplate::load(const std::filesystem::path& file,
                                                 const std::string& display, std::string& error) {
    std::string text;
    if (!readFile(file, text, error, 1u << 20)) {
        return std::nullopt;
    }
    // Parsed with exceptions on, because the exception carries the byte position from which the
    // line number in the message is worked out.
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        error = display + ":" + std::to_string(lineOfOffset(text, e.byte)) + ": not valid JSON (" +
                e.what() + ")";
        return std::nullopt;
    }
    FrameTemplate result;
    result.display = display;
    const auto* tmpl = doc.is_object() && doc.contains("template") ? &doc["template"] : nullptr;
    if (tmpl == nullptr || !tmpl->is_string()) {
        error = display + ": \"template\" must be the file name of the .svgt beside it";
        return std::nullopt;
    }
    std::string name = tmpl->get<std::string>();
    // Only a file beside it: a template path must not lead out of the sheet's folder.
    bool plain = name.size() > 5 && name.find_first_of("/\\") == std::string::npos &&
                 name[0] != '.' && name.ends_with(".svgt");
    // The length test asks for more than the five characters of ".svgt", so the ending alone is
    // not a name.
    if (!plain) {
        error = display + ": \"template\" is '" + name +
                "'; it must be the file name of a .svgt in the same folder";
        return std::nullopt;
    }
    // Two forms of one path: this one opens the file, the next is built from `display` and appears
    // in messages.
    result.templatePath = file.parent_path() / name;
    result.templateDisplay = (std::filesystem::path(display).parent_path() / name).generic_string();
    if (!doc.contains("frames") || !doc["frames"].is_object() || doc["frames"].empty()) {
        error = display + ": \"frames\" must be an object of frame name -> placeholder values";
        return std::nullopt;
    }
    // The JSON object keeps its keys in sorted order, which is what makes `frameList` sorted by
    // name whatever the order in the file. Of two frames with the same name, the parser keeps the
    // last.
    for (const auto& [frameName, values] : doc["frames"].items()) {
        if (!values.is_object()) {
            error = display + ": frame '" + frameName + "': its values must be an object";
            return std::nullopt;
        }
        Frame frame{frameName, {}};
        for (const auto& [key, value] : values.items()) {
            if (value.is_string()) {
                frame.values[key] = value.get<std::string>();
            } else if (value.is_number()) {
                // Numbers become their JSON text, so 10 is put in as "10" and 0.5 as "0.5".
                frame.values[key] = value.dump();
            } else {
                error = display + ": frame '" + frameName + "': value of '" + key +
                        "' must be a string or a number";
                return std::nullopt;
            }
        }
        result.frameList.push_back(std::move(frame));
    }
    return result;
}

std::optional<std::string> FrameTemplate::expand(const std::string& templateText,
                                                 const Frame& frame, std::string& error) const {
    std::string out;
    out.reserve(templateText.size());
    std::size_t at = 0;
    while (true) {
        // Copies the text up to each placeholder, then its value. In "x=${dx}!" `open` is 2, `end`
        // runs from 4 to the brace at 6, the key is "dx", and the search goes on at 7 with "!".
        std::size_t open = templateText.find("${", at);
        if (open == std::string::npos) {
            out.append(templateText, at);
            return out;
        }
        out.append(templateText, at, open - at);
        std::size_t end = open + 2;
        while (end < templateText.size() && placeholderChar(templateText[end])) {
            ++end;
        }
        int line = lineOfOffset(templateText, open);
        // Refuses a placeholder that is unclosed, empty or holds another character, so a literal
        // "${" cannot stand in a template.
        if (end >= templateText.size() || templateText[end] != '}' || end == open + 2) {
            error = templateDisplay + ":" + std::to_string(line) +
                    ": a placeholder is written ${name} (letters, digits, _ and -)";
            return std::nullopt;
        }
        std::string key = templateText.substr(open + 2, end - open - 2);
        auto value = frame.values.find(key);
        if (value == frame.values.end()) {
            error = display + ": frame '" + frame.name + "' has no value for placeholder '" + key +
                    "' (" + templateDisplay + ":" + std::to_string(line) + ")";
            return std::nullopt;
        }
        // The value goes straight to the output and is not searched again, so a "${" inside a
        // value stays as it is. Values that the template does not use raise no error.
        out += value->second;
        at = end + 1;
    }
}

}  // namespace assetc
