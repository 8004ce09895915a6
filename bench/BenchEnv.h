#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Ref.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Scene.h"

namespace qb::bench {

// What every benchmark shares: the built asset tree, fresh headless hosts on either renderer,
// and the process's memory figures.
class BenchEnv {
public:
    // The software renderer's frame for frame costs: 854 x 480 pixels, one pixel a design unit.
    static constexpr int kFrameWidth = 854;
    static constexpr int kFrameHeight = 480;

    // Points the asset root at the build's tree ($QB_ASSETS overrides it).
    static void useBuiltAssets();
    static const std::string& assetRoot();

    enum class Backend { Software, Null };
    // A host on 854 x 480 with an in-memory store and recording audio unless given another;
    // Global as at start. A stage whose audio is swapped later must be given one here, as the
    // host keeps a hand on its recording audio.
    static std::unique_ptr<HeadlessHost> makeHost(Backend backend,
                                                  std::unique_ptr<Audio> audio = nullptr);

    // Runs `scene` on the host's stage and steps `warmup` frames, past its entrance; false when
    // there is no scene. Long enough for the entrances, short of the loading scene's end.
    static constexpr int kWarmupFrames = 60;
    static bool startScene(HeadlessHost& host, RefPtr<Scene> scene, int warmup = kWarmupFrames);

    // The sounds as the loading screen leaves them (its preloads, decoded): for a host whose
    // audio is the SDL mixer.
    static void preloadTheGamesSounds(HeadlessHost& host);

    // Every PNG and JPEG of the asset tree, as asset paths.
    static const std::vector<std::string>& imageAssets();
    // Bytes of every file under the asset root.
    static size_t assetTreeBytes();

    static size_t residentBytes();
    static size_t peakResidentBytes();
};

}  // namespace qb::bench
