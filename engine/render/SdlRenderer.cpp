#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QB_HAVE_AVX2_BLEND 1
#endif

#include "engine/core/Log.h"
#include "engine/render/PictureDecoder.h"
#include "engine/render/PictureHeader.h"
#include "engine/render/PixelRows.h"
#include "engine/render/TileCoverage.h"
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
    TileCoverage coverage;
    Sent sent;
    uint64_t lastUsed = 0;
    uint64_t version = 0;  // changes with its pixels
    // Turned: the placement it was resampled for, and the box it fills.
    Affine q;
    Size size;
    PixelRect box;
};

class SdlRenderer::SdlTexture final : public Texture {
public:
    SdlTexture(SdlRenderer* r, SDL_Texture* handle, int w, int h, bool target,
               TileCoverage coverage)
        : Texture(r, w, h, target), handle_(handle), coverage_(std::move(coverage)) {}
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
    for (auto* v : {&composed_, &keepable_}) {
        v->reserve(256);
    }
    ages_.reserve(256);
    startPass(nullptr);
    if (surface_) {
        makeComposite(surface_->w, surface_->h);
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
    if (scratch_) {
        SDL_DestroyTexture(scratch_);
    }
    releaseTextures();
    for (auto& k : spareKept_) {
        if (k) {
            SDL_DestroyTexture(k->handle);
        }
    }
    decoder_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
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
    SDL_Rect s{static_cast<int>(std::lround(src.origin.x)),
               static_cast<int>(std::lround(src.origin.y)),
               static_cast<int>(std::lround(src.size.width)),
               static_cast<int>(std::lround(src.size.height))};
    Draw d;
    d.handle = tex.handle();
    d.version = tex.version;
    d.sent = &tex.sent;
    d.opaque = tex.opaque();
    d.src = s;
    d.color = color;
    const TileCoverage* coverage = &tex.coverage();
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
            useKept(d, *k);
            d.kind = Draw::Kind::Copy;
            d.dst = {static_cast<float>(k->box.x), static_cast<float>(k->box.y),
                     static_cast<float>(k->box.w), static_cast<float>(k->box.h)};
            d.src = {0, 0, k->box.w, k->box.h};
            addCopy(d, &k->coverage);
            return;
        }
    }
    if (software_ && !drawsEverything_ &&
        (p.path == Placement::Path::Copy || (p.path == Placement::Path::CopyEx && p.angle == 0))) {
        bool scaled = static_cast<int>(p.dst.w) != s.w || static_cast<int>(p.dst.h) != s.h;
        if (Kept* k = keptFor(tex, s, p.flip, color, scaled)) {
            if (k->kind == Kept::Kind::Twin) {
                // The same pixels in a texture of their own: drawn as the texture would be.
                k->lastUsed = frame_;
                d.handle = k->handle;
                d.version = k->version;
                d.sent = &k->sent;
            } else {
                useKept(d, *k);
                d.src = {0, 0, k->width, k->height};
                coverage = &k->coverage;
                p.path = Placement::Path::Copy;
            }
        }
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
            list_.add(item);
            draws_.push_back(d);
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
            list_.add(item);
            draws_.push_back(d);
            return;
        }
    }
}

void SdlRenderer::addCopy(const Draw& d, const TileCoverage* coverage) {
    DrawList::Item item;
    item.kind = DrawList::Kind::Copy;
    item.src = {d.src.x, d.src.y, d.src.w, d.src.h};
    const SDL_FRect& f = d.dst;
    if (windowed_) {
        // A GPU places the quad where it falls, between pixels too.
        item.dst = outerBox(f.x, f.y, f.x + f.w, f.y + f.h);
        item.unscaled = integral(f.x) && integral(f.y) && f.w == static_cast<float>(d.src.w) &&
                        f.h == static_cast<float>(d.src.h);
        item.occludes = item.unscaled && d.color.a == 255;
    } else {
        // As SDL's software renderer rounds it: every field cut towards zero.
        item.dst = {static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.w),
                    static_cast<int>(f.h)};
        item.unscaled = item.dst.w == d.src.w && item.dst.h == d.src.h;
        item.occludes = d.color.a == 255;
    }
    item.coverage = coverage;
    item.opaquePicture = d.opaque;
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
    list_.add(item);
    draws_.push_back(d);
}

