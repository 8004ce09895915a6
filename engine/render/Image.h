#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Color.h"

namespace qb {

// A picture in memory: RGBA, 8 bits a channel, rows top-first. Decoded files, rasterised text
// and read-back frames all pass through it, so nothing outside the backends needs SDL.
class Image {
public:
    Image() = default;
    Image(int width, int height, Color4 fill = {0, 0, 0, 0});
    // For writers that set every pixel themselves: the storage is left as it comes, unfilled.
    static Image uninitialized(int width, int height);
    // Copies own their pixels; a moved-from picture is empty.
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    ~Image() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    size_t bytes() const { return static_cast<size_t>(width_) * height_ * 4; }
    uint8_t* data() { return pixels_; }
    const uint8_t* data() const { return pixels_; }

    // Out-of-range reads give transparent black; out-of-range writes are dropped.
    Color4 at(int x, int y) const;
    void set(int x, int y, Color4 c);
    // Fills the pixel rectangle [x, x + w) x [y, y + h), clipped to the picture.
    void fill(int x, int y, int w, int h, Color4 c);

    // Decodes a PNG or JPEG file (a full path). On failure `error` says why.
    static std::optional<Image> load(const std::string& path, std::string& error);
    // Without `alpha`, the file has no alpha channel (every pixel is then opaque when loaded).
    bool savePng(const std::string& path, bool alpha = true) const;

private:
    // A decoded file already in RGBA keeps the decoder's own buffer (`owner` frees it), so the
    // pixels are not copied once more on their way to a texture.
    Image(int width, int height, uint8_t* pixels, std::shared_ptr<void> owner);

    int width_ = 0;
    int height_ = 0;
    uint8_t* pixels_ = nullptr;
    std::shared_ptr<void> owner_;
};

}  // namespace qb
