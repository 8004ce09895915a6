// Launch to the first presented frame, and the loading scene's preload of every sound, against a
// bare SDL start-up that presents one cleared frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/Figures.h"
#include "bench/PairedTimer.h"
#include "engine/audio/NullAudio.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/platform/sdl/SdlHost.h"
#include "engine/scene/Stage.h"
#include "game/app/AppDelegate.h"
#include "game/app/loadingScene.h"
#include "game/common/Global.h"

namespace qb::bench {

namespace {

constexpr int kPairs = 9;

// The same window and renderer the desktop host asks for.
struct BareSdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;

    void start() {
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 540,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer) {
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    // Leaves the other subsystems (audio) to whoever started them.
    void stop() {
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        renderer = nullptr;
        window = nullptr;
    }
};

// The mixer decodes preloaded effects on a worker of its own; this waits until it is done.
void waitForEffects(Stage& stage) {
    if (auto* mixer = dynamic_cast<SdlMixerAudio*>(&stage.audio())) {
        mixer->waitForPreloads();
    }
}

std::string scratchFolder() {
    auto dir = std::filesystem::temp_directory_path() / ("qb-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

void launch(benchmark::State& state) {
    std::string dataDir = scratchFolder();
    std::unique_ptr<SdlHost> host;
    std::unique_ptr<game::AppDelegate> app;
    BareSdl bare;
    bool opened = false;
    for (auto _ : state) {
        auto result = PairedTimer::run(
            kPairs,
            [&] {
                game::Global::getGlobalInstance()->reset();
                SdlHostOptions options;
                options.maxFrames = 1;
                options.dataDir = dataDir;
                host = std::make_unique<SdlHost>(options);
                app = std::make_unique<game::AppDelegate>();
            },
            [&] {
                opened = host->open();
                if (opened) {
                    host->run(*app);
                }
            },
            [&] {
                if (opened) {
                    waitForEffects(host->stage());
                }
                // Gone before the baseline runs: a live host would keep SDL's video system (the
                // display connection, the GL library) up for it, which under a real display is
                // most of what a bare start costs.
                app.reset();
                host.reset();
            },
            [&] {
                bare.start();
                bare.stop();
            });
        state.SetIterationTime(result.subjectSeconds);
        state.counters["ratio"] = result.ratio;
        state.counters["subject_ms"] = result.subjectSeconds * 1e3;
        state.counters["baseline_ms"] = result.baselineSeconds * 1e3;
    }
    host.reset();
    std::filesystem::remove_all(dataDir);
}

void preload(benchmark::State& state) {
    auto host = BenchEnv::makeHost(BenchEnv::Backend::Null, std::make_unique<NullAudio>());
    Stage& stage = host->stage();
    auto loading = game::loadingScene::create();
    BareSdl bare;
    // From the start of the preload to the last effect decoded behind the loading screen.
    std::vector<double> decoded;
    std::chrono::steady_clock::time_point started;
    for (auto _ : state) {
        auto result = PairedTimer::run(
            kPairs,
            [&] {
                // The old mixer closes its device before the new one opens its own.
                stage.setAudio(std::make_unique<NullAudio>());
                stage.setAudio(std::make_unique<SdlMixerAudio>());
            },
            [&] {
                started = std::chrono::steady_clock::now();
                loading->initMainMenu();
            },
            [&] {
                waitForEffects(stage);
                decoded.push_back(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                        .count());
            },
            [&] {
                bare.start();
                bare.stop();
            });
        state.SetIterationTime(result.subjectSeconds);
        state.counters["ratio"] = result.ratio;
        state.counters["subject_ms"] = result.subjectSeconds * 1e3;
        state.counters["baseline_ms"] = result.baselineSeconds * 1e3;
        state.counters["decoded_ms"] = PairedTimer::median(decoded) * 1e3;
    }
    stage.setAudio(std::make_unique<NullAudio>());
}

}  // namespace

void registerLaunch() {
    benchmark::RegisterBenchmark("launch/first_frame", launch)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("launch/preload", preload)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace qb::bench