void SdlRenderer::clearSurface(Color4 color) {
    Draw d;
    d.kind = Draw::Kind::Clear;
    d.color = color;
    DrawList::Item item;
    item.kind = DrawList::Kind::Clear;
    item.occludes = color.a == 255;
    list_.add(item);
    draws_.push_back(d);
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

#ifdef QB_HAVE_AVX2_BLEND
// SDL's software renderer blending a picture kept as RGBA into its frame (BGRA in memory), done
// here with the same arithmetic, pixel for pixel: it blends a copy one to one as
// d + (s - d) * a / 256 and the alpha as a + da * (255 - a) / 256, both cut down, a pixel of full
// alpha copied and one of none left out; a stretched copy as s * a / 255 + d * (255 - a) / 255,
// each term cut down (as SDL 2.26 does it, found by comparing every case with it;
// tests/engine/culling_test.cpp compares frames). Its blitters take 1.6 ns a pixel; eight
// pixels a step here, a fraction of that. Only with AVX2: narrower steps are no faster.
inline uint32_t toFrameOrder(uint32_t s) {
    return (s & 0xff00ff00u) | ((s & 0xffu) << 16) | ((s >> 16) & 0xffu);
}

inline uint32_t div255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;  // x / 255 for every x up to 255 * 255
}

inline uint32_t blendOne(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24;
    if (a == 255) {
        return toFrameOrder(s);
    }
    if (a == 0) {
        return d;
    }
    uint32_t na = 256 - a;
    auto mix = [&](int from, int to) {
        return ((((d >> to) & 0xffu) * na + ((s >> from) & 0xffu) * a) >> 8) << to;
    };
    return ((a + (((d >> 24) * (255 - a)) >> 8)) << 24) | mix(0, 16) | mix(8, 8) | mix(16, 0);
}

inline uint32_t blendOneScaled(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24, na = 255 - a;
    auto mix = [&](int from, int to) {
        return (div255(((s >> from) & 0xffu) * a) + div255(((d >> to) & 0xffu) * na)) << to;
    };
    return ((a + div255((d >> 24) * na)) << 24) | mix(0, 16) | mix(8, 8) | mix(16, 0);
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

__attribute__((target("avx2"))) inline __m256i div255(__m256i x) {
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// Four pixels (two of each half of the register), a channel a 16-bit lane; `s16` in the frame's
// order already. The alpha lane is worked by the colour lanes' formula with its terms changed
// so that it gives the alpha's (a * 256 + da * (255 - a), or a * 255 + da * (255 - a)
// stretched).
template <bool Scaled>
__attribute__((target("avx2"))) inline __m256i blendFour(__m256i s16, __m256i d16) {
    const __m256i spreadAlpha =
        _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                         6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i alphaLanes = _mm256_set1_epi64x(static_cast<long long>(0xFFFF000000000000ull));
    __m256i a = _mm256_shuffle_epi8(s16, spreadAlpha);
    if constexpr (!Scaled) {
        __m256i sa = _mm256_blendv_epi8(s16, _mm256_set1_epi16(256), alphaLanes);
        __m256i wd = _mm256_sub_epi16(_mm256_set1_epi16(256), a);
        wd = _mm256_sub_epi16(wd, _mm256_and_si256(alphaLanes, _mm256_set1_epi16(1)));
        return _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(d16, wd), _mm256_mullo_epi16(sa, a)), 8);
    } else {
        __m256i sa = _mm256_blendv_epi8(s16, _mm256_set1_epi16(255), alphaLanes);
        return _mm256_add_epi16(
            div255(_mm256_mullo_epi16(sa, a)),
            div255(_mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), a))));
    }
}

