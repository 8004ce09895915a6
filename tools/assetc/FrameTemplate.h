#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace assetc {

// An animation drawn once: a `<stem>.frames.json` that names an SVG template (`<stem>.svgt`,
// beside it) and, per frame, the values of the template's `${name}` placeholders.
class FrameTemplate {
public:
    struct Frame {
        std::string name;
        std::map<std::string, std::string> values;
    };

    // `file` is the .frames.json; errors name it as `display`.
    static std::optional<FrameTemplate> load(const std::filesystem::path& file,
                                             const std::string& display, std::string& error);

    // The template's text with one frame's values put in; a placeholder the frame gives no
    // value for is an error naming the frames file, the frame and the placeholder.
    std::optional<std::string> expand(const std::string& templateText, const Frame& frame,
                                      std::string& error) const;

    const std::filesystem::path& templateFile() const { return templatePath; }
    const std::vector<Frame>& frames() const { return frameList; }

private:
    std::filesystem::path templatePath;
    std::string display;
    std::string templateDisplay;
    std::vector<Frame> frameList;  // sorted by name
};

}  // namespace assetc
