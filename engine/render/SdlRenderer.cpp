#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/render/FrameBlend.h"
#include "engine/render/FrameCopy.h"
#include "engine/render/PictureDecoder.h"
#include "engine/render/PictureHeader.h"
#include "engine/render/PixelRows.h"
#include "engine/render/TileCoverage.h"
#include "engine/render/TurnSampling.h"
#include "engine/scene/Texture.h"

namespace qb {

// A copy of part of a texture that SDL's software renderer draws faster, or without allocating,
// than the part itself: mirrored, tinted and faded beforehand (drawn then as a plain copy, one
// that blends exactly as the texture would have with its tint), or turned (resampled whenever
// the turn changes, where SDL would rotate into fresh surfaces on every draw). And a texture
// drawn in more than one way in a frame (stretched and one to one, tinted and not, faded and
// not) gets a twin, a copy of the whole, for each way after the first: SDL rebuilds a texture's
// blit settings, allocating, each time the way it is drawn changes.
struct SdlRenderer::Kept {
    enum class Kind : uint8_t { Copy, Turned, Twin };
    Kind kind = Kind::Copy;
    // What it stands for.
    SDL_Rect src{};
    int flip = SDL_FLIP_NONE;
    Color4 mods{255, 255, 255, 255};
    bool scaled = false;
    int ordinal = 0;  // turned: which turned draw of the part in a frame
    int way = 0;      // twin: the way of drawing it serves (see SdlRenderer::wayOf)
    // What it is.
    SDL_Texture* handle = nullptr;
    int width = 0, height = 0;
    bool opaque = false;
    bool reserved = false;  // one of the textures made with the renderer (see reserve_)
    TileCoverage coverage;
    Sent sent;
    uint64_t lastUsed = 0;
    uint64_t version = 0;  // changes with its pixels
    // Turned: the placement it was resampled for, and the box it fills.
    Affine q;
    Size size;
    PixelRect box;
    TurnSampling turn;
    std::vector<TurnSampling::Row> rows;  // each row of the box, found once a turn it is resampled
    bool rowsFound = false;               // for the turn it holds
    SdlTexture* from = nullptr;           // whose part it turns
    // Where the rows of the part `rowsOf` are not clear: for each run of 2^k rows from each row
    // (k = 0, 1, ...), the first column of any of them and one past the last.
    std::vector<std::array<int, 2>> shownRows;
    // The convex outline of those pixels (in part pixels), and each row of the box cut down to
    // the columns that may fall inside it this turn (a pixel either side): the rows it is blended
    // by, leaving out the part's clear corners without sampling them.
    std::vector<Vec2> outline;
    std::vector<TurnSampling::Row> shown;
    SDL_Rect rowsOf{};
    bool opaqueTiles = true;  // the part's picture has opaque tiles where it lies
    // Blended straight from the part into the headless frame: its own pixels are resampled for
    // this turn only if something else draws it (see SdlRenderer::resampleTurned).
    bool deferred = false;

    // Storage for every copy up to its own size (tiles, and a turned copy's rows), so that
    // writing one over allocates nothing.
    void reserveStorage() {
        coverage.reserve(width, height);
        rows.reserve(static_cast<size_t>(height));
        shown.reserve(static_cast<size_t>(height));
        outline.reserve(4 * static_cast<size_t>(height) + 8);
        shownRows.reserve(static_cast<size_t>(std::bit_width(static_cast<unsigned>(height))) *
                          height);
    }

    // Room for a part of w x h pixels, and not much more (one made ahead holds any part that
    // fits).
    bool roomFor(int w, int h) const {
        return width >= w && height >= h &&
               (reserved || static_cast<long long>(width) * height <= 2LL * w * h);
    }
};

class SdlRenderer::SdlTexture final : public Texture {
public:
    SdlTexture(SdlRenderer* r, SDL_Texture* handle, int w, int h, bool target,
               TileCoverage coverage)
        : Texture(r, w, h, target), handle_(handle), coverage_(std::move(coverage)) {
        if (r->software_) {
            // Room for the first copies of its parts, which may come in any frame.
            kept.reserve(2);
        }
    }
    ~SdlTexture() override { SdlTexture::releaseHandle(); }
    SDL_Texture* handle() const { return handle_; }
    const TileCoverage& coverage() const { return coverage_; }
    // Every pixel opaque: copied without blending.
    bool opaque() const { return opaque_ || coverage_.opaque(); }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    void setCoverage(TileCoverage c) { coverage_ = std::move(c); }
    void setHandle(SDL_Texture* h) { handle_ = h; }
    // Its rows are still being decoded (into its locked pixels, or into a picture to upload),
    // and how many of them a GPU texture has been given so far.
    std::shared_ptr<PictureDecoder::Job> pending;
    int uploadedRows = 0;
    // A software texture not made yet: its job waits for its memory.
    bool awaitingMemory = false;
    uint64_t askedAt = 0;  // the frame before the one that asked for it
    // Its pixels can be read where they lie (a streaming texture of the software renderer).
    bool lockable = false;
    bool argb = false;  // kept in the frame's order (an opaque picture) rather than RGBA

    Sent sent;
    // A target whose rows this backend keeps top-first (see Renderer::keepTargetsUpright).
    bool upright = false;
    uint64_t version = 0;  // changes with its pixels (a target drawn anew)

    // The software renderer's kept copies of parts of it, and parts seen tinted or faded lately
    // that have none yet (a tint that stays for two frames gets one; one that changes every
    // frame, as in a fade, does not).
    std::vector<std::unique_ptr<Kept>> kept;
    // Where keptFor last found the copy of a part, by the part's place.
    std::array<uint16_t, 64> keptHints{};
    std::array<uint16_t, 8> twinHints{};  // and its twin for each way
    struct Sighting {
        SDL_Rect src;
        Color4 mods;
        bool scaled;
        uint64_t frame;
    };
    std::vector<Sighting> seen;
    // The way of drawing (see SdlRenderer::wayOf) of its first draw in the current frame: the
    // texture serves that one, twins the others.
    uint64_t homeFrame = ~uint64_t{0};
    int homeWay = 0;
    uint64_t turnedFrame = ~uint64_t{0};
    int turnedCount = 0;

    void dropKept() {
        auto* r = static_cast<SdlRenderer*>(renderer());
        for (auto& k : kept) {
            if (r) {
                r->retireKept(std::move(k));
            } else {
                SDL_DestroyTexture(k->handle);
            }
        }
        kept.clear();
        seen.clear();
    }

protected:
    void releaseHandle() override {
        if (auto* r = static_cast<SdlRenderer*>(renderer()); r && pending) {
            r->dropPending(*this);
        }
        if (handle_) {
            // A held-back pass may still draw with it.
            if (auto* r = static_cast<SdlRenderer*>(renderer())) {
                r->flush();
                r->forgetKept(this);
            }
            dropKept();
            SDL_DestroyTexture(handle_);
            handle_ = nullptr;
        }
    }

private:
    SDL_Texture* handle_;
    TileCoverage coverage_;
    bool opaque_ = false;  // a target whose content was last drawn opaque all over
};

// One held-back drawing call, with everything SDL will be given for it.
struct SdlRenderer::Draw {
    enum class Kind : uint8_t { Clear, Fill, FillGeometry, Copy, CopyEx, Geometry };
    Kind kind = Kind::Copy;
    SDL_Texture* handle = nullptr;
    uint64_t version = 0;
    Sent* sent = nullptr;
    bool opaque = false;
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    Color4 color;
    SDL_Vertex v[4]{};
    Kept* turned = nullptr;  // a turned copy drawn as a plain copy
};

namespace {

// The box of a fill as SDL's software renderer cuts it: towards zero, at least a pixel.
PixelRect softwareFillBox(const SDL_FRect& r) {
    return {static_cast<int>(r.x), static_cast<int>(r.y), std::max(static_cast<int>(r.w), 1),
            std::max(static_cast<int>(r.h), 1)};
}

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
    // Most quads are neither turned nor skewed: their axes' lengths are plain.
    bool plain = q.b == 0 && q.c == 0;
    float len1 = plain ? std::fabs(q.a) : std::hypot(q.a, q.b);
    float len2 = plain ? std::fabs(q.d) : std::hypot(q.c, q.d);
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

// The pixels a box covers at most, whole pixels outward.
PixelRect outerBox(float x0, float y0, float x1, float y1) {
    int l = static_cast<int>(std::floor(x0)), t = static_cast<int>(std::floor(y0));
    int r = static_cast<int>(std::ceil(x1)), b = static_cast<int>(std::ceil(y1));
    return {l, t, r - l, b - t};
}

PixelRect outerBox(const SDL_Vertex v[4]) {
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, v[i].position.x);
        x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y);
        y1 = std::max(y1, v[i].position.y);
    }
    return outerBox(x0, y0, x1, y1);
}

// The box of `dst` turned by `degrees` about its centre.
PixelRect turnedBox(const SDL_FRect& dst, double degrees) {
    double rad = degrees * std::numbers::pi / 180;
    double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
    double w = dst.w * c + dst.h * s, h = dst.w * s + dst.h * c;
    double cx = dst.x + dst.w / 2.0, cy = dst.y + dst.h / 2.0;
    // A pixel of margin: SDL rounds the turned picture's size outwards.
    return outerBox(static_cast<float>(cx - w / 2 - 1), static_cast<float>(cy - h / 2 - 1),
                    static_cast<float>(cx + w / 2 + 1), static_cast<float>(cy + h / 2 + 1));
}

// std::lround for a picture's coordinates (well within an int), without a call into the maths
// library: a float less its whole part is exact.
int roundToInt(float v) {
    int i = static_cast<int>(v);
    float fraction = v - static_cast<float>(i);
    return fraction >= 0.5f ? i + 1 : fraction <= -0.5f ? i - 1 : i;
}

bool integral(float v) {
    return v == std::floor(v);
}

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
    // SDL's targets keep their rows top-first on every backend; shown flipped, as the engine's
    // are, they need no turning over when drawn.
    keepTargetsUpright();
    for (auto* v : {&draws_, &lastFrame_, &spareDraws_, &partDraws_}) {
        v->reserve(256);
    }
    for (auto* v : {&composed_, &keepable_, &same_}) {
        v->reserve(256);
    }
    ages_.reserve(256);
    turnCorners_.reserve(64 * 64);  // a turned box up to a thousand pixels a side
    turnSpans_.reserve(1024);
    turnCuts_.reserve(1024);
    turnBands_.reserve(64);
    withKept_.reserve(64);
    if (software_) {
        makeReserve();
    }
    startPass(nullptr);
    if (surface_) {
        makeComposite(surface_->w, surface_->h);
    }
    if (software_ && surface_) {
        compactParts_ = CompactParts(kCompactPixels, kMostCompactParts, kCompactPixelsAFrame);
    }
}

SdlRenderer::~SdlRenderer() {
    flush();
    if (composite_) {
        SDL_DestroyTexture(composite_);
    }
    if (fillTile_) {
        SDL_DestroyTexture(fillTile_);
    }
    releaseTextures();
    auto destroy = [](auto& held) {
        for (auto& k : held) {
            if (k) {
                SDL_DestroyTexture(k->handle);
            }
        }
    };
    destroy(spareKept_);
    destroy(reserve_);
    decoder_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

void SdlRenderer::makeReserve() {
    for (size_t i = 0; i < reserve_.size(); ++i) {
        const int side = kReserveSides[i];
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_STREAMING, side, side);
        if (!t) {
            return;
        }
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        auto k = std::make_unique<Kept>();
        k->handle = t;
        k->width = side;
        k->height = side;
        k->reserved = true;
        k->reserveStorage();
        reserve_[i] = std::move(k);
    }
}

unsigned SdlRenderer::textureFormatFor(bool opaque) const {
    // SDL's software renderer copies a picture in its frame's own order as plain rows, many
    // times faster than one it converts pixel by pixel; but its blending in that order rounds
    // less well (half-transparent blue over black gives 127, its frame alpha 253), so pictures
    // that blend keep RGBA, which SDL blends exactly.
    return software_ && opaque ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
}

