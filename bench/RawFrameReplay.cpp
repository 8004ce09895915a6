#include "bench/RawFrameReplay.h"

#include <vector>

namespace qb::bench {

RawFrameReplay::RawFrameReplay(int width, int height) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (renderer_) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        window_ = SDL_CreateTexture(renderer_, surface_->format->format, SDL_TEXTUREACCESS_STATIC,
                                    width, height);
    }
    if (window_) {
        // Any picture will do; this one is not all of one colour.
        std::vector<Uint32> pixels(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = 0xFF000000u | static_cast<Uint32>(i * 2654435761u >> 8);
        }
        SDL_UpdateTexture(window_, nullptr, pixels.data(), width * 4);
        SDL_SetTextureBlendMode(window_, SDL_BLENDMODE_NONE);
    }
}

RawFrameReplay::~RawFrameReplay() {
    if (window_) {
        SDL_DestroyTexture(window_);
    }
    for (auto& [from, to] : textures_) {
        SDL_DestroyTexture(to);
    }
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    SDL_FreeSurface(surface_);
}

void RawFrameReplay::prepare(const std::vector<SdlCallRecorder::Call>& frame) {
    const auto& copies = SdlCallRecorder::textures();
    for (const auto& c : frame) {
        if (!c.texture || textures_.count(c.texture)) {
            continue;
        }
        auto it = copies.find(c.texture);
        if (it == copies.end()) {
            continue;
        }
        const auto& from = it->second;
        SDL_Texture* t =
            SDL_CreateTexture(renderer_, from.format, from.access, from.width, from.height);
        if (!t) {
            continue;
        }
        if (!from.pixels.empty()) {
            SDL_UpdateTexture(t, nullptr, from.pixels.data(), from.pitch);
        } else if (from.access == SDL_TEXTUREACCESS_TARGET) {
            SDL_SetRenderTarget(renderer_, t);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            SDL_RenderClear(renderer_);
            SDL_SetRenderTarget(renderer_, nullptr);
        }
        SDL_SetTextureBlendMode(t, from.blend);
        SDL_SetTextureScaleMode(t, from.scale);
        // As the engine left them before the frame: it tells SDL only what changes.
        SDL_SetTextureColorMod(t, from.mods[0], from.mods[1], from.mods[2]);
        SDL_SetTextureAlphaMod(t, from.mods[3]);
        textures_[c.texture] = t;
    }
}

void RawFrameReplay::fullCopy() {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, window_, nullptr, nullptr);
    SDL_RenderFlush(renderer_);
}

SDL_Texture* RawFrameReplay::own(SDL_Texture* engineTexture) const {
    auto it = textures_.find(engineTexture);
    return it == textures_.end() ? nullptr : it->second;
}

void RawFrameReplay::replay(const std::vector<SdlCallRecorder::Call>& frame) {
    using Op = SdlCallRecorder::Call::Op;
    for (const auto& c : frame) {
        const SDL_Rect* rect = c.hasRect ? &c.rect : nullptr;
        const SDL_FRect* dst = c.hasDst ? &c.dst : nullptr;
        switch (c.op) {
            case Op::SetTarget:
                SDL_SetRenderTarget(renderer_, c.texture ? own(c.texture) : nullptr);
                break;
            case Op::ClipRect:
                SDL_RenderSetClipRect(renderer_, rect);
                break;
            case Op::DrawColor:
                SDL_SetRenderDrawColor(renderer_, c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]);
                break;
            case Op::Clear:
                SDL_RenderClear(renderer_);
                break;
            case Op::ColorMod:
                SDL_SetTextureColorMod(own(c.texture), c.rgba[0], c.rgba[1], c.rgba[2]);
                break;
            case Op::AlphaMod:
                SDL_SetTextureAlphaMod(own(c.texture), c.rgba[3]);
                break;
            case Op::Copy:
                SDL_RenderCopyF(renderer_, own(c.texture), rect, dst);
                break;
            case Op::CopyEx:
                SDL_RenderCopyExF(renderer_, own(c.texture), rect, dst, c.angle, nullptr, c.flip);
                break;
            case Op::Geometry:
                SDL_RenderGeometry(renderer_, c.texture ? own(c.texture) : nullptr,
                                   c.vertices.data(), static_cast<int>(c.vertices.size()),
                                   c.indices.empty() ? nullptr : c.indices.data(),
                                   static_cast<int>(c.indices.size()));
                break;
            case Op::FillRect:
                SDL_RenderFillRectF(renderer_, dst);
                break;
            case Op::Flush:
                SDL_RenderFlush(renderer_);
                break;
        }
    }
}

}  // namespace qb::bench
