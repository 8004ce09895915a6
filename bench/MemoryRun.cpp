// Memory: the sounds as the loading scene loads them (music streamed, effects decoded once), then
// 200 level changes as the game makes them, on the software renderer. Prints one JSON object.
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/Figures.h"
#include "bench/ScreenCatalog.h"
#include "bench/SdlCallRecorder.h"
#include "engine/audio/NullAudio.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/core/AssetRoot.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/LayoutLoader.h"
#include "game/app/loadingScene.h"

namespace qb::bench {

namespace {

// What the music would take decoded whole: its length at the mixer's rate, 16-bit stereo.
size_t decodedMusicBytes(const std::vector<std::string>& files) {
    // Files that do not load are skipped. Four bytes a sample pair are two channels of two bytes,
    // so a 60 second track adds 60 * 44100 * 4 = 10,584,000.
    size_t total = 0;
    for (const auto& f : files) {
        if (Mix_Music* m = Mix_LoadMUS(f.c_str())) {
            double seconds = Mix_MusicDuration(m);
            // SDL_mixer gives a negative duration when it cannot tell the length; clamped to zero,
            // such a track adds nothing.
            total += static_cast<size_t>(std::max(seconds, 0.0) * 44100 * 4);
            Mix_FreeMusic(m);
        }
    }
    return total;
}

// Lists the top level of the sounds folder as asset paths, in sorted order so that the late loads
// are reported in the same order on each run. A missing folder gives an empty list.
std::vector<std::string> soundAssets() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(assets::root() + "/sounds", ec)) {
        std::string ext = e.path().extension().string();
        if (ext == ".mp3" || ext == ".ogg") {
            out.push_back("sounds/" + e.path().filename().string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Measures the sounds first, then swaps the mixer for silent audio and measures the level changes.
// The sound figures must be read before the swap.
int runMemory(int levelChanges) {
    auto host = BenchEnv::makeHost(BenchEnv::Backend::Software, std::make_unique<SdlMixerAudio>());
    Stage& stage = host->stage();

    // --- sounds ---
    size_t beforeSounds = BenchEnv::residentBytes();
    auto loading = game::loadingScene::create();
    // Effects are decoded on the mixer's worker; without this wait the resident size could be read
    // before they are all in memory.
    static_cast<SdlMixerAudio&>(stage.audio()).waitForPreloads();
    size_t soundGrowth = BenchEnv::residentBytes() - beforeSounds;
    // Read before the playback below, which may load more and would raise these counts.
    int musicLoads = SdlCallRecorder::musicLoads(), effectLoads = SdlCallRecorder::effectLoads();
    // A copy of the tracks preloaded so far; it decides below which paths are played as music and
    // which as effects.
    std::vector<std::string> music = SdlCallRecorder::musicFiles();
    size_t effectBytes = SdlCallRecorder::effectBytes();
    // Playing everything must load only what the loading scene left out, and a second round
    // nothing at all.
    Audio& audio = stage.audio();
    std::string late;
    int reloads = 0;
    for (int round = 0; round < 2; ++round) {
        for (const auto& path : soundAssets()) {
            // Both counters are summed, so the difference after playing shows a load of either
            // kind.
            int before = SdlCallRecorder::musicLoads() + SdlCallRecorder::effectLoads();
            auto full = assets::resolve(path);
            // The recorder's names are compared with the resolved path, not the asset path. A path
            // that does not resolve is played as an effect.
            if (full && std::find(music.begin(), music.end(), *full) != music.end()) {
                audio.playMusic(path, false);
                audio.stopMusic();
            } else {
                audio.stopEffect(audio.playEffect(path));
            }
            int loads = SdlCallRecorder::musicLoads() + SdlCallRecorder::effectLoads() - before;
            if (round == 0 && loads > 0) {
                // The first round names the sounds that were not preloaded; the second only adds
                // up loads, which should come to 0.
                late += (late.empty() ? "" : " ") + path;
            }
            if (round == 1) {
                reloads += loads;
            }
        }
    }
    size_t musicWhole = decodedMusicBytes(music);
    loading = nullptr;
    stage.setAudio(std::make_unique<NullAudio>());

    // --- level changes ---
    std::vector<const ScreenCatalog::Entry*> levels;
    // Static because `levels` holds pointers into it; the entries must stay where they are.
    static const auto all = ScreenCatalog::screensAndLevels();
    for (const auto& e : all) {
        if (e.isLevel) {
            levels.push_back(&e);
        }
    }
    // Also guards the rounding below, which divides by the number of levels.
    if (levels.empty()) {
        std::fprintf(stderr, "no level is built\n");
        return 1;
    }
    constexpr int kFramesPerLevel = 30;  // the 0.4 s fade and a little play
    // Whole rounds, so that the last change is to the same level as the warm point's.
    const int rounds = static_cast<int>(levels.size());
    // Rounds up to a multiple: with 30 levels, 200 becomes (200 + 29) / 30 * 30 = 210.
    levelChanges = (levelChanges + rounds - 1) / rounds * rounds;
    size_t biggestTextures = 0, warm = 0;
    std::string biggestLevel;
    // Two full rounds, so that each level has been built twice before the baseline is read. With
    // 30 levels that is after change 60, on the last level of the list, as is change 210. If only
    // one round is asked for, the warm and end readings fall on the same change.
    const int warmAfter = std::min<int>(levelChanges, 2 * static_cast<int>(levels.size()));
    for (int i = 0; i < levelChanges; ++i) {
        const auto& entry = *levels[i % levels.size()];
        // As the level map and the overlay do before a level.
        stage.textures().clear();
        stage.frames().clear();
        LayoutLoader::releaseSharedState();
        auto scene = entry.build();
        if (!scene) {
            std::fprintf(stderr, "cannot build %s\n", entry.name.c_str());
            return 1;
        }
        // The texture cache was emptied just before the build, so its total is what this level
        // loaded. On a tie the earlier level keeps its place.
        if (stage.textures().totalBytes() > biggestTextures) {
            biggestTextures = stage.textures().totalBytes();
            biggestLevel = entry.name;
        }
        if (i == 0) {
            // The first level has no scene to fade from.
            stage.run(std::move(scene));
        } else {
            stage.replaceAll(std::move(scene), Transition::fade(0.4f));
        }
        host->step(kFramesPerLevel);
        // `i` counts from zero, so this is after the change numbered `warmAfter` has played its
        // frames.
        if (i + 1 == warmAfter) {
            warm = BenchEnv::residentBytes();
        }
    }
    size_t end = BenchEnv::residentBytes();
    // The growth is subtracted as signed numbers, so a process that shrank prints a negative
    // figure. The peak covers the whole process, sounds included.
    std::printf(
        "{\"level_changes\": %d, \"rss_warm\": %zu, \"rss_end\": %zu, \"rss_growth\": %lld, "
        "\"rss_peak\": %zu, \"biggest_level\": \"%s\", \"biggest_level_texture_bytes\": %zu, "
        "\"asset_tree_bytes\": %zu, \"music_loads\": %d, \"effect_loads\": %d, "
        "\"sound_reloads\": %d, \"effect_decoded_bytes\": %zu, \"music_decoded_whole_bytes\": %zu, "
        "\"sound_preload_rss_growth\": %zu, \"loaded_late\": \"%s\"}\n",
        levelChanges, warm, end, static_cast<long long>(end) - static_cast<long long>(warm),
        BenchEnv::peakResidentBytes(), biggestLevel.c_str(), biggestTextures,
        BenchEnv::assetTreeBytes(), musicLoads, effectLoads, reloads, effectBytes, musicWhole,
        soundGrowth, late.c_str());
    return 0;
}

}  // namespace qb::bench