void SdlRenderer::beginFrame(Color4 clear) {
    flush();
    stats_ = {};
    ++frame_;
    dropUnusedKept();
    if (!pending_.empty()) {
        picturesAt_ = frame_;
    }
    finishPictures(false);
    if (windowed_ && !software_ && decoder_ && frame_ == picturesAt_ + kSettledFrames) {
        // A GPU holds the pictures of the screen now; the blocks their rows were decoded into,
        // and the heap's free pages, would only wait for the next screen's decoding, which the
        // decoder's threads do, not this one. So they go back.
        decoder_->giveBackMemory(0);
    }
    if (windowed_) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        setFramePixels({static_cast<float>(w), static_cast<float>(h)});
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    startPass(nullptr);
    clearSurface(clear);
}

void SdlRenderer::endFrame() {
    flushFrame();
    if (windowed_) {
        SDL_RenderPresent(renderer_);
    } else {
        SDL_RenderFlush(renderer_);
    }
    if (decoder_) {
        decoder_->releaseWorkers();
    }
}

void SdlRenderer::drawQuad(const Texture& texture, const Rect& src, Size size,
                           const Affine& nodeToWorld, Color4 color, bool flipX, bool flipY) {
    if (texture.renderer() != this || color.a == 0) {
        return;
    }
    auto& tex = const_cast<SdlTexture&>(static_cast<const SdlTexture&>(texture));
    if (tex.pending) {
        finishPicture(tex, true);  // wanted now
    }
    if (!tex.handle()) {
        return;
    }
    if (tex.upright) {
        flipY = !flipY;
    }
    // The quad's own space has y down, like the texture, so its rows land top-first.
    Affine q = designToPixels() * nodeToWorld * Affine{1, 0, 0, -1, 0, size.height};
    if (flipX) {
        q = q * Affine{-1, 0, 0, 1, size.width, 0};
    }
    if (flipY) {
        q = q * Affine{1, 0, 0, -1, 0, size.height};
    }
    Placement p = place(q, size);
    SDL_Rect s{roundToInt(src.origin.x), roundToInt(src.origin.y), roundToInt(src.size.width),
               roundToInt(src.size.height)};
    auto textureDraw = [&] {
        Draw d;
        d.handle = tex.handle();
        d.version = tex.version;
        d.sent = &tex.sent;
        d.opaque = tex.opaque();
        d.src = s;
        d.color = color;
        return d;
    };
    switch (p.path) {
        case Placement::Path::None:
            return;
        case Placement::Path::Copy:
            ++stats_.copies;
            break;
        case Placement::Path::CopyEx:
            ++stats_.rotated;
            break;
        case Placement::Path::Geometry:
            ++stats_.skewed;
            break;
    }
    if (software_ && !drawsEverything_ && p.path == Placement::Path::CopyEx && p.angle != 0 &&
        tex.lockable) {
        // Turned: a kept copy resampled for this turn, then copied one to one.
        if (Kept* k = turned(tex, s, q, size, color)) {
            Draw d = textureDraw();
            useKept(d, *k);
            d.turned = k;
            d.kind = Draw::Kind::Copy;
            d.dst = {static_cast<float>(k->box.x), static_cast<float>(k->box.y),
                     static_cast<float>(k->box.w), static_cast<float>(k->box.h)};
            d.src = {0, 0, k->box.w, k->box.h};
            addCopy(d, &k->coverage);
            return;
        }
    }
    Kept* k = nullptr;
    if (software_ && !drawsEverything_ &&
        (p.path == Placement::Path::Copy || (p.path == Placement::Path::CopyEx && p.angle == 0))) {
        bool scaled = static_cast<int>(p.dst.w) != s.w || static_cast<int>(p.dst.h) != s.h;
        k = keptFor(tex, s, p.flip, color, scaled);
        if (k && k->kind != Kept::Kind::Twin) {
            p.path = Placement::Path::Copy;
        }
    }
    if (!drawsEverything_ && p.path == Placement::Path::Copy && outsideClip(copyBox(p.dst))) {
        // Left out when held back (see hold); its copy stays in use all the same.
        if (k) {
            k->lastUsed = frame_;
        }
        return;
    }
    Draw d = textureDraw();
    const TileCoverage* coverage = &tex.coverage();
    if (k && k->kind == Kept::Kind::Twin) {
        // The same pixels in a texture of their own: drawn as the texture would be.
        k->lastUsed = frame_;
        d.handle = k->handle;
        d.version = k->version;
        d.sent = &k->sent;
    } else if (k) {
        useKept(d, *k);
        d.src = {0, 0, k->src.w, k->src.h};
        coverage = &k->coverage;
    }
    switch (p.path) {
        case Placement::Path::None:
            return;
        case Placement::Path::Copy:
            d.kind = Draw::Kind::Copy;
            d.dst = p.dst;
            addCopy(d, coverage);
            return;
        case Placement::Path::CopyEx: {
            d.kind = Draw::Kind::CopyEx;
            d.dst = p.dst;
            d.angle = p.angle;
            d.flip = static_cast<SDL_RendererFlip>(p.flip);
            DrawList::Item item;
            item.kind = DrawList::Kind::Bounded;
            item.dst = turnedBox(p.dst, p.angle);
            hold(item, d);
            return;
        }
        case Placement::Path::Geometry: {
            d.kind = Draw::Kind::Geometry;
            // The tint travels in the vertices here.
            float tw = static_cast<float>(texture.width()),
                  th = static_cast<float>(texture.height());
            quadVertices(q, size, {s.x / tw, s.y / th, s.w / tw, s.h / th}, color, d.v);
            DrawList::Item item;
            item.kind = DrawList::Kind::Bounded;
            item.dst = outerBox(d.v);
            hold(item, d);
            return;
        }
    }
}

void SdlRenderer::addCopy(const Draw& d, const TileCoverage* coverage) {
    DrawList::Item item;
    item.kind = DrawList::Kind::Copy;
    item.src = {d.src.x, d.src.y, d.src.w, d.src.h};
    const SDL_FRect& f = d.dst;
    item.dst = copyBox(f);
    if (windowed_) {
        item.unscaled = integral(f.x) && integral(f.y) && f.w == static_cast<float>(d.src.w) &&
                        f.h == static_cast<float>(d.src.h);
        item.occludes = item.unscaled && d.color.a == 255;
    } else {
        item.unscaled = item.dst.w == d.src.w && item.dst.h == d.src.h;
        item.occludes = d.color.a == 255;
    }
    item.coverage = coverage;
    item.opaquePicture = d.opaque;
    hold(item, d);
}

PixelRect SdlRenderer::copyBox(const SDL_FRect& f) const {
    if (windowed_) {
        // A GPU places the quad where it falls, between pixels too.
        return outerBox(f.x, f.y, f.x + f.w, f.y + f.h);
    }
    // As SDL's software renderer rounds it: every field cut towards zero.
    return {static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.w),
            static_cast<int>(f.h)};
}

bool SdlRenderer::outsideClip(const PixelRect& box) const {
    return intersect(box, list_.clip()).empty();
}

void SdlRenderer::hold(const DrawList::Item& item, const Draw& d) {
    // Wholly outside the pass's clip, it would come to nothing when resolved: it is left out
    // now, and with it the work of keeping and comparing it.
    if (!drawsEverything_ && item.kind != DrawList::Kind::Clear && outsideClip(item.dst)) {
        return;
    }
    list_.add(item);
    draws_.push_back(d);
}

void SdlRenderer::useKept(Draw& d, Kept& k) {
    k.lastUsed = frame_;
    d.handle = k.handle;
    d.version = k.version;
    d.sent = &k.sent;
    d.opaque = k.opaque;
    // Its tint and fade are in its pixels.
    d.color = {255, 255, 255, 255};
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
    Draw d;
    d.color = color;
    DrawList::Item item;
    if (p.path == Placement::Path::Copy || (p.angle == 0 && p.path == Placement::Path::CopyEx)) {
        d.kind = Draw::Kind::Fill;
        d.dst = p.dst;
        item.kind = DrawList::Kind::Fill;
        if (windowed_) {
            item.dst = outerBox(p.dst.x, p.dst.y, p.dst.x + p.dst.w, p.dst.y + p.dst.h);
            item.occludes = color.a == 255 && integral(p.dst.x) && integral(p.dst.y) &&
                            integral(p.dst.w) && integral(p.dst.h);
        } else {
            item.dst = softwareFillBox(p.dst);
            item.occludes = color.a == 255;
        }
    } else {
        d.kind = Draw::Kind::FillGeometry;
        quadVertices(q, size, {0, 0, 0, 0}, color, d.v);
        item.kind = DrawList::Kind::Bounded;
        item.dst = outerBox(d.v);
    }
    hold(item, d);
}

void SdlRenderer::clearSurface(Color4 color) {
    Draw d;
    d.kind = Draw::Kind::Clear;
    d.color = color;
    DrawList::Item item;
    item.kind = DrawList::Kind::Clear;
    item.occludes = color.a == 255;
    hold(item, d);
}

void SdlRenderer::startPass(Texture* target) {
    passTarget_ = static_cast<SdlTexture*>(target);
    if (passTarget_) {
        // Its copies show what it held before.
        passTarget_->dropKept();
        forgetKept(passTarget_);
        passTarget_->version = ++versions_;
    }
    Size s = surfacePixels();
    PixelRect surface{0, 0, static_cast<int>(s.width), static_cast<int>(s.height)};
    PixelRect clip = surface;
    Rect v = designViewport();
    if (!target &&
        !(v.size.width >= framePixels().width && v.size.height >= framePixels().height)) {
        clip = {static_cast<int>(std::lround(v.origin.x)),
                static_cast<int>(std::lround(v.origin.y)),
                static_cast<int>(std::lround(v.size.width)),
                static_cast<int>(std::lround(v.size.height))};
    }
    list_.begin(surface, clip);
    draws_.clear();
    clipToViewport(target == nullptr);
}

void SdlRenderer::flush() {
    if (list_.empty()) {
        return;
    }
    bool cleared = draws_.front().kind == Draw::Kind::Clear;
    if (drawsEverything_) {
        for (const Draw& d : draws_) {
            emit(d, DrawList::Piece{});
        }
    } else {
        // The headless frame is memory of ours: pictures are blended into it here.
        ownFrame_ = blendsItself_ && software_ && surface_ && !passTarget_;
        for (const DrawList::Piece& piece : list_.resolve()) {
            emit(draws_[piece.item], piece);
        }
        releaseFrame();
        ownFrame_ = false;
    }
    if (passTarget_) {
        // Opaque all over, the target is copied without blending where it is shown.
        bool covered = list_.coversSurface();
        passTarget_->setOpaque(cleared ? covered : passTarget_->opaque() || covered);
    }
    list_.begin(list_.surface(), list_.clip());
    draws_.clear();
}

namespace {

// Pixels [x0, x1) of the row `r` of a turned copy of RGBA rows (`stride` pixels apart),
// untinted.
void sampleTurnedRow(const TurnSampling& t, const TurnSampling::Row& r, const uint32_t* rows,
                     int stride, int x0, int x1, uint32_t* out) {
    int from = std::clamp(r.from, x0, x1), to = std::clamp(r.to, from, x1);
    std::fill(out, out + (from - x0), 0u);
    std::fill(out + (to - x0), out + (x1 - x0), 0u);
    sampleTurnedRun({rows, stride, t.lastX, t.lastY, t.du, t.dv}, r.u + (from - r.from) * t.du,
                    r.v + (from - r.from) * t.dv, out + (from - x0), to - from);
}

}  // namespace

