// Memory in a window: a bare SDL window and renderer, or the game in one (the desktop host's
// renderer and mixer), going through every level as the map and the overlay open them. Each in a
// process of its own, under an X server; prints one JSON object.
#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/BenchEnv.h"
#include "bench/Figures.h"
#include "bench/SdlCallRecorder.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/core/LargeBlocks.h"
#include "engine/platform/MemoryPolicy.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextureCache.h"
#include "game/common/Caches.h"
#include "game/common/Global.h"
#include "game/common/LevelFactory.h"

namespace qb::bench {

namespace {

// Resident bytes of one kind from /proc/self/status ("RssAnon", "RssFile", ...).
size_t statusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0 && line[std::string(key).size()] == ':') {
            return std::stoull(line.substr(std::string(key).size() + 1)) * 1024;
        }
    }
    return 0;
}

// Resident bytes of the file mappings whose path contains `part` (/proc/self/smaps): the code
// pages of one library.
size_t mappedBytes(const char* part) {
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool counting = false;
    size_t bytes = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') < line.find(' ')) {
            counting = line.find(part) != std::string::npos;
        } else if (counting && line.rfind("Rss:", 0) == 0) {
            bytes += std::stoull(line.substr(4)) * 1024;
        }
    }
    return bytes;
}

// Mesa's software GL (Xvfb has no GPU): LLVM compiles a shader for each way of drawing it is
// asked for, so the more ways a program draws, the more of LLVM's code it pages in.
size_t softwareGlCodeBytes() {
    return mappedBytes("libLLVM") + mappedBytes("/dri/");
}

constexpr int kFramesPerLevel = 24 + 90;  // the fade, then the level as it stands

SDL_Window* openWindow() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_Window* w = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960,
                                     540, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    }
    return w;
}

}  // namespace

int runWindowMemory(bool bare) {
    if (!bare) {
        // As the desktop host sets the heap up, before SDL or the GL driver take anything from
        // it (threads made earlier would keep heaps of their own).
        memory::keepLargeBlocks();
    }
    SDL_Window* window = openWindow();
    if (!window) {
        return 1;
    }
    if (bare) {
        // The same window and renderer the desktop host asks for, a few frames presented.
        SDL_Renderer* r =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        for (int i = 0; i < 60; ++i) {
            SDL_PumpEvents();
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderClear(r);
            SDL_RenderPresent(r);
        }
        std::printf(
            "{\"rss\": %zu, \"rss_peak\": %zu, \"rss_anon\": %zu, \"rss_file\": %zu, "
            "\"gl_code\": %zu}\n",
            BenchEnv::residentBytes(), BenchEnv::peakResidentBytes(), statusBytes("RssAnon"),
            statusBytes("RssFile"), softwareGlCodeBytes());
        SDL_DestroyRenderer(r);
        SDL_DestroyWindow(window);
        return 0;
    }

    HeadlessOptions options;
    auto renderer = SdlRenderer::createForWindow(window);
    if (!renderer) {
        return 1;
    }
    SdlRenderer* sdl = renderer.get();
    options.framePixels = renderer->framePixels();
    options.renderer = std::move(renderer);
    options.audio = std::make_unique<SdlMixerAudio>();
    game::Global::getGlobalInstance()->reset();
    size_t worst = 0, worstTextures = 0, biggest = 0, keptAtWorst = 0, rendererKeptAtWorst = 0;
    size_t anonAtWorst = 0, fileAtWorst = 0, glCodeAtWorst = 0, heapFree = 0, heapUsed = 0;
    std::string worstLevel, biggestLevel;
    {
        HeadlessHost host(std::move(options));
        Stage& stage = host.stage();
        BenchEnv::preloadTheGamesSounds(host);
        for (int n = 1; n <= game::kLevelCount; ++n) {
            if (!game::levelFactory(n)) {
                continue;
            }
            // As the map and the overlay open a level.
            game::Caches::clear();
            game::Global::getGlobalInstance()->setCurrentLevel(n);
            auto level = game::createLevel(n);
            if (!level) {
                std::fprintf(stderr, "cannot build level %d\n", n);
                return 1;
            }
            stage.replaceAll(level, Transition::fade(0.4f));
            level = nullptr;
            for (int i = 0; i < kFramesPerLevel; ++i) {
                SDL_PumpEvents();
                host.step(1);
            }
            size_t rss = BenchEnv::residentBytes();
            size_t textures = stage.textures().totalBytes();
            std::string name = "Level" + std::to_string(n);
            if (textures > biggest) {
                biggest = textures;
                biggestLevel = name;
            }
            if (rss > worst) {
                worst = rss;
                worstLevel = name;
                worstTextures = textures;
                keptAtWorst = memory::largeBlockStats().keptBytes;
                anonAtWorst = statusBytes("RssAnon");
                fileAtWorst = statusBytes("RssFile");
                glCodeAtWorst = softwareGlCodeBytes();
                rendererKeptAtWorst = sdl->keptBytes();
                struct mallinfo2 mi = mallinfo2();
                heapFree = mi.fordblks;
                heapUsed = mi.uordblks;
            }
        }
    }
    std::printf(
        "{\"rss\": %zu, \"rss_level\": \"%s\", \"rss_level_texture_bytes\": %zu, "
        "\"rss_peak\": %zu, \"biggest_level\": \"%s\", \"biggest_level_texture_bytes\": %zu, "
        "\"effect_decoded_bytes\": %zu, \"kept_blocks\": %zu, \"renderer_kept\": %zu, "
        "\"rss_anon\": %zu, \"rss_file\": %zu, \"gl_code\": %zu, \"heap_free\": %zu, "
        "\"heap_used\": %zu}\n",
        worst, worstLevel.c_str(), worstTextures, BenchEnv::peakResidentBytes(),
        biggestLevel.c_str(), biggest, SdlCallRecorder::effectBytes(), keptAtWorst,
        rendererKeptAtWorst, anonAtWorst, fileAtWorst, glCodeAtWorst, heapFree, heapUsed);
    SDL_DestroyWindow(window);
    return 0;
}

}  // namespace qb::bench