// Eight pixels `s` (RGBA) over `d` (the frame's order), into the frame's order.
template <bool Scaled>
__attribute__((target("avx2"))) inline __m256i blendEight(__m256i s, __m256i d) {
    const __m256i z = _mm256_setzero_si256();
    const __m256i toFrame = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15,
                                             2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    __m256i sw = _mm256_shuffle_epi8(s, toFrame);
    // Most runs of a picture are all opaque or all clear.
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (_mm256_testc_si256(s, alphaBytes)) {
        return sw;
    }
    if (_mm256_testz_si256(s, alphaBytes)) {
        return d;
    }
    __m256i alpha = _mm256_srli_epi32(s, 24);
    __m256i opaque = _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255));
    __m256i clear = _mm256_cmpeq_epi32(alpha, z);
    __m256i mixed = _mm256_packus_epi16(
        blendFour<Scaled>(_mm256_unpacklo_epi8(sw, z), _mm256_unpacklo_epi8(d, z)),
        blendFour<Scaled>(_mm256_unpackhi_epi8(sw, z), _mm256_unpackhi_epi8(d, z)));
    if constexpr (Scaled) {
        return mixed;  // its arithmetic gives full and no alpha exactly already
    }
    mixed = _mm256_blendv_epi8(mixed, sw, opaque);
    return _mm256_blendv_epi8(mixed, d, clear);
}

// `s` over `under`, into `out`.
__attribute__((target("avx2"))) void blendRow(const uint32_t* s, const uint32_t* under,
                                              uint32_t* out, int n) {
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        __m256i s8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        __m256i d8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), blendEight<false>(s8, d8));
    }
    for (; x < n; ++x) {
        out[x] = blendOne(s[x], under[x]);
    }
}

// SDL's software fill of a colour at alpha a (below 255), as found by comparing every channel
// value and alpha with it: each channel becomes c * a / 255 + d * (255 - a) / 255 and the alpha
// a + da * (255 - a) / 255, each term cut down. The first term is the same for every pixel:
// `add` holds it in the frame's order, `keep` is 255 - a.
__attribute__((target("avx2"))) void fillRow(const uint32_t* under, uint32_t* out, int n,
                                             uint32_t add, uint32_t keep) {
    const __m256i z = _mm256_setzero_si256(), k = _mm256_set1_epi16(static_cast<short>(keep)),
                  a8 = _mm256_set1_epi32(static_cast<int>(add));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + x));
        __m256i lo = div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, z), k));
        __m256i hi = div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, z), k));
        // The two terms of a channel never add up past 255.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_add_epi8(_mm256_packus_epi16(lo, hi), a8));
    }
    for (; x < n; ++x) {
        uint32_t d = under[x], v = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            v |= div255(((d >> shift) & 0xffu) * keep) << shift;
        }
        out[x] = v + add;
    }
}

// A row stretched as SDL steps it: source column `pos` >> 16, `pos` moving by `step`.
__attribute__((target("avx2"))) void blendRowScaled(const uint32_t* s, uint32_t pos, uint32_t step,
                                                    const uint32_t* under, uint32_t* out, int n) {
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        // Picked one by one: faster than a gather here.
        uint32_t p0 = pos, p1 = p0 + step, p2 = p1 + step, p3 = p2 + step, p4 = p3 + step,
                 p5 = p4 + step, p6 = p5 + step, p7 = p6 + step;
        pos = p7 + step;
        __m256i s8 =
            _mm256_setr_epi32(static_cast<int>(s[p0 >> 16]), static_cast<int>(s[p1 >> 16]),
                              static_cast<int>(s[p2 >> 16]), static_cast<int>(s[p3 >> 16]),
                              static_cast<int>(s[p4 >> 16]), static_cast<int>(s[p5 >> 16]),
                              static_cast<int>(s[p6 >> 16]), static_cast<int>(s[p7 >> 16]));
        __m256i d8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), blendEight<true>(s8, d8));
    }
    for (; x < n; ++x, pos += step) {
        out[x] = blendOneScaled(s[pos >> 16], under[x]);
    }
}
#endif

