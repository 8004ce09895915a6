// Scene build (layout parse, texture and sheet load, node tree) against the bare decoding of the
// same image files by the same decoder.
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/Figures.h"
#include "bench/PairedTimer.h"
#include "bench/ScreenCatalog.h"
#include "engine/core/AssetRoot.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/LayoutLoader.h"

namespace qb::bench {

namespace {

constexpr int kPairs = 15;

// As the game does between screens, so each build loads everything afresh.
void dropCaches(Stage& stage) {
    stage.textures().clear();
    stage.frames().clear();
    LayoutLoader::releaseSharedState();
}

void decodeAll(const std::vector<std::string>& files) {
    for (const auto& f : files) {
        SDL_Surface* s = IMG_Load(f.c_str());
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
}

void sceneBuild(benchmark::State& state, const ScreenCatalog::Entry& entry) {
    auto host = BenchEnv::makeHost(BenchEnv::Backend::Software);
    Stage& stage = host->stage();
    dropCaches(stage);
    RefPtr<Scene> first = entry.build();
    if (auto* sdl = dynamic_cast<SdlRenderer*>(&stage.renderer())) {
        sdl->awaitPictures();
    }
    if (!first) {
        state.SkipWithError(("cannot build " + entry.name).c_str());
        return;
    }
    // The image files this build decoded: the baseline decodes exactly these.
    std::vector<std::string> files;
    for (const auto& path : BenchEnv::imageAssets()) {
        if (stage.textures().contains(path)) {
            files.push_back(*assets::resolve(path));
        }
    }
    size_t textureBytes = stage.textures().totalBytes();
    first = nullptr;

    for (auto _ : state) {
        RefPtr<Scene> scene;
        auto result = PairedTimer::run(
            kPairs,
            [&] {
                scene = nullptr;
                dropCaches(stage);
            },
            [&] {
                scene = entry.build();
                // Its pictures decode on the renderer's threads: the build is done when they are.
                if (auto* sdl = dynamic_cast<SdlRenderer*>(&stage.renderer())) {
                    sdl->awaitPictures();
                }
                benchmark::DoNotOptimize(scene.get());
            },
            [&] { decodeAll(files); });
        scene = nullptr;
        state.SetIterationTime(result.subjectSeconds);
        state.counters["ratio"] = result.ratio;
        state.counters["subject_ms"] = result.subjectSeconds * 1e3;
        state.counters["baseline_ms"] = result.baselineSeconds * 1e3;
        state.counters["images"] = static_cast<double>(files.size());
        state.counters["texture_bytes"] = static_cast<double>(textureBytes);
    }
}

}  // namespace

void registerSceneBuild() {
    for (const auto& entry : ScreenCatalog::screensAndLevels()) {
        benchmark::RegisterBenchmark(("build/" + entry.name).c_str(),
                                     [entry](benchmark::State& s) { sceneBuild(s, entry); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace qb::bench