bool SdlRenderer::blendIntoFrame(const Draw& d, const DrawList::Piece& piece) {
    if (!ownFrame_ || !(d.color == Color4{255, 255, 255, 255}) || !haveAvx2()) {
        return false;
    }
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(d.handle, &format, &access, &tw, &th) != 0 ||
        format != SDL_PIXELFORMAT_RGBA32 || access != SDL_TEXTUREACCESS_STREAMING) {
        return false;
    }
    PixelRect src = piece.src, dst = piece.dst;
    if (piece.whole) {
        src = {d.src.x, d.src.y, d.src.w, d.src.h};
        dst = {static_cast<int>(d.dst.x), static_cast<int>(d.dst.y), static_cast<int>(d.dst.w),
               static_cast<int>(d.dst.h)};
        // SDL clips a stretched copy by its own rounding: only one wholly inside is done here.
        if (!list_.clip().contains(dst) || !PixelRect{0, 0, tw, th}.contains(src)) {
            return false;
        }
    }
    if (src.empty() || dst.empty()) {
        return true;
    }
    // A turned copy not resampled for this turn is sampled from its part as it is blended.
    const bool scaled = src.w != dst.w || src.h != dst.h;
    const Kept* turn = d.turned && d.turned->deferred && !scaled ? d.turned : nullptr;
    SDL_Texture* from = turn ? turn->from->handle() : d.handle;
    // What SDL still holds back lands first; then its frame and the picture are plain memory.
    settleFrame();
    int pitch = 0;
    const uint32_t* pixels = heldPixels(from, turn ? turn->src : SDL_Rect{0, 0, tw, th}, pitch);
    if (!pixels) {
        return false;
    }
    auto* frame = static_cast<uint32_t*>(surface_->pixels);
    if (turn) {
        const TurnSampling& t = turn->turn;
        TurnedPart part{pixels, pitch / 4, t.lastX, t.lastY, t.du, t.dv};
        return qbBlendTurnedIntoFrame(&part, turn->shown.data(), src, frame, surface_->pitch, dst);
    }
    // A part of a sheet at least twice its width is read from rows of its own width.
    if (!scaled && src.h > 1 && tw >= 2 * src.w && PixelRect{0, 0, tw, th}.contains(src)) {
        if (const uint32_t* rows =
                compactParts_.rowsOf(from, d.version, pixels, pitch, src, frame_)) {
            return qbBlendIntoFrame(rows, src.w * 4, {0, 0, src.w, src.h}, frame, surface_->pitch,
                                    dst);
        }
    }
    return qbBlendIntoFrame(pixels, pitch, src, frame, surface_->pitch, dst);
}

void SdlRenderer::settleFrame() {
    if (!held_.settled) {
        SDL_RenderFlush(renderer_);
        held_.settled = true;
    }
}

const uint32_t* SdlRenderer::heldPixels(SDL_Texture* texture, const SDL_Rect& rect, int& pitch) {
    // The pieces of one draw come one after another, each of them locking the same pixels.
    const PixelRect r{rect.x, rect.y, rect.w, rect.h};
    if (held_.texture != texture || !(held_.rect == r)) {
        releaseFrame();
        held_.settled = true;  // no SDL drawing between
        void* pixels = nullptr;
        if (SDL_LockTexture(texture, &rect, &pixels, &held_.pitch) != 0) {
            return nullptr;
        }
        held_.texture = texture;
        held_.rect = r;
        held_.pixels = static_cast<const uint32_t*>(pixels);
    }
    pitch = held_.pitch;
    return held_.pixels;
}

void SdlRenderer::releaseFrame() {
    if (held_.texture) {
        SDL_UnlockTexture(held_.texture);
        held_.texture = nullptr;
    }
    held_.settled = false;
}

bool SdlRenderer::fillIntoFrame(const Draw& d) {
    if (!ownFrame_ || d.color.a == 255 || !haveAvx2()) {
        return false;
    }
    PixelRect box = intersect(softwareFillBox(d.dst), list_.clip());
    if (box.empty()) {
        return true;
    }
    // What SDL still holds back lands first; then the frame is plain memory, darkened where it
    // lies (through a picture that SDL copies in, as blendIntoFrame does, it took half as long
    // again, the whole window every frame of the fade).
    settleFrame();
    return qbFillIntoFrame(static_cast<uint32_t*>(surface_->pixels), surface_->pitch, box,
                           d.color.r, d.color.g, d.color.b, d.color.a);
}

bool SdlRenderer::copyIntoFrame(const Draw& d, const DrawList::Piece& piece) {
    // A piece is one to one, placed as SDL's own call would place it.
    if (!ownFrame_ || piece.whole || !d.opaque || !(d.color == Color4{255, 255, 255, 255})) {
        return false;
    }
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(d.handle, &format, &access, &tw, &th) != 0 ||
        format != surface_->format->format || access != SDL_TEXTUREACCESS_STREAMING ||
        !PixelRect{0, 0, tw, th}.contains(piece.src) ||
        !PixelRect{0, 0, surface_->w, surface_->h}.contains(piece.dst)) {
        return false;
    }
    // What SDL still holds back lands first.
    settleFrame();
    int pitch = 0;
    const uint32_t* pixels = heldPixels(d.handle, {0, 0, tw, th}, pitch);
    if (!pixels) {
        return false;
    }
    qbCopyIntoFrame(pixels, pitch, piece.src, static_cast<uint32_t*>(surface_->pixels),
                    surface_->pitch, piece.dst);
    return true;
}

void SdlRenderer::emit(const Draw& d, const DrawList::Piece& piece) {
    auto prepare = [&d](Color4 c, bool copy) {
        Sent& t = *d.sent;
        if (c.r != t.mods.r || c.g != t.mods.g || c.b != t.mods.b) {
            SDL_SetTextureColorMod(d.handle, c.r, c.g, c.b);
        }
        if (c.a != t.mods.a) {
            SDL_SetTextureAlphaMod(d.handle, c.a);
        }
        t.mods = c;
        // Only a plain copy of an opaque picture at full alpha may skip blending: SDL turns other
        // pictures by way of a mask when they do not blend.
        SDL_BlendMode want =
            copy && c.a == 255 && d.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (want != t.blend) {
            SDL_SetTextureBlendMode(d.handle, want);
            t.blend = want;
        }
    };
    // Every SDL drawing call below lets go of what the engine's own writes hold first.
    switch (d.kind) {
        case Draw::Kind::Clear:
            releaseFrame();
            SDL_SetRenderDrawColor(renderer_, d.color.r, d.color.g, d.color.b, d.color.a);
            SDL_RenderClear(renderer_);
            return;
        case Draw::Kind::Fill:
            if (fillIntoFrame(d)) {
                return;
            }
            releaseFrame();
            if (software_ && !drawsEverything_ && d.color.a < 255 &&
                d.dst.w * d.dst.h >= kTiledFill && fillByTiles(d)) {
                return;
            }
            SDL_SetRenderDrawColor(renderer_, d.color.r, d.color.g, d.color.b, d.color.a);
            if (software_ && !drawsEverything_ && d.color.a == 255) {
                // SDL's software fill blends even an opaque colour, pixel by pixel (the fade's
                // black at its darkest, the whole window); unblended it stores the same pixels.
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_RenderFillRectF(renderer_, &d.dst);
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                return;
            }
            SDL_RenderFillRectF(renderer_, &d.dst);
            return;
        case Draw::Kind::FillGeometry:
            releaseFrame();
            SDL_RenderGeometry(renderer_, nullptr, d.v, 4, kQuadIndices, 6);
            return;
        case Draw::Kind::Copy:
            if (blendIntoFrame(d, piece)) {
                return;
            }
            if (d.turned && d.turned->deferred) {
                releaseFrame();  // resampling locks the part too
                if (!resampleTurned(*d.turned)) {
                    return;
                }
            }
            // The pieces of an opaque picture keep it locked from one to the next.
            if (copyIntoFrame(d, piece)) {
                return;
            }
            releaseFrame();
            prepare(d.color, true);
            if (piece.whole) {
                SDL_RenderCopyF(renderer_, d.handle, &d.src, &d.dst);
            } else {
                SDL_Rect s{piece.src.x, piece.src.y, piece.src.w, piece.src.h};
                SDL_FRect f{static_cast<float>(piece.dst.x), static_cast<float>(piece.dst.y),
                            static_cast<float>(piece.dst.w), static_cast<float>(piece.dst.h)};
                SDL_RenderCopyF(renderer_, d.handle, &s, &f);
            }
            return;
        case Draw::Kind::CopyEx:
            releaseFrame();
            prepare(d.color, false);
            SDL_RenderCopyExF(renderer_, d.handle, &d.src, &d.dst, d.angle, nullptr, d.flip);
            return;
        case Draw::Kind::Geometry:
            releaseFrame();
            prepare({255, 255, 255, 255}, false);
            SDL_RenderGeometry(renderer_, d.handle, d.v, 4, kQuadIndices, 6);
            return;
    }
}

namespace {

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool sameFRect(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The smallest rectangle holding both.
PixelRect unite(const PixelRect& a, const PixelRect& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.right(), b.right()) - x0, std::max(a.bottom(), b.bottom()) - y0};
}

}  // namespace

// The same call on the same pixels: kind, picture and its version, placement and tint.
bool SdlRenderer::sameDraw(const Draw& a, const Draw& b) {
    if (a.kind != b.kind || a.handle != b.handle || a.version != b.version ||
        !(a.color == b.color) || a.opaque != b.opaque) {
        return false;
    }
    switch (a.kind) {
        case Draw::Kind::Clear:
            return true;
        case Draw::Kind::Fill:
            return sameFRect(a.dst, b.dst);
        case Draw::Kind::Copy:
            return sameRect(a.src, b.src) && sameFRect(a.dst, b.dst);
        case Draw::Kind::CopyEx:
            return sameRect(a.src, b.src) && sameFRect(a.dst, b.dst) && a.angle == b.angle &&
                   a.flip == b.flip;
        case Draw::Kind::FillGeometry:
        case Draw::Kind::Geometry:
            return std::memcmp(a.v, b.v, sizeof a.v) == 0;
    }
    return false;
}

