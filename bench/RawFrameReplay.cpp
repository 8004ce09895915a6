/*
 * Draws a recorded list of SDL calls again on a separate software renderer that writes into a
 * surface in memory. The constructor builds the surface, the renderer and one opaque picture, and
 * prepare() then mirrors the engine's textures from the recorder's copies. replay() walks the
 * calls in order and swaps each engine texture for its mirror through own(), so prepare() has to
 * see a frame before replay() does. The two full copies don't use the recording: they move the
 * opaque picture onto the surface, once by the engine's row copy and once by SDL.
 */
#include "bench/RawFrameReplay.h"

#include <vector>

#include "engine/render/PixelRect.h"

// The replay is bare SDL: it calls SDL's own functions, not the recorder's wrappers the linker
// routes the engine's calls through (which would record it, or draw it twice).
extern "C" {
// C linkage carries no parameter types, so a prototype that differs from the real function would
// still link and pass wrong arguments.
SDL_Texture* __real_SDL_CreateTexture(SDL_Renderer*, Uint32, int, int, int);
void __real_SDL_DestroyTexture(SDL_Texture*);
int __real_SDL_RenderClear(SDL_Renderer*);
int __real_SDL_RenderCopyExF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*, double,
                             const SDL_FPoint*, SDL_RendererFlip);
int __real_SDL_RenderCopyF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*);
int __real_SDL_RenderFillRectF(SDL_Renderer*, const SDL_FRect*);
int __real_SDL_RenderFlush(SDL_Renderer*);
int __real_SDL_RenderGeometry(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);
int __real_SDL_RenderSetClipRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_SetRenderDrawColor(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8);
int __real_SDL_SetRenderTarget(SDL_Renderer*, SDL_Texture*);
int __real_SDL_SetTextureAlphaMod(SDL_Texture*, Uint8);
int __real_SDL_SetTextureBlendMode(SDL_Texture*, SDL_BlendMode);
int __real_SDL_SetTextureColorMod(SDL_Texture*, Uint8, Uint8, Uint8);
int __real_SDL_SetTextureScaleMode(SDL_Texture*, SDL_ScaleMode);
int __real_SDL_UpdateTexture(SDL_Texture*, const SDL_Rect*, const void*, int);
void __real_qbCopyIntoFrame(const uint32_t*, int, qb::PixelRect, uint32_t*, int, qb::PixelRect);
}

namespace qb::bench {

RawFrameReplay::RawFrameReplay(int width, int height) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    // A failed surface leaves the renderer null, which ok() reports; the later steps are skipped
    // in turn.
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (renderer_) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        // Same format as the surface, so copying it needs no pixel conversion.
        window_ = __real_SDL_CreateTexture(renderer_, surface_->format->format,
                                           SDL_TEXTUREACCESS_STATIC, width, height);
    }
    if (window_) {
        // Any picture will do; this one is not all of one colour.
        windowPixels_.resize(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < windowPixels_.size(); ++i) {
            // The top byte is forced to 0xFF, so every pixel is opaque whatever the product gives:
            // i = 0 yields 0xFF000000, i = 1 yields 0xFF9E3779.
            windowPixels_[i] = 0xFF000000u | static_cast<Uint32>(i * 2654435761u >> 8);
        }
        __real_SDL_UpdateTexture(window_, nullptr, windowPixels_.data(), width * 4);
        __real_SDL_SetTextureBlendMode(window_, SDL_BLENDMODE_NONE);
    }
}

// Textures go before their renderer, and the surface last, because the renderer draws into its
// memory. The keys of textures_ are the engine's textures and are not destroyed here.
RawFrameReplay::~RawFrameReplay() {
    if (window_) {
        __real_SDL_DestroyTexture(window_);
    }
    for (auto& [from, to] : textures_) {
        __real_SDL_DestroyTexture(to);
    }
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    SDL_FreeSurface(surface_);
}

