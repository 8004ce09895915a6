#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace qb {

// A picture in memory: RGBA, 8 bits a channel, rows top-first. Decoded files, rasterised text
// and read-back frames all pass through it, so nothing outside the backends needs SDL.
class Image {
public:
    Image() = default;
    Image(int width, int height, Color4 fill = {0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    size_t bytes() const { return pixels_.size(); }
    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }

    // Out-of-range reads give transparent black; out-of-range writes are dropped.
    Color4 at(int x, int y) const;
    void set(int x, int y, Color4 c);
    // Fills the pixel rectangle [x, x + w) x [y, y + h), clipped to the picture.
    void fill(int x, int y, int w, int h, Color4 c);

    // Decodes a PNG or JPEG file (a full path). On failure `error` says why.
    static std::optional<Image> load(const std::string& path, std::string& error);
    bool savePng(const std::string& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace qb