void SdlRenderer::flushFrame() {
    // What stays the same from frame to frame (the backgrounds, and every picture clear of what
    // moves beneath it) is drawn once into a kept picture of the frame, which then stands in for
    // it, a single opaque copy, as long as none of it changes and nothing drawn below any of it
    // comes to overlap it. The rest is drawn over that copy in its own order: a kept picture is
    // only ever drawn ahead of things it does not overlap, so the frame comes out the same.
    // Only a frame that clears itself whole and keeps to its surface can be composed so.
    bool composable = !drawsEverything_ && passTarget_ == nullptr && !draws_.empty() &&
                      draws_.front().kind == Draw::Kind::Clear && list_.clip() == list_.surface();
    size_t n = draws_.size();
    // Draws [fresh, fresh + added) are new to this frame.
    size_t fresh = 0, added = 0;
    if (composable && n != lastFrame_.size() && !lastFrame_.empty()) {
        composable = matchLastFrame(fresh, added);
    }
    if (!composable || n != lastFrame_.size()) {
        lastFrame_ = draws_;
        dropComposite();
        ages_.assign(n, 0);
        flush();
        return;
    }
    if (cellsAcross_ * kCell < list_.surface().w || cellsDown_ * kCell < list_.surface().h) {
        cellsAcross_ = (list_.surface().w + kCell - 1) / kCell;
        cellsDown_ = (list_.surface().h + kCell - 1) / kCell;
        cells_.assign(static_cast<size_t>(cellsAcross_) * cellsDown_, 0);
        marked_ = {};
    }
    same_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        same_[i] = (i < fresh || i >= fresh + added) && sameDraw(draws_[i], lastFrame_[i]);
    }
    // A draw not held that has come to stay since the kept picture was made, clear of all that
    // is not held below it (the success overlay's bar, once full).
    bool cameToStay = false;
    if (composedCount_ > 0) {
        // It still holds when what it holds is unchanged and nothing drawn below any of it, but
        // not held, overlaps it.
        clearMarks();
        bool holds = true;
        for (size_t i = 0; i < n && holds; ++i) {
            if (composed_[i]) {
                holds = same_[i] && !overlapsMarked(boxOf(i));
            } else {
                PixelRect box = boxOf(i);
                cameToStay |= same_[i] && ages_[i] + 1 >= waitFrames_ && !overlapsMarked(box);
                markCells(box);
            }
        }
        if (!holds) {
            // Kept only briefly, the next one must wait longer: what it held keeps changing,
            // and each composing costs a frame's drawing once more (and SDL sets each texture
            // up anew for the other surface).
            waitFrames_ = frame_ < composedAt_ + kShortLived
                              ? std::min(waitFrames_ * 2, kLongestWait)
                              : kFirstWait;
            dropComposite();
        }
    }
    // How long each draw has stayed as it is.
    ages_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        ages_[i] = same_[i] ? ages_[i] + 1 : 0;
    }
    if (cameToStay && composedCount_ > 0) {
        // Made anew below, holding it too: else it would be drawn over the kept picture for as
        // long as that holds.
        dropComposite();
    }
    if (composedCount_ == 0) {
        // What can be kept: what has stayed as it is for a while, clear of everything below it
        // that has not.
        clearMarks();
        keepable_.resize(n);
        size_t keepable = 0;
        for (size_t i = 0; i < n; ++i) {
            PixelRect box = boxOf(i);
            bool keep = ages_[i] >= waitFrames_ && !overlapsMarked(box);
            keepable_[i] = keep;
            keepable += keep;
            if (!keep) {
                markCells(box);
            }
        }
        if (keepable_[0] && keepable >= 2 && worthComposing()) {
            compose();
            composedAt_ = frame_;
        }
    }
    // A draw the same as last frame's stays as it was there: only sameDraw reads these.
    for (size_t i = 0; i < n; ++i) {
        if (!same_[i]) {
            lastFrame_[i] = draws_[i];
        }
    }
    if (composedCount_ == 0) {
        flush();
        return;
    }
    // The kept picture, then what it does not hold, in order.
    DrawList rest = std::move(list_);
    std::vector<Draw> restDraws = std::move(draws_);
    list_ = std::move(spareList_);
    draws_ = std::move(spareDraws_);
    list_.begin(rest.surface(), rest.clip());
    draws_.clear();
    Draw d;
    d.kind = Draw::Kind::Copy;
    d.handle = composite_;
    d.sent = &compositeSent_;
    d.opaque = true;
    d.src = {0, 0, compositeSize_.w, compositeSize_.h};
    d.dst = {0, 0, static_cast<float>(compositeSize_.w), static_cast<float>(compositeSize_.h)};
    addCopy(d, nullptr);
    for (size_t i = 0; i < n; ++i) {
        if (!composed_[i]) {
            list_.add(rest.item(static_cast<uint32_t>(i)));
            draws_.push_back(restDraws[i]);
        }
    }
    flush();
    spareList_ = std::move(rest);
    spareDraws_ = std::move(restDraws);
}

bool SdlRenderer::matchLastFrame(size_t& fresh, size_t& added) {
    const size_t n = draws_.size(), m = lastFrame_.size(), least = std::min(n, m);
    size_t head = 0, tail = 0;
    while (head < least && sameDraw(draws_[head], lastFrame_[head])) {
        ++head;
    }
    while (tail < least - head && sameDraw(draws_[n - 1 - tail], lastFrame_[m - 1 - tail])) {
        ++tail;
    }
    if (composedCount_ > 0 &&
        std::any_of(composed_.begin() + static_cast<ptrdiff_t>(head),
                    composed_.end() - static_cast<ptrdiff_t>(tail), [](uint8_t c) { return c; })) {
        return false;
    }
    // Each of last frame's figures moves to the draw it is matched with; those between are new.
    auto lineUp = [&](auto& v, const auto& blank) {
        auto at = [&v](size_t i) { return v.begin() + static_cast<ptrdiff_t>(i); };
        if (n > m) {
            v.resize(n, blank);
            std::move_backward(at(m - tail), at(m), v.end());
        } else {
            std::move(at(m - tail), at(m), at(n - tail));
            v.resize(n, blank);
        }
        std::fill(at(head), at(n - tail), blank);
    };
    lineUp(lastFrame_, Draw{});
    lineUp(ages_, uint64_t{0});
    if (composedCount_ > 0) {
        lineUp(composed_, uint8_t{0});
    }
    fresh = head;
    added = n - tail - head;
    return true;
}

PixelRect SdlRenderer::boxOf(size_t i) const {
    const DrawList::Item& it = list_.item(static_cast<uint32_t>(i));
    if (it.kind == DrawList::Kind::Clear) {
        return list_.surface();
    }
    PixelRect box = intersect(it.dst, list_.clip());
    if (it.kind == DrawList::Kind::Copy && it.unscaled && it.coverage) {
        // A copy one to one changes nothing where its picture's tiles are clear (a turned
        // copy's corners).
        PixelRect s = it.coverage->shown();
        box = intersect(box, {s.x + it.dst.x - it.src.x, s.y + it.dst.y - it.src.y, s.w, s.h});
    }
    return box;
}

void SdlRenderer::clearMarks() {
    for (int y = marked_.y; y < marked_.bottom(); ++y) {
        auto row = cells_.begin() + static_cast<ptrdiff_t>(y) * cellsAcross_;
        std::fill(row + marked_.x, row + marked_.right(), 0);
    }
    marked_ = {};
}

