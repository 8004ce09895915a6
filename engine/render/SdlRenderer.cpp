#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/render/PixelRows.h"
#include "engine/scene/Texture.h"

namespace qb {

class SdlRenderer::SdlTexture final : public Texture {
public:
    SdlTexture(Renderer* r, SDL_Texture* handle, int w, int h, bool target)
        : Texture(r, w, h, target), handle_(handle) {}
    ~SdlTexture() override { SdlTexture::releaseHandle(); }
    SDL_Texture* handle() const { return handle_; }

protected:
    void releaseHandle() override {
        if (handle_) {
            SDL_DestroyTexture(handle_);
            handle_ = nullptr;
        }
    }

private:
    SDL_Texture* handle_;
};

namespace {

// How one quad reaches SDL: its destination box, and the rotation (degrees, clockwise on
// screen) and mirroring applied to it around its centre.
struct Placement {
    enum class Path { Copy, CopyEx, Geometry, None };
    Path path = Path::None;
    SDL_FRect dst{};
    double angle = 0;
    int flip = SDL_FLIP_NONE;
};

// `q` maps the quad's own space (x right, y down, spanning `size`) to surface pixels.
Placement place(const Affine& q, Size size) {
    Placement p;
    float len1 = std::hypot(q.a, q.b), len2 = std::hypot(q.c, q.d);
    if (len1 * size.width < 1e-6f || len2 * size.height < 1e-6f) {
        return p;
    }
    constexpr float kEps = 1e-4f;
    bool axisAligned = std::fabs(q.b) <= kEps * len1 && std::fabs(q.c) <= kEps * len2;
    float sx, sy;
    if (axisAligned) {
        sx = q.a;
        sy = q.d;
    } else if (std::fabs(q.a * q.c + q.b * q.d) <= kEps * len1 * len2) {
        // Orthogonal axes: a rotation of a (possibly mirrored) box.
        float theta = std::atan2(q.b, q.a);
        sx = len1;
        sy = -q.c * std::sin(theta) + q.d * std::cos(theta);
        p.angle = theta * 180.0 / std::numbers::pi;
    } else {
        p.path = Placement::Path::Geometry;
        return p;
    }
    Vec2 c = q.apply({size.width / 2, size.height / 2});
    float w = std::fabs(sx) * size.width, h = std::fabs(sy) * size.height;
    p.dst = {c.x - w / 2, c.y - h / 2, w, h};
    if (sx < 0) {
        p.flip |= SDL_FLIP_HORIZONTAL;
    }
    if (sy < 0) {
        p.flip |= SDL_FLIP_VERTICAL;
    }
    p.path =
        (p.flip == SDL_FLIP_NONE && p.angle == 0) ? Placement::Path::Copy : Placement::Path::CopyEx;
    return p;
}

SDL_Color sdlColor(Color4 c) {
    return {c.r, c.g, c.b, c.a};
}

// The four corners of a quad as SDL vertices, texture coordinates from `uv` (normalised).
void quadVertices(const Affine& q, Size size, SDL_FRect uv, Color4 color, SDL_Vertex out[4]) {
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    const SDL_FPoint tex[4] = {
        {uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = q.apply(corners[i]);
        out[i] = {{p.x, p.y}, sdlColor(color), tex[i]};
    }
}

constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Renderer* r =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!r) {
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    }
    if (!r) {
        log::error(std::string("cannot create a renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    return std::unique_ptr<SdlRenderer>(
        new SdlRenderer(r, nullptr, {static_cast<float>(w), static_cast<float>(h)}, true));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createSoftware(int width, int height) {
    if (width <= 0 || height <= 0) {
        log::error("software renderer: the frame needs a positive size");
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (!r) {
        log::error(std::string("cannot create the software renderer: ") + SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(
        new SdlRenderer(r, s, {static_cast<float>(width), static_cast<float>(height)}, false));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, Size framePixels,
                         bool windowed)
    : Renderer(framePixels), renderer_(renderer), surface_(surface), windowed_(windowed) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name &&
                std::strcmp(info.name, "software") == 0;
}

SdlRenderer::~SdlRenderer() {
    releaseTextures();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

void SdlRenderer::beginFrame(Color4 clear) {
    stats_ = {};
    if (windowed_) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        setFramePixels({static_cast<float>(w), static_cast<float>(h)});
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    clearSurface(clear);
    clipToViewport(true);
}

void SdlRenderer::endFrame() {
    if (windowed_) {
        SDL_RenderPresent(renderer_);
    } else {
        SDL_RenderFlush(renderer_);
    }
}

void SdlRenderer::drawQuad(const Texture& texture, const Rect& src, Size size,
                           const Affine& nodeToWorld, Color4 color, bool flipX, bool flipY) {
    if (texture.renderer() != this || color.a == 0) {
        return;
    }
    SDL_Texture* tex = static_cast<const SdlTexture&>(texture).handle();
    // The quad's own space has y down, like the texture, so its rows land top-first.
    Affine q = designToPixels() * nodeToWorld * Affine{1, 0, 0, -1, 0, size.height};
    if (flipX) {
        q = q * Affine{-1, 0, 0, 1, size.width, 0};
    }
    if (flipY) {
        q = q * Affine{1, 0, 0, -1, 0, size.height};
    }
    Placement p = place(q, size);
    SDL_Rect s{static_cast<int>(std::lround(src.origin.x)),
               static_cast<int>(std::lround(src.origin.y)),
               static_cast<int>(std::lround(src.size.width)),
               static_cast<int>(std::lround(src.size.height))};
    switch (p.path) {
        case Placement::Path::None:
            return;
        case Placement::Path::Copy:
            SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(tex, color.a);
            SDL_RenderCopyF(renderer_, tex, &s, &p.dst);
            ++stats_.copies;
            return;
        case Placement::Path::CopyEx:
            SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(tex, color.a);
            SDL_RenderCopyExF(renderer_, tex, &s, &p.dst, p.angle, nullptr,
                              static_cast<SDL_RendererFlip>(p.flip));
            ++stats_.rotated;
            return;
        case Placement::Path::Geometry: {
            // The tint travels in the vertices here.
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
            float tw = static_cast<float>(texture.width()),
                  th = static_cast<float>(texture.height());
            SDL_Vertex v[4];
            quadVertices(q, size, {s.x / tw, s.y / th, s.w / tw, s.h / th}, color, v);
            SDL_RenderGeometry(renderer_, tex, v, 4, kQuadIndices, 6);
            ++stats_.skewed;
            return;
        }
    }
}

void SdlRenderer::fillQuad(Size size, const Affine& nodeToWorld, Color4 color) {
    if (color.a == 0) {
        return;
    }
    Affine q = designToPixels() * nodeToWorld * Affine{1, 0, 0, -1, 0, size.height};
    Placement p = place(q, size);
    if (p.path == Placement::Path::None) {
        return;
    }
    ++stats_.fills;
    if (p.path == Placement::Path::Copy || (p.angle == 0 && p.path == Placement::Path::CopyEx)) {
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(renderer_, &p.dst);
        return;
    }
    SDL_Vertex v[4];
    quadVertices(q, size, {0, 0, 0, 0}, color, v);
    SDL_RenderGeometry(renderer_, nullptr, v, 4, kQuadIndices, 6);
}

RefPtr<Texture> SdlRenderer::createTexture(const Image& image) {
    if (image.empty()) {
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       image.width(), image.height());
    if (!t || SDL_UpdateTexture(t, nullptr, image.data(), image.width() * 4) != 0) {
        log::error(std::string("cannot create a texture: ") + SDL_GetError());
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return wrapTexture(t, image.width(), image.height());
}

RefPtr<Texture> SdlRenderer::loadTexture(const std::string& path, std::string& error) {
    // A GPU texture is filled from a picture in memory either way.
    if (!software_) {
        return Renderer::loadTexture(path, error);
    }
    // A locked software texture is its own pixel memory: the decoded rows go straight in,
    // without a picture in between or a second copy.
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) {
        error = std::string("cannot decode: ") + IMG_GetError();
        return nullptr;
    }
    int w = raw->w;
    int h = raw->h;
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* pixels = nullptr;
    int pitch = 0;
    bool ok = false;
    if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
        error = std::string("the renderer cannot hold it: ") + SDL_GetError();
    } else {
        ok = pixels::copyAsRgba(raw, static_cast<uint8_t*>(pixels), pitch, error);
        SDL_UnlockTexture(t);
        if (!ok) {
            error = "cannot decode: " + error;
        }
    }
    SDL_FreeSurface(raw);
    if (!ok) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return wrapTexture(t, w, h);
}

RefPtr<Texture> SdlRenderer::wrapTexture(SDL_Texture* handle, int width, int height) {
    SDL_SetTextureBlendMode(handle, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(handle, windowed_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return makeRef<SdlTexture>(this, handle, width, height, false);
}

RefPtr<Texture> SdlRenderer::createTarget(int width, int height) {
    if (width <= 0 || height <= 0) {
        log::error("render target: the size must be positive");
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, width, height);
    if (!t) {
        log::error(std::string("cannot create a render target: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, windowed_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    auto tex = makeRef<SdlTexture>(this, t, width, height, true);
    // A fresh GPU target holds garbage until cleared; a software one is blank already, and a
    // second pass over a window-sized target is a good part of an overlay's build.
    if (!software_) {
        beginTarget(*tex);
        endTarget();
    }
    return tex;
}

Image SdlRenderer::readPixels() {
    Size s = surfacePixels();
    Image img = Image::uninitialized(static_cast<int>(s.width), static_cast<int>(s.height));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.data(),
                             img.width() * 4) != 0) {
        log::error(std::string("cannot read the pixels back: ") + SDL_GetError());
        return Image(img.width(), img.height());
    }
    return img;
}

void SdlRenderer::bindTarget(Texture* target) {
    SDL_Texture* t = target ? static_cast<SdlTexture*>(target)->handle() : nullptr;
    SDL_SetRenderTarget(renderer_, t);
    clipToViewport(target == nullptr);
}

void SdlRenderer::clipToViewport(bool onFrame) {
    // Content wider than the design area (backgrounds, slid-out pages) stays out of the bars.
    Rect v = designViewport();
    if (!onFrame ||
        (v.size.width >= framePixels().width && v.size.height >= framePixels().height)) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect clip{
        static_cast<int>(std::lround(v.origin.x)), static_cast<int>(std::lround(v.origin.y)),
        static_cast<int>(std::lround(v.size.width)), static_cast<int>(std::lround(v.size.height))};
    SDL_RenderSetClipRect(renderer_, &clip);
}

void SdlRenderer::clearSurface(Color4 color) {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer_);
}

}  // namespace qb
