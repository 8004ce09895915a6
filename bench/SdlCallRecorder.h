#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qb::bench {

// Sees every SDL renderer call the engine makes: the bench links with --wrap for each of them
// (SdlCallRecorder.cpp), so what one frame sent to SDL can be replayed by plain SDL calls. It
// also keeps a copy of every texture's pixels, so the replay can draw the same pictures.
class SdlCallRecorder {
public:
    struct Call {
        enum class Op {
            SetTarget,
            ClipRect,
            DrawColor,
            Clear,
            ColorMod,
            AlphaMod,
            Copy,
            CopyEx,
            Geometry,
            FillRect,
            Flush,
            Blend,     // the engine's own blending into the headless frame
                       // (engine/render/FrameBlend.h)
            FrameCopy  // the engine's own opaque copy into the headless frame (FrameCopy.h)
        };
        Op op;
        SDL_Texture* texture = nullptr;
        SDL_Rect rect{};  // source (copies) or clip
        bool hasRect = false;
        SDL_FRect dst{};
        bool hasDst = false;
        double angle = 0;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        Uint8 rgba[4] = {0, 0, 0, 0};
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };

    struct TextureCopy {
        Uint32 format = 0;
        int access = 0;
        int width = 0;
        int height = 0;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_ScaleMode scale = SDL_ScaleModeNearest;
        Uint8 mods[4] = {255, 255, 255, 255};  // colour and alpha, as last set
        std::vector<uint8_t> pixels;           // tightly packed rows; empty for targets
        int pitch = 0;
        uint64_t kept = 0;  // how many times its pixels were taken (a replay's copy follows them)
        void* locked = nullptr;  // while the engine writes into it
        int lockedPitch = 0;
    };

    // Calls from now on are kept (and still reach SDL) until stop().
    static void start();
    static std::vector<Call> stop();
    static bool recording();

    // Copies of the textures made while on (they cost a pass over every pixel, so builds that
    // are being timed run with it off).
    static void keepPixels(bool on);
    static const std::unordered_map<SDL_Texture*, TextureCopy>& textures();

    // Every drawing call (clear, copy, fill, triangles, and the engine's own blending) reaches
    // SDL or the frame, and the record, twice: waste the measures must see.
    static void drawTwice(bool on);

    // How often the engine asked SDL_mixer to load music and effects.
    static int musicLoads();
    static int effectLoads();
    // The files given to Mix_LoadMUS (streamed), and the decoded bytes of every effect loaded.
    static const std::vector<std::string>& musicFiles();
    static size_t effectBytes();
};

}  // namespace qb::bench
