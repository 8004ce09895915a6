#include "engine/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

namespace qb {

Image::Image(int width, int height, Color4 fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * height_ * 4) {
    // The storage starts transparent black; only another colour needs the pass.
    if (fill == Color4{0, 0, 0, 0}) {
        return;
    }
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = fill.r;
        pixels_[i + 1] = fill.g;
        pixels_[i + 2] = fill.b;
        pixels_[i + 3] = fill.a;
    }
}

Color4 Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return {0, 0, 0, 0};
    }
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
    // Converted straight into the picture: a second full-size surface would cost an allocation
    // and a pass over every pixel on each load. Palette pictures take SDL's general path.
    Image img(raw->w, raw->h);
    bool converted = !SDL_ISPIXELFORMAT_INDEXED(raw->format->format) &&
                     SDL_ConvertPixels(raw->w, raw->h, raw->format->format, raw->pixels, raw->pitch,
                                       SDL_PIXELFORMAT_RGBA32, img.data(), raw->w * 4) == 0;
    if (!converted) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        if (!rgba) {
            error = SDL_GetError();
            SDL_FreeSurface(raw);
            return std::nullopt;
        }
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h; ++y) {
            std::memcpy(
                img.data() + static_cast<size_t>(y) * rgba->w * 4,
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
    }
    SDL_FreeSurface(raw);
    return img;
}

bool Image::savePng(const std::string& path) const {
    if (empty()) {
        return false;
    }
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels_.data()), width_, height_,
                                           32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace qb