#ifdef QB_HAVE_AVX2_BLEND
// Eight pixels a step, gathered from where the steps land.
__attribute__((target("avx2"))) void sampleRunAvx2(const uint32_t* rows, int stride, int32_t u,
                                                   int32_t v, int32_t du, int32_t dv, int lastX,
                                                   int lastY, uint32_t* out, int n) {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i vu =
        _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(steps, _mm256_set1_epi32(du)));
    __m256i vv =
        _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(steps, _mm256_set1_epi32(dv)));
    const __m256i du8 = _mm256_set1_epi32(du * 8), dv8 = _mm256_set1_epi32(dv * 8);
    const __m256i z = _mm256_setzero_si256(), maxX = _mm256_set1_epi32(lastX),
                  maxY = _mm256_set1_epi32(lastY), across = _mm256_set1_epi32(stride);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        __m256i sx = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(vu, 16), z), maxX);
        __m256i sy = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(vv, 16), z), maxY);
        __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(sy, across), sx);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_i32gather_epi32(reinterpret_cast<const int*>(rows), at, 4));
        vu = _mm256_add_epi32(vu, du8);
        vv = _mm256_add_epi32(vv, dv8);
    }
    u += static_cast<int32_t>(x) * du;
    v += static_cast<int32_t>(x) * dv;
    for (; x < n; ++x, u += du, v += dv) {
        out[x] = rows[static_cast<size_t>(std::clamp(v >> 16, 0, lastY)) * stride +
                      static_cast<size_t>(std::clamp(u >> 16, 0, lastX))];
    }
}
#endif

// A run of `n` pixels of a turned copy sampled from RGBA rows (`stride` pixels apart) as it
// steps through them in 16.16 fixed point; false when it is left to the caller.
bool sampleRun([[maybe_unused]] const uint32_t* rows, [[maybe_unused]] int stride,
               [[maybe_unused]] int64_t u, [[maybe_unused]] int64_t v, [[maybe_unused]] int64_t du,
               [[maybe_unused]] int64_t dv, [[maybe_unused]] int lastX, [[maybe_unused]] int lastY,
               [[maybe_unused]] uint32_t* out, [[maybe_unused]] int n) {
#ifdef QB_HAVE_AVX2_BLEND
    auto fits = [n](int64_t from, int64_t step) {
        int64_t to = from + step * (n + 8);
        constexpr int64_t kLimit = int64_t{1} << 30;
        return from > -kLimit && from < kLimit && to > -kLimit && to < kLimit;
    };
    if (n >= 8 && haveAvx2() && fits(u, du) && fits(v, dv)) {
        sampleRunAvx2(rows, stride, static_cast<int32_t>(u), static_cast<int32_t>(v),
                      static_cast<int32_t>(du), static_cast<int32_t>(dv), lastX, lastY, out, n);
        return true;
    }
#endif
    return false;
}

}  // namespace

bool SdlRenderer::blendIntoFrame([[maybe_unused]] const Draw& d,
                                 [[maybe_unused]] const DrawList::Piece& piece) {
#ifndef QB_HAVE_AVX2_BLEND
    return false;
#else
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
    const bool scaled = src.w != dst.w || src.h != dst.h;
    if (!scratch_) {
        scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, surface_->w, surface_->h);
        if (!scratch_) {
            return false;
        }
        SDL_SetTextureBlendMode(scratch_, SDL_BLENDMODE_NONE);
    }
    // What SDL still holds back lands first; then its frame and the picture are plain memory.
    SDL_RenderFlush(renderer_);
    SDL_Rect all{0, 0, tw, th}, at{dst.x, dst.y, dst.w, dst.h};
    void *pixels = nullptr, *outPixels = nullptr;
    int pitch = 0, outPitch = 0;
    if (SDL_LockTexture(d.handle, &all, &pixels, &pitch) != 0) {
        return false;
    }
    if (SDL_LockTexture(scratch_, &at, &outPixels, &outPitch) != 0) {
        SDL_UnlockTexture(d.handle);
        return false;
    }
    auto rowOf = [](void* base, int stride, int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(base) +
                                           static_cast<size_t>(y) * stride);
    };
    const uint32_t stepX = static_cast<uint32_t>((uint64_t{uint32_t(src.w)} << 16) / dst.w);
    const uint32_t stepY = static_cast<uint32_t>((uint64_t{uint32_t(src.h)} << 16) / dst.h);
    uint32_t posY = stepY / 2;
    for (int y = 0; y < dst.h; ++y, posY += stepY) {
        const uint32_t* under = rowOf(surface_->pixels, surface_->pitch, dst.y + y) + dst.x;
        uint32_t* out = rowOf(outPixels, outPitch, y);
        if (!scaled) {
            blendRow(rowOf(pixels, pitch, src.y + y) + src.x, under, out, dst.w);
        } else {
            blendRowScaled(rowOf(pixels, pitch, src.y + static_cast<int>(posY >> 16)) + src.x,
                           stepX / 2, stepX, under, out, dst.w);
        }
    }
    SDL_UnlockTexture(scratch_);
    SDL_UnlockTexture(d.handle);
    // Then put in place by SDL as a plain copy (so that what the frame is sent stays a record
    // of every pixel written into it).
    SDL_FRect f{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                static_cast<float>(dst.h)};
    SDL_RenderCopyF(renderer_, scratch_, &at, &f);
    return true;