PixelRect SdlRenderer::cellsOf(const PixelRect& box) const {
    if (box.empty()) {
        return {};
    }
    int x0 = box.x / kCell, x1 = std::min((box.right() - 1) / kCell, cellsAcross_ - 1);
    int y0 = box.y / kCell, y1 = std::min((box.bottom() - 1) / kCell, cellsDown_ - 1);
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void SdlRenderer::markCells(const PixelRect& box) {
    PixelRect c = cellsOf(box);
    if (c.empty()) {
        return;
    }
    for (int y = c.y; y < c.bottom(); ++y) {
        auto row = cells_.begin() + static_cast<ptrdiff_t>(y) * cellsAcross_;
        std::fill(row + c.x, row + c.right(), 1);
    }
    marked_ = marked_.empty() ? c : unite(marked_, c);
}

bool SdlRenderer::overlapsMarked(const PixelRect& box) const {
    // Only the cells within the bounds of those marked can be.
    PixelRect c = intersect(cellsOf(box), marked_);
    for (int y = c.y; y < c.bottom(); ++y) {
        const uint8_t* row = cells_.data() + static_cast<size_t>(y) * cellsAcross_;
        for (int x = c.x; x < c.right(); ++x) {
            if (row[x]) {
                return true;
            }
        }
    }
    return false;
}

bool SdlRenderer::worthComposing() const {
    // Worth a copy of its own when what it holds blends more than a tenth of the frame, or is
    // at least two frames' worth of pixels.
    const PixelRect& clip = list_.clip();
    long long blended = 0, all = 0;
    for (size_t i = 1; i < keepable_.size(); ++i) {
        if (!keepable_[i]) {
            continue;
        }
        long long a = boxOf(i).area();
        all += a;
        if (!draws_[i].opaque) {
            blended += a;
        }
    }
    return blended * 10 > clip.area() || all > 2 * clip.area();
}

void SdlRenderer::dropComposite() {
    composedCount_ = 0;
    composed_.clear();
}

bool SdlRenderer::makeComposite(int width, int height) {
    if (composite_) {
        SDL_DestroyTexture(composite_);
    }
    // Headless, the kept picture is a copy of the frame's own rows (see compose); elsewhere it
    // is drawn into as a target.
    composite_ = SDL_CreateTexture(
        renderer_, SDL_PIXELFORMAT_ARGB8888,
        surface_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_TARGET, width, height);
    compositeSize_ = {0, 0, width, height};
    if (!composite_) {
        return false;
    }
    SDL_SetTextureScaleMode(composite_, SDL_ScaleModeNearest);
    compositeSent_ = {};
    compositeSent_.blend = SDL_BLENDMODE_NONE;
    SDL_SetTextureBlendMode(composite_, SDL_BLENDMODE_NONE);
    if (surface_) {
        // Drawn once now, blank over the blank frame, so that SDL has set up its copy to the
        // frame before any frame that uses it (it allocates for that).
        SDL_RenderCopy(renderer_, composite_, nullptr, nullptr);
        SDL_RenderFlush(renderer_);
    }
    return true;
}

void SdlRenderer::compose() {
    const PixelRect& surface = list_.surface();
    if ((!composite_ || compositeSize_.w != surface.w || compositeSize_.h != surface.h) &&
        !makeComposite(surface.w, surface.h)) {
        return;
    }
    // What it holds, resolved on its own: what is drawn over it later must not cut it.
    DrawList& part = spareList_;
    part.begin(surface, list_.clip());
    partDraws_.clear();
    for (size_t i = 0; i < keepable_.size(); ++i) {
        if (keepable_[i]) {
            part.add(list_.item(static_cast<uint32_t>(i)));
            partDraws_.push_back(draws_[i]);
        }
    }
    // Headless, it is drawn into the frame itself, whose rows are then copied into the kept
    // picture: SDL sets a texture up anew (allocating) each time it is drawn into another surface
    // than the last, so every texture keeps to the frame. The kept picture drawn over it next
    // puts back the same pixels.
    if (!surface_) {
        SDL_SetRenderTarget(renderer_, composite_);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Into the headless frame the translucent pictures are blended here, as in every other
    // frame: SDL draws none of them, and so sets up none (allocating) the first time it would.
    ownFrame_ = blendsItself_ && software_ && surface_;
    for (const DrawList::Piece& piece : part.resolve()) {
        emit(partDraws_[piece.item], piece);
    }
    releaseFrame();
    ownFrame_ = false;
    if (surface_) {
        SDL_RenderFlush(renderer_);
        void* out = nullptr;
        int outPitch = 0;
        if (SDL_LockTexture(composite_, nullptr, &out, &outPitch) != 0) {
            clipToViewport(true);
            return;
        }
        size_t row = static_cast<size_t>(surface.w) * 4;
        for (int y = 0; y < surface.h; ++y) {
            std::memcpy(static_cast<uint8_t*>(out) + static_cast<size_t>(y) * outPitch,
                        static_cast<const uint8_t*>(surface_->pixels) +
                            static_cast<size_t>(y) * surface_->pitch,
                        row);
        }
        SDL_UnlockTexture(composite_);
    } else {
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    clipToViewport(true);
    composed_ = keepable_;
    composedCount_ = partDraws_.size();
    stats_.composed += static_cast<int>(composedCount_);
}

namespace {

// A texture's part as rows of RGBA, whatever its own order: `argb` rows hold B, G, R, A.
inline void readPixel(const uint8_t* p, bool argb, uint8_t out[4]) {
    out[0] = p[argb ? 2 : 0];
    out[1] = p[1];
    out[2] = p[argb ? 0 : 2];
    out[3] = p[3];
}

// Tinted and faded as SDL's software renderer modulates a pixel before it blends it.
inline void bake(uint8_t c[4], Color4 m) {
    c[0] = static_cast<uint8_t>(c[0] * m.r / 255);
    c[1] = static_cast<uint8_t>(c[1] * m.g / 255);
    c[2] = static_cast<uint8_t>(c[2] * m.b / 255);
    c[3] = static_cast<uint8_t>(c[3] * m.a / 255);
}

inline void writePixel(uint8_t* p, bool argb, const uint8_t c[4]) {
    p[argb ? 2 : 0] = c[0];
    p[1] = c[1];
    p[argb ? 0 : 2] = c[2];
    p[3] = c[3];
}

// A row of `n` pixels as they are, or mirrored.
inline void copyRow(const uint32_t* from, uint32_t* to, int n, bool mirrored) {
    if (mirrored) {
        std::reverse_copy(from, from + n, to);
    } else {
        std::copy(from, from + n, to);
    }
}

}  // namespace

// The pixels of `src` of `tex` where they can be read: locked in place, or read back from a
// target. Unlocked (or let go) by the destructor.
class SdlRenderer::PartPixels {
public:
    PartPixels(SdlRenderer& r, SdlTexture& tex, const SDL_Rect& src) : tex_(tex) {
        if (tex.lockable) {
            void* p = nullptr;
            if (SDL_LockTexture(tex.handle(), &src, &p, &pitch_) == 0) {
                rows_ = static_cast<const uint8_t*>(p);
                locked_ = true;
            }
            argb_ = tex.argb;
        } else if (tex.isTarget()) {
            // Targets cannot be locked: read back, then the pass's own surface is bound again.
            copy_.resize(static_cast<size_t>(src.w) * src.h * 4);
            pitch_ = src.w * 4;
            SDL_SetRenderTarget(r.renderer_, tex.handle());
            bool ok = SDL_RenderReadPixels(r.renderer_, &src, SDL_PIXELFORMAT_ARGB8888,
                                           copy_.data(), pitch_) == 0;
            SDL_SetRenderTarget(r.renderer_, r.passTarget_ ? r.passTarget_->handle() : nullptr);
            r.clipToViewport(r.passTarget_ == nullptr);
            rows_ = ok ? copy_.data() : nullptr;
            argb_ = true;
        }
    }
    ~PartPixels() {
        if (locked_) {
            SDL_UnlockTexture(tex_.handle());
        }
    }
    PartPixels(const PartPixels&) = delete;
    PartPixels& operator=(const PartPixels&) = delete;

    const uint8_t* rows() const { return rows_; }
    int pitch() const { return pitch_; }
    bool argb() const { return argb_; }

private:
    SdlTexture& tex_;
    const uint8_t* rows_ = nullptr;
    int pitch_ = 0;
    bool argb_ = false;
    bool locked_ = false;
    std::vector<uint8_t> copy_;
};

int SdlRenderer::wayOf(bool scaled, Color4 color) {
    return (scaled ? 1 : 0) | (color.r != 255 || color.g != 255 || color.b != 255 ? 2 : 0) |
           (color.a != 255 ? 4 : 0);
}

namespace {

// The first of a texture's kept copies that `fits`, looked for first at `hint`, where one was
// found last (and left there for the next time).
template <class Copies, class Fits>
auto findHinted(Copies& copies, uint16_t& hint, Fits fits) -> decltype(copies[0].get()) {
    if (hint < copies.size() && fits(*copies[hint])) {
        return copies[hint].get();
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        if (fits(*copies[i])) {
            hint = static_cast<uint16_t>(i);
            return copies[i].get();
        }
    }
    return nullptr;
}

}  // namespace

SdlRenderer::Kept* SdlRenderer::keptFor(SdlTexture& tex, const SDL_Rect& src, int flip,
                                        Color4 color, bool scaled) {
    const bool plain = flip == SDL_FLIP_NONE && color == Color4{255, 255, 255, 255};
    if (!plain) {
        // At most one fits. A part is drawn again and again, frame after frame, other parts
        // between: where its copy was found last is looked at first.
        auto fits = [&](const Kept& k) {
            return k.kind == Kept::Kind::Copy && sameRect(k.src, src) && k.flip == flip &&
                   k.mods == color;
        };
        uint16_t& hint = tex.keptHints[(static_cast<uint32_t>(src.x) * 0x9E3779B1u +
                                        static_cast<uint32_t>(src.y) * 0x85EBCA77u) >>
                                       26];
        if (Kept* k = findHinted(tex.kept, hint, fits)) {
            return k;
        }
        bool due = flip != SDL_FLIP_NONE;
        if (!due) {
            // A tint or fade gets its copy once it has been seen in an earlier frame, not
            // while it changes from frame to frame.
            auto& seen = tex.seen;
            std::erase_if(seen,
                          [this](const SdlTexture::Sighting& g) { return g.frame + 2 < frame_; });
            auto it = std::find_if(seen.begin(), seen.end(), [&](const SdlTexture::Sighting& g) {
                return sameRect(g.src, src) && g.mods == color;
            });
            if (it == seen.end()) {
                seen.push_back({src, color, scaled, frame_});
            } else {
                due = it->frame != frame_;
            }
        }
        if (due) {
            if (Kept* k = keepCopy(tex, src, flip, color, scaled)) {
                return k;
            }
        }
        if (flip != SDL_FLIP_NONE) {
            return nullptr;  // mirrored by SDL after all
        }
    }
    int way = wayOf(scaled, color);
    if (tex.homeFrame != frame_) {
        tex.homeFrame = frame_;
        tex.homeWay = way;
    }
    if (way == tex.homeWay) {
        return nullptr;
    }
    auto twin = [way](const Kept& k) { return k.kind == Kept::Kind::Twin && k.way == way; };
    uint16_t& hint = tex.twinHints[static_cast<size_t>(way)];
    if (Kept* k = findHinted(tex.kept, hint, twin)) {
        return k;
    }
    return keepTwin(tex, way);
}

SdlRenderer::Kept* SdlRenderer::keepTwin(SdlTexture& tex, int way) {
    SDL_Rect whole{0, 0, tex.width(), tex.height()};
    bool argb = tex.argb || (tex.isTarget() && tex.opaque());
    SDL_Texture* t = SDL_CreateTexture(renderer_, textureFormatFor(argb),
                                       SDL_TEXTUREACCESS_STREAMING, whole.w, whole.h);
    if (!t) {
        return nullptr;
    }
    bool ok = false;
    {
        PartPixels in(*this, tex, whole);
        void* out = nullptr;
        int outPitch = 0;
        if (in.rows() && SDL_LockTexture(t, nullptr, &out, &outPitch) == 0) {
            auto* to = static_cast<uint8_t*>(out);
            for (int y = 0; y < whole.h; ++y) {
                const uint8_t* row = in.rows() + static_cast<size_t>(y) * in.pitch();
                uint8_t* dst = to + static_cast<size_t>(y) * outPitch;
                if (in.argb() == argb) {
                    std::memcpy(dst, row, static_cast<size_t>(whole.w) * 4);
                } else {
                    pixels::swapRedBlue(row, in.pitch(), whole.w, 1, dst, outPitch);
                }
            }
            SDL_UnlockTexture(t);
            ok = true;
        }
    }
    if (!ok) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    auto k = std::make_unique<Kept>();
    k->kind = Kept::Kind::Twin;
    k->way = way;
    k->src = whole;
    k->handle = t;
    k->width = whole.w;
    k->height = whole.h;
    k->opaque = tex.opaque();
    k->coverage = tex.coverage();
    k->sent.blend = k->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    SDL_SetTextureBlendMode(t, static_cast<SDL_BlendMode>(k->sent.blend));
    return adoptKept(tex, std::move(k));
}

SdlRenderer::Kept* SdlRenderer::keepCopy(SdlTexture& tex, const SDL_Rect& src, int flip,
                                         Color4 color, bool scaled) {
    if (src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > tex.width() ||
        src.y + src.h > tex.height()) {
        return nullptr;
    }
    bool opaque = tex.opaque() && color.a == 255;
    // A copy with room for it that nothing drawn in this frame uses is written over (the next
    // frame of a mirrored walk, a tint that changed), and so is the part's own turned copy when
    // it comes to lie square (at 180 degrees, mirrored both ways) if it has room for the part
    // unscaled: making textures allocates, in SDL and here, where rewriting the pixels does not.
    // A copy fills its texture from the top left.
    Kept* k = nullptr;
    for (auto& c : tex.kept) {
        if (c->kind != Kept::Kind::Twin && c->opaque == opaque && c->lastUsed != frame_ &&
            (c->kind == Kept::Kind::Copy
                 ? c->roomFor(src.w, src.h)
                 : sameRect(c->src, src) && c->width >= src.w && c->height >= src.h)) {
            k = c.get();
            break;
        }
    }
    std::unique_ptr<Kept> made;
    if (!k && !(made = takeSpare(false, src.w, src.h, opaque))) {
        SDL_Texture* fresh = SDL_CreateTexture(renderer_, textureFormatFor(opaque),
                                               SDL_TEXTUREACCESS_STREAMING, src.w, src.h);
        if (!fresh) {
            return nullptr;
        }
        SDL_SetTextureScaleMode(fresh, SDL_ScaleModeNearest);
        made = std::make_unique<Kept>();
        made->handle = fresh;
        made->width = src.w;
        made->height = src.h;
        made->opaque = opaque;
        made->reserveStorage();
        made->sent.blend = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        SDL_SetTextureBlendMode(fresh, static_cast<SDL_BlendMode>(made->sent.blend));
    }
    SDL_Texture* t = k ? k->handle : made->handle;
    void* out = nullptr;
    int outPitch = 0;
    bool ok = false;
    {
        PartPixels in(*this, tex, src);
        if (in.rows() && SDL_LockTexture(t, nullptr, &out, &outPitch) == 0) {
            bool outArgb = opaque && software_;
            // Untinted and in the same order, a pixel is copied as it is (the light turning
            // through 180 degrees, mirrored both ways: a whole picture in one frame).
            const bool asItIs = color == Color4{255, 255, 255, 255} && in.argb() == outArgb;
            for (int y = 0; y < src.h; ++y) {
                int fromY = (flip & SDL_FLIP_VERTICAL) ? src.h - 1 - y : y;
                const uint8_t* row = in.rows() + static_cast<size_t>(fromY) * in.pitch();
                uint8_t* to = static_cast<uint8_t*>(out) + static_cast<size_t>(y) * outPitch;
                if (asItIs) {
                    copyRow(reinterpret_cast<const uint32_t*>(row), reinterpret_cast<uint32_t*>(to),
                            src.w, (flip & SDL_FLIP_HORIZONTAL) != 0);
                    continue;
                }
                for (int x = 0; x < src.w; ++x) {
                    int fromX = (flip & SDL_FLIP_HORIZONTAL) ? src.w - 1 - x : x;
                    uint8_t c[4];
                    readPixel(row + static_cast<size_t>(fromX) * 4, in.argb(), c);
                    bake(c, color);
                    writePixel(to + static_cast<size_t>(x) * 4, outArgb, c);
                }
            }
            ok = true;
        }
    }
    if (!ok) {
        if (made) {
            retireKept(std::move(made));
        }
        return nullptr;  // a copy written over is left as it was, for what it stood for
    }
    if (!k) {
        k = adoptKept(tex, std::move(made));
    }
    k->coverage.assign(static_cast<uint8_t*>(out), outPitch, src.w, src.h, 3);
    SDL_UnlockTexture(t);
    k->kind = Kept::Kind::Copy;
    k->src = src;
    k->flip = flip;
    k->mods = color;
    k->scaled = scaled;
    k->lastUsed = frame_;
    k->version = ++versions_;  // what it shows changed, so a kept picture holding it does too
    return k;
}

SdlRenderer::Kept* SdlRenderer::turned(SdlTexture& tex, const SDL_Rect& src, const Affine& q,
                                       Size size, Color4 color) {
    if (tex.turnedFrame != frame_) {
        tex.turnedFrame = frame_;
        tex.turnedCount = 0;
    }
    int ordinal = tex.turnedCount++;
    Vec2 corners[4] = {q.apply({0, 0}), q.apply({size.width, 0}),
                       q.apply({size.width, size.height}), q.apply({0, size.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    PixelRect box = outerBox(x0, y0, x1, y1);
    if (box.empty() || src.w <= 0 || src.h <= 0) {
        return nullptr;
    }
    Kept* k = nullptr;
    for (auto& c : tex.kept) {
        if (c->kind == Kept::Kind::Turned && sameRect(c->src, src) && c->ordinal == ordinal) {
            k = c.get();
            break;
        }
    }
    if (!k) {
        // Another part's turned copy that nothing drawn in this frame uses is resampled into
        // (an animation's next frame, turning), or a copy (the part turning on from lying
        // square): a new texture allocates, resampling does not.
        for (auto& c : tex.kept) {
            bool fits = c->kind == Kept::Kind::Turned ? c->ordinal == ordinal
                                                      : c->kind == Kept::Kind::Copy && !c->opaque;
            if (fits && c->lastUsed != frame_ && box.w <= c->width && box.h <= c->height) {
                k = c.get();
                k->kind = Kept::Kind::Turned;
                k->ordinal = ordinal;
                k->src = src;
                k->size = {-1, -1};  // holds another part's pixels
                break;
            }
        }
    }
    if (k && (box.w > k->width || box.h > k->height)) {
        // Outgrown (a part that also grows as it turns): made again below.
        auto it = std::find_if(tex.kept.begin(), tex.kept.end(),
                               [k](const std::unique_ptr<Kept>& c) { return c.get() == k; });
        retireKept(std::move(*it));
        tex.kept.erase(it);
        k = nullptr;
    }
    if (!k) {
        // Room for every turn of the part at this size (its diagonal, and a pixel of rounding
        // each side), so that turning makes nothing anew.
        float w = std::hypot(q.a, q.b) * size.width, h = std::hypot(q.c, q.d) * size.height;
        int side = static_cast<int>(std::ceil(std::hypot(w, h))) + 2;
        side = std::max({side, box.w, box.h});
        auto made = takeSpare(true, side, side, false);
        if (!made) {
            SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                               SDL_TEXTUREACCESS_STREAMING, side, side);
            if (!t) {
                return nullptr;
            }
            SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            made = std::make_unique<Kept>();
            made->kind = Kept::Kind::Turned;
            made->handle = t;
            made->width = side;
            made->height = side;
            // Every box it will hold fits the side, so learning their tiles reuses this storage.
            made->reserveStorage();
        }
        made->src = src;
        made->ordinal = ordinal;
        k = adoptKept(tex, std::move(made));
        k->size = {-1, -1};  // nothing drawn into it yet
    }
    k->lastUsed = frame_;
    const bool white = color == Color4{255, 255, 255, 255};
    // Into the headless frame it is blended straight from the part (see blendIntoFrame).
    const bool straight =
        blendsItself_ && surface_ && !passTarget_ && white && !tex.argb && haveAvx2();
    bool same = k->size == size && k->mods == color && k->box == box && k->q.a == q.a &&
                k->q.b == q.b && k->q.c == q.c && k->q.d == q.d && k->q.tx == q.tx &&
                k->q.ty == q.ty;
    if (same && (straight || !k->deferred)) {
        return k;
    }
    if (!same) {
        k->q = q;
        k->size = size;
        k->mods = color;
        k->box = box;
        k->turn = TurnSampling(q, size, {src.x, src.y, src.w, src.h}, box);
        k->rowsFound = false;  // found when resampled (blended straight, only `shown` is)
        k->from = &tex;
        k->version = ++versions_;
    }
    if (straight) {
        k->deferred = true;
        coverTurned(*k);
        return k;
    }
    if (!resampleTurned(*k)) {
        k->size = {-1, -1};
        return nullptr;
    }
    return k;
}

bool SdlRenderer::resampleTurned(Kept& k) {
    if (!k.from) {
        return false;
    }
    PartPixels in(*this, *k.from, k.src);
    void* out = nullptr;
    int outPitch = 0;
    if (!in.rows() || SDL_LockTexture(k.handle, nullptr, &out, &outPitch) != 0) {
        return false;
    }
    const TurnSampling& t = k.turn;
    const PixelRect& box = k.box;
    if (!k.rowsFound) {
        k.rows.resize(static_cast<size_t>(box.h));
        t.rows(0, box.h, k.rows.data());
        k.rowsFound = true;
    }
    const bool white = k.mods == Color4{255, 255, 255, 255};
    const uint8_t* rows = in.rows();
    const size_t pitch = static_cast<size_t>(in.pitch());
    for (int y = 0; y < box.h; ++y) {
        auto* to = static_cast<uint8_t*>(out) + static_cast<size_t>(y) * outPitch;
        if (white && !in.argb()) {
            sampleTurnedRow(t, k.rows[static_cast<size_t>(y)],
                            reinterpret_cast<const uint32_t*>(rows), static_cast<int>(pitch / 4), 0,
                            box.w, reinterpret_cast<uint32_t*>(to));
            continue;
        }
        const TurnSampling::Row& r = k.rows[static_cast<size_t>(y)];
        std::memset(to, 0, static_cast<size_t>(r.from) * 4);
        std::memset(to + static_cast<size_t>(r.to) * 4, 0, static_cast<size_t>(box.w - r.to) * 4);
        int64_t fu = r.u, fv = r.v;
        auto* px = reinterpret_cast<uint8_t*>(to) + static_cast<size_t>(r.from) * 4;
        for (int x = r.from; x < r.to; ++x, fu += t.du, fv += t.dv, px += 4) {
            int sx = std::clamp(static_cast<int>(fu >> 16), 0, t.lastX);
            int sy = std::clamp(static_cast<int>(fv >> 16), 0, t.lastY);
            uint8_t c[4];
            readPixel(rows + static_cast<size_t>(sy) * pitch + static_cast<size_t>(sx) * 4,
                      in.argb(), c);
            if (!white) {
                bake(c, k.mods);
            }
            writePixel(px, false, c);
        }
    }
    k.coverage.assign(static_cast<uint8_t*>(out), outPitch, box.w, box.h, 3);
    SDL_UnlockTexture(k.handle);
    k.deferred = false;
    return true;
}

void SdlRenderer::coverTurned(Kept& k) {
    const SDL_Rect& src = k.src;
    const int h = src.h;
    if (!sameRect(k.rowsOf, src)) {
        // Learnt once for the part (its rows stay as they are).
        PartPixels in(*this, *k.from, src);
        const int levels = std::bit_width(static_cast<unsigned>(h));
        k.shownRows.assign(static_cast<size_t>(levels) * h, {0, src.w});
        for (int y = 0; in.rows() && y < h; ++y) {
            const uint8_t* row = in.rows() + static_cast<size_t>(y) * in.pitch();
            int first = 0, last = src.w;
            while (first < src.w && row[static_cast<size_t>(first) * 4 + 3] == 0) {
                ++first;
            }
            while (last > first && row[static_cast<size_t>(last - 1) * 4 + 3] == 0) {
                --last;
            }
            k.shownRows[static_cast<size_t>(y)] =
                first < last ? std::array<int, 2>{first, last} : std::array<int, 2>{src.w, 0};
        }
        for (int l = 1; in.rows() && l < levels; ++l) {
            for (int y = 0; y + (1 << l) <= h; ++y) {
                const auto& a = k.shownRows[static_cast<size_t>(l - 1) * h + y];
                const auto& b = k.shownRows[static_cast<size_t>(l - 1) * h + y + (1 << (l - 1))];
                k.shownRows[static_cast<size_t>(l) * h + y] = {std::min(a[0], b[0]),
                                                               std::max(a[1], b[1])};
            }
        }
        k.rowsOf = in.rows() ? src : SDL_Rect{};
        learnOutline(k);
        const TileCoverage& tiles = k.from->coverage();
        k.opaqueTiles = false;
        constexpr int kTile = TileCoverage::kTile;
        for (int py = src.y / kTile; py <= (src.y + h - 1) / kTile && !k.opaqueTiles; ++py) {
            for (int px = src.x / kTile; px <= (src.x + src.w - 1) / kTile; ++px) {
                k.opaqueTiles |= tiles.at(px, py) == TileCoverage::Tile::Opaque;
            }
        }
    }
    cutToOutline(k);
    // The first column and one past the last not clear in rows j0..j1.
    auto shownIn = [&k, h](int j0, int j1) {
        int l = std::bit_width(static_cast<unsigned>(j1 - j0 + 1)) - 1;
        const auto& a = k.shownRows[static_cast<size_t>(l) * h + j0];
        const auto& b = k.shownRows[static_cast<size_t>(l) * h + j1 + 1 - (1 << l)];
        return std::array<int, 2>{std::min(a[0], b[0]), std::max(a[1], b[1])};
    };
    // A tile of the box can only show the part's pixels its centres sample: those within a
    // pixel of where its corners fall (the steps round down). So it is empty when the part's
    // rows there are clear left and right of those columns, and opaque when the picture's tiles
    // there all are and all its pixels fall inside the quad.
    constexpr int T = TileCoverage::kTile;
    const TurnSampling& t = k.turn;
    const TileCoverage& picture = k.from->coverage();
    // The corners of every tile (bounding its pixels' centres), in part pixels, found once each
    // (only needed to find opaque tiles).
    const int across = (t.box.w + T - 1) / T + 1, down = (t.box.h + T - 1) / T + 1;
    turnCorners_.resize(static_cast<size_t>(across) * down);
    for (int cy = 0; k.opaqueTiles && cy < down; ++cy) {
        for (int cx = 0; cx < across; ++cx) {
            Vec2 p = t.back.apply({static_cast<float>(t.box.x + std::min(cx * T, t.box.w)),
                                   static_cast<float>(t.box.y + std::min(cy * T, t.box.h))});
            turnCorners_[static_cast<size_t>(cy) * across + cx] = {p.x * t.su, p.y * t.sv};
        }
    }
    // Each band of tiles' rows (turnBands_, found by the cut): the columns their runs cut to the
    // outline span (the outline is convex, so they are one stretch). A tile off it is clear, with
    // nothing more to work out.
    if (!k.opaqueTiles) {
        // None of it can hide what lies under it: each band's tiles are mixed, the rest clear.
        for (auto& band : turnBands_) {
            band = band[0] < band[1] ? std::array<int, 2>{band[0] / T, (band[1] - 1) / T + 1}
                                     : std::array<int, 2>{0, 0};
        }
        k.coverage.assignRuns(t.box.w, t.box.h, turnBands_.data(), TileCoverage::Tile::Mixed);
        return;
    }
    k.coverage.assignTiles(t.box.w, t.box.h, [&](int tx, int ty) {
        const auto& band = turnBands_[static_cast<size_t>(ty)];
        if (band[0] >= (tx + 1) * T || band[1] <= tx * T) {
            return TileCoverage::Tile::Empty;
        }
        const Vec2* c = &turnCorners_[static_cast<size_t>(ty) * across + tx];
        const Vec2 a = c[0], b = c[1], d = c[across], e = c[across + 1];
        float u0 = std::min({a.x, b.x, d.x, e.x}), u1 = std::max({a.x, b.x, d.x, e.x});
        float v0 = std::min({a.y, b.y, d.y, e.y}), v1 = std::max({a.y, b.y, d.y, e.y});
        int i0 = floorToInt(u0) - 1, i1 = floorToInt(u1) + 1;
        int j0 = floorToInt(v0) - 1, j1 = floorToInt(v1) + 1;
        bool inside = i0 >= 0 && j0 >= 0 && i1 <= t.lastX && j1 <= t.lastY;
        i0 = std::max(i0, 0);
        j0 = std::max(j0, 0);
        i1 = std::min(i1, t.lastX);
        j1 = std::min(j1, t.lastY);
        if (i0 > i1 || j0 > j1) {
            return TileCoverage::Tile::Empty;
        }
        bool all = inside;
        auto shown = shownIn(j0, j1);
        bool any = shown[0] < shown[1] && shown[0] <= i1 && shown[1] > i0;
        for (int py = (src.y + j0) / T; py <= (src.y + j1) / T && any && all; ++py) {
            for (int px = (src.x + i0) / T; px <= (src.x + i1) / T; ++px) {
                all &= picture.at(px, py) == TileCoverage::Tile::Opaque;
            }
        }
        return !any ? TileCoverage::Tile::Empty
                    : (all ? TileCoverage::Tile::Opaque : TileCoverage::Tile::Mixed);
    });
}

namespace {

// z of the cross product of (b - a) and (c - a): positive where a, b, c turn left.
float leftTurn(Vec2 a, Vec2 b, Vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

}  // namespace

void SdlRenderer::learnOutline(Kept& k) {
    // The corners of each row's shown run, top to bottom, through the part's convex hull (the
    // rows' runs taken two by two where they meet, so the points come in order: y, then x).
    const int h = k.src.h;
    auto& hull = k.outline;
    hull.clear();
    auto add = [&hull](Vec2 p, size_t keep) {
        while (hull.size() >= keep + 2 && leftTurn(hull[hull.size() - 2], hull.back(), p) <= 0) {
            hull.pop_back();
        }
        hull.push_back(p);
    };
    // Where the runs of rows y - 1 and y meet: their first column and one past their last.
    auto runsAt = [&k, h](int y) {
        int lo = k.src.w, hi = 0;
        for (int j : {y - 1, y}) {
            const auto& run = k.shownRows[static_cast<size_t>(std::clamp(j, 0, h - 1))];
            if (j >= 0 && j < h && run[0] < run[1]) {
                lo = std::min(lo, run[0]);
                hi = std::max(hi, run[1]);
            }
        }
        return std::array<float, 2>{static_cast<float>(lo), static_cast<float>(hi)};
    };
    // One side of the hull going down, then the other coming back up.
    for (int y = 0; y <= h; ++y) {
        if (auto run = runsAt(y); run[0] < run[1]) {
            add({run[0], static_cast<float>(y)}, 0);
            add({run[1], static_cast<float>(y)}, 0);
        }
    }
    const size_t side = hull.size();
    for (int y = h; y >= 0; --y) {
        if (auto run = runsAt(y); run[0] < run[1]) {
            add({run[1], static_cast<float>(y)}, side - 1);
            add({run[0], static_cast<float>(y)}, side - 1);
        }
    }
    if (hull.size() > 1) {
        hull.pop_back();  // the first point again
    }
}

void SdlRenderer::cutToOutline(Kept& k) {
    const TurnSampling& t = k.turn;
    const int h = t.box.h;
    constexpr int T = TileCoverage::kTile;
    k.shown.resize(static_cast<size_t>(h));
    // The columns each band of tiles' rows spans, as each row is found.
    turnBands_.assign(static_cast<size_t>((h + T - 1) / T + 1), {t.box.w, 0});
    auto widen = [this](int y, const TurnSampling::Row& r) {
        auto& band = turnBands_[static_cast<size_t>(y / T)];
        band = {std::min(band[0], r.from), std::max(band[1], r.to)};
    };
    if (k.outline.size() < 3) {
        t.rows(0, h, k.shown.data());
        for (int y = 0; y < h; ++y) {
            if (const TurnSampling::Row& r = k.shown[static_cast<size_t>(y)]; r.from < r.to) {
                widen(y, r);
            }
        }
        return;
    }
    // The box's rows the outline reaches, with the columns it spans within a pixel of each row's
    // centres (the rounding of the steps stays far inside that).
    constexpr float kNone = 1e30f;
    auto& spans = turnSpans_;
    spans.assign(static_cast<size_t>(h), {kNone, -kNone});
    auto toBox = [&](Vec2 p) {
        Vec2 d = k.q.apply({p.x / t.su, p.y / t.sv});
        return Vec2{d.x - static_cast<float>(t.box.x), d.y - static_cast<float>(t.box.y)};
    };
    int reachedFrom = h, reachedTo = 0;
    Vec2 a = toBox(k.outline.back());
    for (const Vec2& corner : k.outline) {
        const Vec2 b = toBox(corner);
        const Vec2 top = a.y <= b.y ? a : b, bottom = a.y <= b.y ? b : a;
        // Rows whose band [y - 0.5, y + 1.5] meets the edge.
        const int y0 = std::max(0, floorToInt(top.y - 1.5f));
        const int y1 = std::min(h - 1, floorToInt(bottom.y + 0.5f));
        if (y0 <= y1) {
            reachedFrom = std::min(reachedFrom, y0);
            reachedTo = std::max(reachedTo, y1 + 1);
        }
        widenByEdge(top, bottom, y0, y1, spans.data());
        a = b;
    }
    // A row the outline does not reach is left empty without working out where it samples. The
    // ones it reaches are one stretch, each with a span: the rows of each edge include the row of
    // each of its ends, which the next edge's include too. They are found together, each cut to
    // the columns whose centre x + 0.5 lies within a pixel of its span.
    std::fill(k.shown.begin(), k.shown.end(), TurnSampling::Row{});
    if (reachedFrom >= reachedTo) {
        return;
    }
    turnCuts_.resize(static_cast<size_t>(h));
    for (int y = reachedFrom; y < reachedTo; ++y) {
        const auto& span = spans[static_cast<size_t>(y)];
        turnCuts_[static_cast<size_t>(y)] = {ceilToInt(span[0] - 1.5f),
                                             floorToInt(span[1] + 0.5f) + 1};
    }
    t.rows(reachedFrom, reachedTo, k.shown.data() + reachedFrom, turnCuts_.data() + reachedFrom);
    // Each band of tiles' rows widened by those of its rows not cut to nothing.
    for (int y = reachedFrom; y < reachedTo;) {
        auto& band = turnBands_[static_cast<size_t>(y / T)];
        int lo = band[0], hi = band[1];
        for (const int end = std::min(reachedTo, (y / T + 1) * T); y < end; ++y) {
            if (const TurnSampling::Row& r = k.shown[static_cast<size_t>(y)]; r.from < r.to) {
                lo = std::min(lo, r.from);
                hi = std::max(hi, r.to);
            }
        }
        band = {lo, hi};
    }
}

SdlRenderer::Kept* SdlRenderer::adoptKept(SdlTexture& tex, std::unique_ptr<Kept> k) {
    k->lastUsed = frame_;
    k->version = ++versions_;
    tex.kept.push_back(std::move(k));
    if (std::find(withKept_.begin(), withKept_.end(), &tex) == withKept_.end()) {
        withKept_.push_back(&tex);
    }
    return tex.kept.back().get();
}

void SdlRenderer::forgetKept(SdlTexture* tex) {
    std::erase(withKept_, tex);
}

void SdlRenderer::dropUnusedKept() {
    // A copy not drawn for a while is let go (a walk's frames come round again within it); a
    // part drawn again later gets a new one.
    for (SdlTexture* tex : withKept_) {
        std::erase_if(tex->kept, [this](std::unique_ptr<Kept>& k) {
            if (k->lastUsed + kKeptFrames < frame_) {
                retireKept(std::move(k));
                return true;
            }
            return false;
        });
    }
    std::erase_if(withKept_, [](SdlTexture* t) { return t->kept.empty(); });
}

void SdlRenderer::retireKept(std::unique_ptr<Kept> k) {
    if (!k || !k->handle) {
        return;
    }
    if (k->reserved) {
        for (auto& slot : reserve_) {
            if (!slot) {
                slot = std::move(k);
                return;
            }
        }
    }
    // Copies and turned copies wait as spares, up to a few megabytes, for a part of their size
    // to be kept again (the same part later, or the next screen's); twins are let go.
    size_t bytes = static_cast<size_t>(k->width) * k->height * 4;
    std::unique_ptr<Kept>* slot = nullptr;
    size_t held = 0;
    for (auto& spare : spareKept_) {
        if (!spare) {
            slot = slot ? slot : &spare;
        } else {
            held += static_cast<size_t>(spare->width) * spare->height * 4;
        }
    }
    if (k->kind == Kept::Kind::Twin || !slot || held + bytes > kSpareBytes) {
        SDL_DestroyTexture(k->handle);
        return;
    }
    k->lastUsed = frame_;
    k->from = nullptr;
    k->deferred = false;
    k->rowsOf = {};
    *slot = std::move(k);
}

std::unique_ptr<SdlRenderer::Kept> SdlRenderer::takeSpare(bool turned, int width, int height,
                                                          bool opaque) {
    Kept::Kind kind = turned ? Kept::Kind::Turned : Kept::Kind::Copy;
    for (auto& spare : spareKept_) {
        if (spare && spare->kind == kind && spare->opaque == opaque &&
            spare->roomFor(width, height)) {
            return std::move(spare);
        }
    }
    // Else the smallest texture made ahead that has room: a part first kept in a steady frame
    // (a walker turning round, a part starting to turn) then makes nothing.
    std::unique_ptr<Kept>* best = nullptr;
    for (auto& r : reserve_) {
        if (r && !opaque && r->roomFor(width, height) &&
            (!best || r->width * r->height < (*best)->width * (*best)->height)) {
            best = &r;
        }
    }
    if (!best) {
        return nullptr;
    }
    (*best)->kind = kind;
    return std::move(*best);
}

bool SdlRenderer::fillByTiles(const Draw& d) {
    // SDL's software renderer blends a translucent fill pixel by pixel through its general
    // path, three times as long as a copy of an opaque picture at that alpha (the fade through
    // black is one as large as the window, every frame of it); so large ones are drawn as copies
    // of a tile of the colour, which come out the same to within one step of a channel.
    Color3 rgb{d.color.r, d.color.g, d.color.b};
    if (!fillTile_ || !(fillTileColor_ == rgb)) {
        if (!fillTile_) {
            fillTile_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, kFillTileW, kFillTileH);
            if (!fillTile_) {
                return false;
            }
            SDL_SetTextureBlendMode(fillTile_, SDL_BLENDMODE_BLEND);
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(fillTile_, nullptr, &pixels, &pitch) != 0) {
            return false;
        }
        Uint32 v = 0xFF000000u | (Uint32{rgb.r} << 16) | (Uint32{rgb.g} << 8) | rgb.b;
        for (int y = 0; y < kFillTileH; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(pixels) + y * pitch);
            std::fill(row, row + kFillTileW, v);
        }
        SDL_UnlockTexture(fillTile_);
        fillTileColor_ = rgb;
    }
    SDL_SetTextureAlphaMod(fillTile_, d.color.a);
    PixelRect box = softwareFillBox(d.dst);
    int x0 = box.x, y0 = box.y, x1 = box.x + box.w, y1 = box.y + box.h;
    for (int y = y0; y < y1; y += kFillTileH) {
        int h = std::min(kFillTileH, y1 - y);
        for (int x = x0; x < x1; x += kFillTileW) {
            int w = std::min(kFillTileW, x1 - x);
            SDL_Rect src{0, 0, w, h};
            SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                          static_cast<float>(h)};
            SDL_RenderCopyF(renderer_, fillTile_, &src, &dst);
        }
    }
    return true;
}

RefPtr<Texture> SdlRenderer::createTexture(const Image& image) {
    if (image.empty()) {
        return nullptr;
    }
    int w = image.width(), h = image.height();
    TileCoverage coverage = TileCoverage::ofPixels(image.data(), w * 4, w, h, 3);
    SDL_Texture* t = nullptr;
    bool ok = false;
    if (software_) {
        // Streaming, so that its own memory is written once; an opaque picture in the frame's
        // pixel order (see textureFormatFor).
        bool opaque = coverage.opaque();
        t = SDL_CreateTexture(renderer_, textureFormatFor(opaque), SDL_TEXTUREACCESS_STREAMING, w,
                              h);
        void* pixels = nullptr;
        int pitch = 0;
        if (t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
            auto* rows = static_cast<uint8_t*>(pixels);
            if (opaque) {
                pixels::swapRedBlue(image.data(), w * 4, w, h, rows, pitch);
            } else {
                for (int y = 0; y < h; ++y) {
                    std::memcpy(rows + static_cast<size_t>(y) * pitch,
                                image.data() + static_cast<size_t>(y) * w * 4,
                                static_cast<size_t>(w) * 4);
                }
            }
            SDL_UnlockTexture(t);
            ok = true;
        }
    } else {
        t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        ok = t && SDL_UpdateTexture(t, nullptr, image.data(), w * 4) == 0;
    }
    if (!ok) {
        log::error(std::string("cannot create a texture: ") + SDL_GetError());
        if (t) {
            SDL_DestroyTexture(t);
        }
        return nullptr;
    }
    bool opaque = coverage.opaque();
    auto tex = wrapTexture(t, w, h, std::move(coverage));
    auto& st = static_cast<SdlTexture&>(*tex);
    st.lockable = software_;
    st.argb = software_ && opaque;
    return tex;
}

RefPtr<Texture> SdlRenderer::loadTexture(const std::string& path, std::string& error) {
    // The header gives the size a scene is built on; the rows are decoded on the decoder's
    // threads and reach the texture before it is first drawn. A file whose header cannot be read
    // is loaded here and now, as any other picture would be without a decoder, so that what is
    // wrong with it is said at once.
    std::string headerError;
    if (auto header = PictureHeader::read(path, headerError)) {
        if (auto tex = prepareTexture(path, *header)) {
            return tex;
        }
    }
    return loadNow(path, error);
}

RefPtr<Texture> SdlRenderer::prepareTexture(const std::string& path, const PictureHeader& header) {
    int w = header.width, h = header.height;
    bool opaque = !header.alpha;
    auto job = std::make_shared<PictureDecoder::Job>();
    job->path = path;
    job->width = w;
    job->height = h;
    if (software_) {
        job->order = opaque ? pixels::Order::Bgra : pixels::Order::Rgba;
    } else {
        // The GPU driver's copy of it comes from the heap, on this thread.
        job->warmHeapBytes = static_cast<size_t>(w) * h * 4;
    }
    // The texture is made in a later frame (SDL zeroes a software texture's memory, and a GPU
    // texture takes time of its own): a screen is built in one tick, and a fade shows the one
    // before it for a while.
    auto tex = makeRef<SdlTexture>(this, nullptr, w, h, false, TileCoverage{});
    auto& st = static_cast<SdlTexture&>(*tex);
    st.lockable = software_;
    st.argb = software_ && opaque;
    st.pending = job;
    pending_.push_back(&st);
    PictureDecoder& workers = decoder();
    if (software_) {
        st.awaitingMemory = true;  // its rows are decoded into it once it is made
        st.askedAt = frame_;
    } else {
        workers.submit(std::move(job));
    }
    return tex;
}

PictureDecoder& SdlRenderer::decoder() {
    if (!decoder_) {
        // Two threads: a level's pictures decode well within the first half of its fade.
        decoder_ = std::make_unique<PictureDecoder>(
            std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 2));
    }
    return *decoder_;
}

bool SdlRenderer::workAside(std::function<void()> task) {
    if (!decoder().hasWorkers()) {
        return false;
    }
    auto job = std::make_shared<PictureDecoder::Job>();
    job->task = std::move(task);
    decoder().submit(std::move(job));
    return true;
}

bool SdlRenderer::makeSoftwareTexture(SdlTexture& tex) {
    PictureDecoder::Job& job = *tex.pending;
    tex.awaitingMemory = false;
    SDL_Texture* t = SDL_CreateTexture(renderer_, textureFormatFor(tex.argb),
                                       SDL_TEXTUREACCESS_STREAMING, job.width, job.height);
    void* pixels = nullptr;
    if (!t || SDL_LockTexture(t, nullptr, &pixels, &job.pitch) != 0) {
        job.error = std::string("the renderer cannot hold it: ") + SDL_GetError();
        if (t) {
            SDL_DestroyTexture(t);
        }
        return false;
    }
    // Its own memory takes the rows, locked until they are in.
    SDL_SetTextureScaleMode(t, windowed_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    tex.sent.blend = SDL_BLENDMODE_BLEND;
    tex.setHandle(t);
    tex.version = ++versions_;
    job.rows = static_cast<uint8_t*>(pixels);
    decoder_->submit(tex.pending);
    return true;
}

bool SdlRenderer::startSoftwarePicture(SdlTexture& tex) {
    if (makeSoftwareTexture(tex)) {
        return true;
    }
    log::error("texture '" + tex.pending->path + "': " + tex.pending->error);
    tex.pending.reset();
    std::erase(pending_, &tex);
    return false;
}

void SdlRenderer::finishPicture(SdlTexture& tex, bool wait) {
    size_t unlimited = SIZE_MAX;
    advancePicture(tex, wait, unlimited);
}

bool SdlRenderer::advancePicture(SdlTexture& tex, bool wait, size_t& budget) {
    auto job = tex.pending;
    if (!job) {
        return false;
    }
    if (tex.awaitingMemory) {
        // Made as the budget allows (the first of a frame whatever its size, then those that
        // fit), and decoded into from then on.
        size_t bytes = static_cast<size_t>(job->width) * job->height * 4;
        bool first = budget == kMadePerFrame;
        if (!wait && (budget == 0 || (bytes > budget && !first) || frame_ <= tex.askedAt + 1)) {
            return false;  // not in the frame that asked for it either
        }
        budget = bytes >= budget ? 0 : budget - bytes;
        if (!startSoftwarePicture(tex)) {
            return true;
        }
    }
    if (!wait && !decoder_->done(*job)) {
        return false;
    }
    decoder_->finish(job);
    if (software_) {
        SDL_UnlockTexture(tex.handle());
    } else if (job->ok) {
        // A GPU texture takes its rows a band at a time, as the budget allows: on a software GL
        // an upload is a copy of its own, too long for one frame with a level's worth of them.
        // Making one takes a while too: none is made once the frame's budget is spent.
        if (!tex.handle() && budget == 0) {
            return false;
        }
        if (!tex.handle()) {
            SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                               SDL_TEXTUREACCESS_STATIC, job->width, job->height);
            if (!t) {
                job->ok = false;
                job->error = std::string("the renderer cannot hold it: ") + SDL_GetError();
            } else {
                SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                tex.setHandle(t);
                tex.version = ++versions_;
            }
        }
        size_t row = static_cast<size_t>(job->width) * 4;
        while (job->ok && tex.uploadedRows < job->height && budget > 0) {
            int rows = static_cast<int>(std::min<size_t>(job->height - tex.uploadedRows,
                                                         std::max<size_t>(budget / row, 16)));
            SDL_Rect band{0, tex.uploadedRows, job->width, rows};
            SDL_UpdateTexture(tex.handle(), &band, job->image.data() + tex.uploadedRows * row,
                              static_cast<int>(row));
            tex.uploadedRows += rows;
            size_t sent = rows * row;
            budget = sent >= budget ? 0 : budget - sent;
        }
        if (job->ok && tex.uploadedRows < job->height) {
            return false;  // the rest in the next frames
        }
        job->image = Image();
    }
    if (job->ok) {
        tex.setCoverage(std::move(job->coverage));
        if (tex.opaque()) {
            tex.sent.blend = SDL_BLENDMODE_NONE;
            SDL_SetTextureBlendMode(tex.handle(), SDL_BLENDMODE_NONE);
        }
    } else {
        // Drawn as a transparent picture of its size from now on (or not at all without a GPU
        // texture).
        log::error("texture '" + job->path + "': " + job->error);
    }
    tex.pending.reset();
    std::erase(pending_, &tex);
    return true;
}

void SdlRenderer::finishPictures(bool wait) {
    if (decoder_) {
        decoder_->handOver();  // what the decoder's lock kept back last time
        if (!wait) {
            decoder_->holdWorkers();  // until the frame is out (endFrame)
        }
    }
    if (wait) {
        // Every texture made first, so that the decoder's threads share their rows (this one
        // too).
        std::vector<std::shared_ptr<PictureDecoder::Job>> jobs;
        for (size_t i = 0; i < pending_.size();) {
            SdlTexture& tex = *pending_[i];
            if (!tex.awaitingMemory || startSoftwarePicture(tex)) {
                jobs.push_back(tex.pending);
                ++i;  // one that cannot be made leaves pending_
            }
        }
        if (decoder_) {
            decoder_->finishAll(std::move(jobs));
        }
    }
    size_t budget = wait ? SIZE_MAX : software_ ? kMadePerFrame : kUploadPerFrame;
    for (size_t i = 0; i < pending_.size();) {
        if (!advancePicture(*pending_[i], wait, budget)) {
            ++i;  // finished ones leave pending_
        }
    }
}

size_t SdlRenderer::keptBytes() const {
    size_t sum = compositeSize_.area() * 4 + compactParts_.pixelsHeld() * 4;
    if (fillTile_) {
        sum += static_cast<size_t>(kFillTileW) * kFillTileH * 4;
    }
    for (const SdlTexture* tex : withKept_) {
        for (const auto& k : tex->kept) {
            sum += static_cast<size_t>(k->width) * k->height * 4;
        }
    }
    auto add = [&sum](const auto& held) {
        for (const auto& k : held) {
            sum += k ? static_cast<size_t>(k->width) * k->height * 4 : 0;
        }
    };
    add(spareKept_);
    add(reserve_);
    return sum;
}

void SdlRenderer::awaitPictures() {
    finishPictures(true);
}

void SdlRenderer::dropPending(SdlTexture& tex) {
    if (!tex.pending) {
        return;
    }
    if (!tex.awaitingMemory) {
        decoder_->cancel(tex.pending);
    }
    if (software_ && tex.handle()) {
        SDL_UnlockTexture(tex.handle());
    }
    tex.pending.reset();
    std::erase(pending_, &tex);
}

RefPtr<Texture> SdlRenderer::loadNow(const std::string& path, std::string& error) {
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
    // Rows without alpha (the JPEG backgrounds) are opaque whatever they hold.
    bool opaque = raw->format->Amask == 0 && !SDL_ISPIXELFORMAT_INDEXED(raw->format->format);
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, textureFormatFor(opaque), SDL_TEXTUREACCESS_STREAMING, w, h);
    void* pixels = nullptr;
    int pitch = 0;
    bool ok = false;
    TileCoverage coverage;
    if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
        error = std::string("the renderer cannot hold it: ") + SDL_GetError();
    } else {
        auto* rows = static_cast<uint8_t*>(pixels);
        ok = pixels::copyAs(raw, rows, pitch, opaque ? pixels::Order::Bgra : pixels::Order::Rgba,
                            error);
        if (ok) {
            coverage = TileCoverage::ofPixels(rows, pitch, w, h, 3);
        }
        SDL_UnlockTexture(t);
        if (!ok) {
            error = "cannot decode: " + error;
        }
    }
    SDL_FreeSurface(raw);
    if (!ok) {
        if (t) {
            SDL_DestroyTexture(t);
        }
        return nullptr;
    }
    auto tex = wrapTexture(t, w, h, std::move(coverage));
    auto& st = static_cast<SdlTexture&>(*tex);
    st.lockable = true;
    st.argb = opaque;
    return tex;
}

