/*
 * Prepares what the benchmarks run on and reads the process's memory figures from the kernel.
 * useBuiltAssets() has to come before anything that loads or lists assets, since the root it sets
 * is process-wide. makeHost() then gives a fresh host, and startScene() brings a scene on it to
 * its steady state. Hosts share the game's Global, so making a new one also resets the state an
 * older one is using.
 */
#include "bench/BenchEnv.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/SdlMixerAudio.h"
#include "engine/core/AssetRoot.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Stage.h"
#include "game/app/loadingScene.h"
#include "game/common/Global.h"

namespace qb::bench {

namespace fs = std::filesystem;

void BenchEnv::useBuiltAssets() {
    const char* env = std::getenv("QB_ASSETS");
    // An empty QB_ASSETS counts as unset.
    assets::setRoot(env && *env ? env : QB_BENCH_ASSETS);
}

const std::string& BenchEnv::assetRoot() {
    return assets::root();
}

std::unique_ptr<HeadlessHost> BenchEnv::makeHost(Backend backend, std::unique_ptr<Audio> audio) {
    game::Global::getGlobalInstance()->reset();
    HeadlessOptions options;
    options.audio = std::move(audio);
    options.framePixels = {kFrameWidth, kFrameHeight};
    if (backend == Backend::Software) {
        // The Null backend leaves options.renderer unset.
        options.renderer = SdlRenderer::createSoftware(kFrameWidth, kFrameHeight);
    }
    return std::make_unique<HeadlessHost>(std::move(options));
}

bool BenchEnv::startScene(HeadlessHost& host, RefPtr<Scene> scene, int warmup) {
    if (!scene) {
        return false;
    }
    host.stage().run(std::move(scene));
    host.step(warmup);
    return true;
}

const std::vector<std::string>& BenchEnv::imageAssets() {
    // Built on the first call and kept, so a root set later does not change the list. Sorting
    // removes the file system's own order.
    static const std::vector<std::string> images = [] {
        std::vector<std::string> found;
        fs::path root(assetRoot());
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::string ext = it->path().extension().string();
            if (it->is_regular_file() && (ext == ".png" || ext == ".jpg")) {
                found.push_back(fs::relative(it->path(), root).generic_string());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }();
    return images;
}

size_t BenchEnv::assetTreeBytes() {
    size_t total = 0;
    std::error_code ec;
    // With the error code overloads a missing root ends the walk at once and the total is 0.
    for (auto it = fs::recursive_directory_iterator(assetRoot(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) {
            total += it->file_size();
        }
    }
    return total;
}

size_t BenchEnv::residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    // The second field of statm is resident pages: 1000 pages of 4096 bytes give 4,096,000. If the
    // file cannot be read, the result is 0.
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t BenchEnv::peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports this peak in kilobytes; it does not fall when memory is given back.
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

void BenchEnv::preloadTheGamesSounds(HeadlessHost& host) {
    // Creating the scene is what starts the preloads; it is never run on the stage.
    auto loading = game::loadingScene::create();
    static_cast<SdlMixerAudio&>(host.stage().audio()).waitForPreloads();
}

}  // namespace qb::bench
