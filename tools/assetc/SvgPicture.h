#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "RgbaImage.h"

namespace assetc {

// One parsed SVG document, rasterised with librsvg at one design unit per pixel.
class SvgPicture {
public:
    // `name` is how errors call the document; `baseFile` is where its relative references
    // resolve (librsvg lets them reach only that file's folder and below). The document must
    // give its size as width and height in pixels.
    static std::optional<SvgPicture> parse(const std::string& text, const std::string& name,
                                           const std::filesystem::path& baseFile,
                                           std::string& error);

    SvgPicture(SvgPicture&& other) noexcept;
    SvgPicture& operator=(SvgPicture&& other) noexcept;
    SvgPicture(const SvgPicture&) = delete;
    SvgPicture& operator=(const SvgPicture&) = delete;
    ~SvgPicture();

    int width() const { return w; }
    int height() const { return h; }

    std::optional<RgbaImage> render(std::string& error) const;

private:
    SvgPicture(void* handle, int width, int height, std::string name);

    void* handle = nullptr;  // RsvgHandle*, kept out of this header so callers need no GLib
    int w = 0;
    int h = 0;
    std::string name;
};

}  // namespace assetc