void RawFrameReplay::prepare(const std::vector<SdlCallRecorder::Call>& frame) {
    const auto& copies = SdlCallRecorder::textures();
    for (const auto& c : frame) {
        if (!c.texture) {
            continue;
        }
        auto it = copies.find(c.texture);
        // A texture the recorder has no entry for gets no mirror, and own() then returns null for
        // it.
        if (it == copies.end()) {
            continue;
        }
        const auto& from = it->second;
        if (auto made = textures_.find(c.texture); made != textures_.end()) {
            // Written again since (a turned copy, the kept picture of the frame): the replay
            // draws the pixels the frame was drawn with.
            if (uploaded_[c.texture] != from.kept && !from.pixels.empty()) {
                // The recorder raises kept with each whole copy it takes. If the mirror was filled
                // at 1 and the engine has written the texture once more, 1 != 2 and the new pixels
                // are uploaded; equal counts cost nothing.
                __real_SDL_UpdateTexture(made->second, nullptr, from.pixels.data(), from.pitch);
                uploaded_[c.texture] = from.kept;
            }
            continue;
        }
        SDL_Texture* t =
            __real_SDL_CreateTexture(renderer_, from.format, from.access, from.width, from.height);
        if (!t) {
            // Nothing is stored on failure, so the next prepare() tries this texture again.
            continue;
        }
        if (!from.pixels.empty()) {
            __real_SDL_UpdateTexture(t, nullptr, from.pixels.data(), from.pitch);
        } else if (from.access == SDL_TEXTUREACCESS_TARGET) {
            // A target has no kept pixels, so it starts fully transparent rather than with
            // undefined contents. The target is then set back to the surface.
            __real_SDL_SetRenderTarget(renderer_, t);
            __real_SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            __real_SDL_RenderClear(renderer_);
            __real_SDL_SetRenderTarget(renderer_, nullptr);
        }
        // Blend and scale modes are not among the recorded calls, so the replay draws with the
        // ones set here.
        __real_SDL_SetTextureBlendMode(t, from.blend);
        __real_SDL_SetTextureScaleMode(t, from.scale);
        // As the engine left them before the frame: it tells SDL only what changes.
        __real_SDL_SetTextureColorMod(t, from.mods[0], from.mods[1], from.mods[2]);
        __real_SDL_SetTextureAlphaMod(t, from.mods[3]);
        textures_[c.texture] = t;
        uploaded_[c.texture] = from.kept;
    }
}

// Needs the pixels the constructor fills in once window_ exists. Both pitches are in bytes: the
// picture's rows are packed at 4 bytes a pixel, while the surface may pad its own.
void RawFrameReplay::fullCopy() {
    const PixelRect whole{0, 0, surface_->w, surface_->h};
    __real_qbCopyIntoFrame(windowPixels_.data(), surface_->w * 4, whole,
                           static_cast<uint32_t*>(surface_->pixels), surface_->pitch, whole);
}

void RawFrameReplay::fullCopyBySdl() {
    // A replay may have left a texture as the target; null selects the surface again.
    __real_SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, window_, nullptr, nullptr);
    // Batched drawing is only queued until a flush, so without this the copy itself would fall
    // outside the measurement.
    __real_SDL_RenderFlush(renderer_);
}

SDL_Texture* RawFrameReplay::own(SDL_Texture* engineTexture) const {
    // find() rather than operator[], so looking up an unknown texture adds no entry.
    auto it = textures_.find(engineTexture);
    return it == textures_.end() ? nullptr : it->second;
}

void RawFrameReplay::replay(const std::vector<SdlCallRecorder::Call>& frame) {
    using Op = SdlCallRecorder::Call::Op;
    for (const auto& c : frame) {
        // Null has its own meaning to SDL, so it is rebuilt from the flags: the whole texture or
        // target for a copy, no clipping for ClipRect.
        const SDL_Rect* rect = c.hasRect ? &c.rect : nullptr;
        const SDL_FRect* dst = c.hasDst ? &c.dst : nullptr;
        switch (c.op) {
            case Op::SetTarget:
                __real_SDL_SetRenderTarget(renderer_, c.texture ? own(c.texture) : nullptr);
                break;
            case Op::ClipRect:
                __real_SDL_RenderSetClipRect(renderer_, rect);
                break;
            case Op::DrawColor:
                __real_SDL_SetRenderDrawColor(renderer_, c.rgba[0], c.rgba[1], c.rgba[2],
                                              c.rgba[3]);
                break;
            case Op::Clear:
                __real_SDL_RenderClear(renderer_);
                break;
            case Op::ColorMod:
                __real_SDL_SetTextureColorMod(own(c.texture), c.rgba[0], c.rgba[1], c.rgba[2]);
                break;
            case Op::AlphaMod:
                __real_SDL_SetTextureAlphaMod(own(c.texture), c.rgba[3]);
                break;
            case Op::Copy:
                __real_SDL_RenderCopyF(renderer_, own(c.texture), rect, dst);
                break;
            case Op::CopyEx:
                // The null centre makes SDL turn the picture about the middle of dst.
                __real_SDL_RenderCopyExF(renderer_, own(c.texture), rect, dst, c.angle, nullptr,
                                         c.flip);
                break;
            case Op::Geometry:
                // Triangles without a texture are drawn in their vertex colours. With null indices
                // SDL takes the vertices in order, three to a triangle.
                __real_SDL_RenderGeometry(renderer_, c.texture ? own(c.texture) : nullptr,
                                          c.vertices.data(), static_cast<int>(c.vertices.size()),
                                          c.indices.empty() ? nullptr : c.indices.data(),
                                          static_cast<int>(c.indices.size()));
                break;
            case Op::FillRect:
                __real_SDL_RenderFillRectF(renderer_, dst);
                break;
            case Op::Flush:
                // Flushes are repeated where the engine made them, so the batches are cut at the
                // same points.
                __real_SDL_RenderFlush(renderer_);
                break;
            case Op::Blend:
            case Op::FrameCopy:
                // None: the frames replayed are drawn with SDL blending (SteadyFrameBench.cpp).
                break;
        }
    }
}

}  // namespace qb::bench
