/*
 * Holds an RGBA picture, four bytes a pixel with rows packed tightly, and loads, edits and saves
 * it. A raw pixel pointer serves all access, while a shared owner beside it keeps the memory
 * alive, whether that is a block from the engine's allocator or a decoder's surface. The filling
 * and copying constructors both start from an uninitialized picture and then write its bytes.
 */
#include "engine/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/core/LargeBlocks.h"
#include "engine/render/PixelRows.h"

namespace qb {

Image Image::uninitialized(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    size_t bytes = static_cast<size_t>(width) * height * 4;
    if (bytes == 0) {
        // A picture with no area keeps its clamped size but has no block: -3 x 5 becomes 0 x 5.
        return Image(width, height, nullptr, nullptr);
    }
    auto* pixels = static_cast<uint8_t*>(memory::allocate(bytes));
    if (!pixels) {
        throw std::bad_alloc();
    }
    return Image(width, height, pixels, std::shared_ptr<void>(pixels, memory::release));
}

Image::Image(int width, int height, uint8_t* pixels, std::shared_ptr<void> owner)
    : width_(width), height_(height), pixels_(pixels), owner_(std::move(owner)) {}

Image::Image(int width, int height, Color4 fill) : Image(uninitialized(width, height)) {
    if (empty()) {
        return;
    }
    if (fill == Color4{0, 0, 0, 0}) {
        std::memset(pixels_, 0, bytes());
        return;
    }
    for (size_t i = 0; i < bytes(); i += 4) {
        pixels_[i] = fill.r;
        pixels_[i + 1] = fill.g;
        pixels_[i + 2] = fill.b;
        pixels_[i + 3] = fill.a;
    }
}

Image::Image(const Image& other) : Image(uninitialized(other.width_, other.height_)) {
    if (!empty()) {
        std::memcpy(pixels_, other.pixels_, bytes());
    }
}

// The copy is finished before the move assignment takes it over, so a failed allocation leaves
// this picture as it was.
Image& Image::operator=(const Image& other) {
    if (this != &other) {
        *this = Image(other);
    }
    return *this;
}

Image::Image(Image&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      pixels_(std::exchange(other.pixels_, nullptr)),
      owner_(std::move(other.owner_)) {}

Image& Image::operator=(Image&& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::exchange(other.pixels_, nullptr);
    owner_ = std::move(other.owner_);
    return *this;
}

Color4 Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return {0, 0, 0, 0};
    }
    // Widening before the multiplication keeps the offset out of int range limits: at width 10,
    // (3, 2) lies at (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::set(int x, int y, Color4 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// Overwrites alpha too, without blending. The box is clipped first: x -2 with w 5 writes columns 0
// to 2.
void Image::fill(int x, int y, int w, int h, Color4 c) {
    for (int j = std::max(y, 0); j < std::min(y + h, height_); ++j) {
        for (int i = std::max(x, 0); i < std::min(x + w, width_); ++i) {
            set(i, j, c);
        }
    }
}

std::optional<Image> Image::load(const std::string& path, std::string& error) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) {
        error = IMG_GetError();
        return std::nullopt;
    }
    // Most sheets decode as RGBA already: the picture takes over the decoder's buffer as it is.
    if (raw->format->format == SDL_PIXELFORMAT_RGBA32 && raw->pitch == raw->w * 4 &&
        !SDL_MUSTLOCK(raw)) {
        auto* pixels = static_cast<uint8_t*>(raw->pixels);
        // The owner is the surface, not its pixels, so SDL frees both when the last owner goes.
        return Image(raw->w, raw->h, pixels, std::shared_ptr<void>(raw, SDL_FreeSurface));
    }
    // Others are converted straight into the picture, not through a second full-size surface.
    Image img = uninitialized(raw->w, raw->h);
    bool ok = pixels::copyAsRgba(raw, img.data(), raw->w * 4, error);
    // Freed before the result is checked, so that success and failure both release it.
    SDL_FreeSurface(raw);
    if (!ok) {
        return std::nullopt;
    }
    return img;
}

bool Image::savePng(const std::string& path, bool alpha) const {
    if (empty()) {
        return false;
    }
    // The surface only borrows the pixels, so freeing it leaves them to this picture.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(pixels_), width_, height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (s && !alpha) {
        // Converting to RGB24 drops the alpha channel. If it fails, the null result is caught
        // below, after the first surface is already freed.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(s);
        s = rgb;
    }
    if (!s) {
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace qb
