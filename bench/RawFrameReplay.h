#pragma once

#include <SDL.h>

#include <unordered_map>
#include <vector>

#include "bench/SdlCallRecorder.h"

namespace qb::bench {

// A software renderer like the engine's (same surface format, size, batching and blending) that
// draws a recorded frame with plain SDL calls: the floor any engine frame is measured against.
class RawFrameReplay {
public:
    RawFrameReplay(int width, int height);
    ~RawFrameReplay();
    RawFrameReplay(const RawFrameReplay&) = delete;
    RawFrameReplay& operator=(const RawFrameReplay&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    // Makes its own copy of every texture the frame uses (outside any timing).
    void prepare(const std::vector<SdlCallRecorder::Call>& frame);
    void replay(const std::vector<SdlCallRecorder::Call>& frame);
    // The least any frame can cost: one opaque picture as large as the window, in the surface's
    // own format, copied into it the fastest way the headless frame is written: by the engine's
    // own row copy, which is faster than SDL's (the figure would otherwise let frames that copy
    // so beat the floor).
    void fullCopy();
    // The same picture copied by SDL (a plain copy without blending, the batch flushed).
    void fullCopyBySdl();

private:
    SDL_Texture* own(SDL_Texture* engineTexture) const;

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unordered_map<SDL_Texture*, SDL_Texture*> textures_;
    std::unordered_map<SDL_Texture*, uint64_t> uploaded_;  // which of its pixels each copy has
    SDL_Texture* window_ = nullptr;
    std::vector<Uint32> windowPixels_;  // the same picture, as rows in memory
};

}  // namespace qb::bench