RefPtr<Texture> SdlRenderer::wrapTexture(SDL_Texture* handle, int width, int height,
                                         TileCoverage coverage) {
    SDL_SetTextureScaleMode(handle, windowed_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    auto tex = makeRef<SdlTexture>(this, handle, width, height, false, std::move(coverage));
    tex->version = ++versions_;
    tex->sent.blend = tex->opaque() ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    SDL_SetTextureBlendMode(handle, static_cast<SDL_BlendMode>(tex->sent.blend));
    return tex;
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
    auto tex = makeRef<SdlTexture>(this, t, width, height, true, TileCoverage{});
    tex->upright = targetsUpright();
    tex->version = ++versions_;
    // A fresh GPU target holds garbage until cleared; a software one is blank already, and a
    // second pass over a window-sized target is a good part of an overlay's build.
    if (!software_) {
        beginTarget(*tex);
        endTarget();
    }
    return tex;
}

Image SdlRenderer::readPixels() {
    flush();
    Size s = surfacePixels();
    Image img = Image::uninitialized(static_cast<int>(s.width), static_cast<int>(s.height));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.data(),
                             img.width() * 4) != 0) {
        log::error(std::string("cannot read the pixels back: ") + SDL_GetError());
        return Image(img.width(), img.height());
    }
    if (passTarget_ && passTarget_->upright) {
        // Read back bottom row first, as the engine's targets promise.
        size_t row = static_cast<size_t>(img.width()) * 4;
        std::vector<uint8_t> spare(row);
        uint8_t* top = img.data();
        uint8_t* bottom = img.data() + (img.height() - 1) * row;
        for (; top < bottom; top += row, bottom -= row) {
            std::memcpy(spare.data(), top, row);
            std::memcpy(top, bottom, row);
            std::memcpy(bottom, spare.data(), row);
        }
    }
    return img;
}

void SdlRenderer::bindTarget(Texture* target) {
    flush();
    SDL_Texture* t = target ? static_cast<SdlTexture*>(target)->handle() : nullptr;
    SDL_SetRenderTarget(renderer_, t);
    startPass(target);
}

void SdlRenderer::clipToViewport(bool onFrame) {
    // Content wider than the design area (backgrounds, slid-out pages) stays out of the bars.
    const PixelRect& clip = list_.clip();
    if (!onFrame || clip == list_.surface()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
    SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace qb