#endif
}

bool SdlRenderer::fillIntoFrame([[maybe_unused]] const Draw& d) {
#ifndef QB_HAVE_AVX2_BLEND
    return false;
#else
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
    SDL_RenderFlush(renderer_);
    const uint32_t a = d.color.a;
    const uint32_t add = (a << 24) | (div255(d.color.r * a) << 16) | (div255(d.color.g * a) << 8) |
                         div255(d.color.b * a);
    for (int y = 0; y < box.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) +
                                                static_cast<size_t>(box.y + y) * surface_->pitch) +
                    box.x;
        fillRow(row, row, box.w, add, 255 - a);
    }
    stats_.framePixels += box.area();
    return true;
#endif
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
    switch (d.kind) {
        case Draw::Kind::Clear:
            SDL_SetRenderDrawColor(renderer_, d.color.r, d.color.g, d.color.b, d.color.a);
            SDL_RenderClear(renderer_);
            return;
        case Draw::Kind::Fill:
            if (fillIntoFrame(d)) {
                return;
            }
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
            SDL_RenderGeometry(renderer_, nullptr, d.v, 4, kQuadIndices, 6);
            return;
        case Draw::Kind::Copy:
            if (blendIntoFrame(d, piece)) {
                return;
            }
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
            prepare(d.color, false);
            SDL_RenderCopyExF(renderer_, d.handle, &d.src, &d.dst, d.angle, nullptr, d.flip);
            return;
        case Draw::Kind::Geometry:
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
        cells_.resize(static_cast<size_t>(cellsAcross_) * cellsDown_);
    }
    if (composedCount_ > 0) {
        // It still holds when what it holds is unchanged and nothing drawn below any of it, but
        // not held, overlaps it.
        std::fill(cells_.begin(), cells_.end(), 0);
        bool holds = true;
        for (size_t i = 0; i < n && holds; ++i) {
            PixelRect box = boxOf(i);
            if (composed_[i]) {
                holds = sameDraw(draws_[i], lastFrame_[i]) && !overlapsMarked(box);
            } else {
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
        ages_[i] = sameDraw(draws_[i], lastFrame_[i]) ? ages_[i] + 1 : 0;
    }
    if (composedCount_ == 0) {
        // What can be kept: what has stayed as it is for a while, clear of everything below it
        // that has not.
        std::fill(cells_.begin(), cells_.end(), 0);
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
    lastFrame_ = draws_;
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

PixelRect SdlRenderer::boxOf(size_t i) const {
    const DrawList::Item& it = list_.item(static_cast<uint32_t>(i));
    return it.kind == DrawList::Kind::Clear ? list_.surface() : intersect(it.dst, list_.clip());
}

void SdlRenderer::markCells(const PixelRect& box) {
    if (box.empty()) {
        return;
    }
    int x0 = box.x / kCell, x1 = (box.right() - 1) / kCell;
    int y0 = box.y / kCell, y1 = (box.bottom() - 1) / kCell;
    for (int y = y0; y <= y1 && y < cellsDown_; ++y) {
        for (int x = x0; x <= x1 && x < cellsAcross_; ++x) {
            cells_[static_cast<size_t>(y) * cellsAcross_ + x] = 1;
        }
    }
}

bool SdlRenderer::overlapsMarked(const PixelRect& box) const {
    if (box.empty()) {
        return false;
    }
    int x0 = box.x / kCell, x1 = (box.right() - 1) / kCell;
    int y0 = box.y / kCell, y1 = (box.bottom() - 1) / kCell;
    for (int y = y0; y <= y1 && y < cellsDown_; ++y) {
        for (int x = x0; x <= x1 && x < cellsAcross_; ++x) {
            if (cells_[static_cast<size_t>(y) * cellsAcross_ + x]) {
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
    for (const DrawList::Piece& piece : part.resolve()) {
        emit(partDraws_[piece.item], piece);
    }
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

SdlRenderer::Kept* SdlRenderer::keptFor(SdlTexture& tex, const SDL_Rect& src, int flip,
                                        Color4 color, bool scaled) {
    const bool plain = flip == SDL_FLIP_NONE && color == Color4{255, 255, 255, 255};
    if (!plain) {
        for (auto& k : tex.kept) {
            if (k->kind == Kept::Kind::Copy && sameRect(k->src, src) && k->flip == flip &&
                k->mods == color) {
                return k.get();
            }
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
    for (auto& k : tex.kept) {
        if (k->kind == Kept::Kind::Twin && k->way == way) {
            return k.get();
        }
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
    // A copy of the same size and kind that nothing drawn in this frame uses is written over
    // (the next frame of a mirrored walk, a tint that changed): making textures allocates, in
    // SDL and here, where rewriting the pixels does not.
    Kept* k = nullptr;
    for (auto& c : tex.kept) {
        if (c->kind == Kept::Kind::Copy && c->width == src.w && c->height == src.h &&
            c->opaque == opaque && c->lastUsed != frame_) {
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
            for (int y = 0; y < src.h; ++y) {
                int fromY = (flip & SDL_FLIP_VERTICAL) ? src.h - 1 - y : y;
                const uint8_t* row = in.rows() + static_cast<size_t>(fromY) * in.pitch();
                uint8_t* to = static_cast<uint8_t*>(out) + static_cast<size_t>(y) * outPitch;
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
        // (an animation's next frame, turning): a new texture allocates, resampling does not.
        for (auto& c : tex.kept) {
            if (c->kind == Kept::Kind::Turned && c->ordinal == ordinal && c->lastUsed != frame_ &&
                box.w <= c->width && box.h <= c->height) {
                k = c.get();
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
            made->coverage.reserve(side, side);
        }
        made->src = src;
        made->ordinal = ordinal;
        k = adoptKept(tex, std::move(made));
        k->size = {-1, -1};  // nothing drawn into it yet
    }
    k->lastUsed = frame_;
    bool same = k->size == size && k->mods == color && k->box == box && k->q.a == q.a &&
                k->q.b == q.b && k->q.c == q.c && k->q.d == q.d && k->q.tx == q.tx &&
                k->q.ty == q.ty;
    if (same) {
        return k;
    }
    // Each pixel of the box takes the picture's pixel under its centre, or nothing.
    PartPixels in(*this, tex, src);
    void* out = nullptr;
    int outPitch = 0;
    if (!in.rows() || SDL_LockTexture(k->handle, nullptr, &out, &outPitch) != 0) {
        return nullptr;
    }
    Affine back = q.inverse();
    float su = src.w / size.width, sv = src.h / size.height;
    const bool white = color == Color4{255, 255, 255, 255};
    for (int y = 0; y < box.h; ++y) {
        auto* to = static_cast<uint8_t*>(out) + static_cast<size_t>(y) * outPitch;
        Vec2 first = back.apply({box.x + 0.5f, box.y + y + 0.5f});
        // The run of the row whose centres fall inside the quad: where 0 <= u < w and
        // 0 <= v < h, u and v moving by (a, b) a pixel.
        double lo = 0, hi = box.w;
        auto within = [&lo, &hi](double start, double step, double limit) {
            if (step == 0) {
                if (start < 0 || start >= limit) {
                    hi = lo;
                }
                return;
            }
            double t0 = (0 - start) / step, t1 = (limit - start) / step;
            lo = std::max(lo, std::min(t0, t1));
            hi = std::min(hi, std::max(t0, t1));
        };
        within(first.x, back.a, size.width);
        within(first.y, back.b, size.height);
        int from0 = static_cast<int>(std::clamp(std::ceil(lo), 0.0, double(box.w)));
        int to1 = static_cast<int>(std::clamp(std::ceil(hi), 0.0, double(box.w)));
        to1 = std::max(from0, to1);
        std::memset(to, 0, static_cast<size_t>(from0) * 4);
        std::memset(to + static_cast<size_t>(to1) * 4, 0, static_cast<size_t>(box.w - to1) * 4);
        // Texture pixels in 16.16 fixed point, a step a pixel.
        const double scaleU = su * 65536.0, scaleV = sv * 65536.0;
        int64_t fu = static_cast<int64_t>((first.x + back.a * from0) * scaleU);
        int64_t fv = static_cast<int64_t>((first.y + back.b * from0) * scaleV);
        const int64_t du = static_cast<int64_t>(back.a * scaleU);
        const int64_t dv = static_cast<int64_t>(back.b * scaleV);
        const int lastX = src.w - 1, lastY = src.h - 1;
        const uint8_t* rows = in.rows();
        const size_t pitch = static_cast<size_t>(in.pitch());
        auto* px = reinterpret_cast<uint32_t*>(to) + from0;
        if (white && !in.argb() &&
            sampleRun(reinterpret_cast<const uint32_t*>(rows), static_cast<int>(pitch / 4), fu, fv,
                      du, dv, lastX, lastY, px, to1 - from0)) {
            continue;
        }
        for (int x = from0; x < to1; ++x, fu += du, fv += dv, ++px) {
            int sx = std::clamp(static_cast<int>(fu >> 16), 0, lastX);
            int sy = std::clamp(static_cast<int>(fv >> 16), 0, lastY);
            const uint8_t* from =
                rows + static_cast<size_t>(sy) * pitch + static_cast<size_t>(sx) * 4;
            if (white && !in.argb()) {
                std::memcpy(px, from, 4);
                continue;
            }
            uint8_t c[4];
            readPixel(from, in.argb(), c);
            if (!white) {
                bake(c, color);
            }
            writePixel(reinterpret_cast<uint8_t*>(px), false, c);
        }
    }
    k->coverage.assign(static_cast<uint8_t*>(out), outPitch, box.w, box.h, 3);
    SDL_UnlockTexture(k->handle);
    k->q = q;
    k->size = size;
    k->mods = color;
    k->box = box;
    k->version = ++versions_;
    return k;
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
    *slot = std::move(k);
}

std::unique_ptr<SdlRenderer::Kept> SdlRenderer::takeSpare(bool turned, int width, int height,
                                                          bool opaque) {
    Kept::Kind kind = turned ? Kept::Kind::Turned : Kept::Kind::Copy;
    // A copy takes one of its own size, a turned copy one with room for it and not much more.
    for (auto& spare : spareKept_) {
        if (spare && spare->kind == kind && spare->opaque == opaque &&
            (kind == Kept::Kind::Copy ? spare->width == width && spare->height == height
                                      : spare->width >= width && spare->height >= height &&
                                            spare->width * spare->height <= 2 * width * height)) {
            return std::move(spare);
        }
    }
    return nullptr;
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
    if (!decoder_) {
        // Two threads: a level's pictures decode well within the first half of its fade.
        decoder_ = std::make_unique<PictureDecoder>(
            std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 2));
    }
    if (software_) {
        st.awaitingMemory = true;  // its rows are decoded into it once it is made
        st.askedAt = frame_;
    } else {
        decoder_->submit(std::move(job));
    }
    return tex;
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
    size_t sum = compositeSize_.area() * 4;
    if (fillTile_) {
        sum += static_cast<size_t>(kFillTileW) * kFillTileH * 4;
    }
    if (scratch_) {
        sum += static_cast<size_t>(surface_->w) * surface_->h * 4;
    }
    for (const SdlTexture* tex : withKept_) {
        for (const auto& k : tex->kept) {
            sum += static_cast<size_t>(k->width) * k->height * 4;
        }
    }
    for (const auto& k : spareKept_) {
        sum += k ? static_cast<size_t>(k->width) * k->height * 4 : 0;
    }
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
