// A level change as a player makes it: the map open on the slot's page, a tap on the slot, the
// level built there and the fade, until the level has stood alone for a while; every tick timed
// at the game's own pace (60 a second, so work left to other threads gets the time it would),
// against the level's median steady tick afterwards. On the software renderer, or in a window
// (the desktop host's renderer and its way of loading pictures) when a display is there.
// Prints one JSON object a level.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/Figures.h"
#include "bench/PairedTimer.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/platform/MemoryPolicy.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/LayoutLoader.h"
#include "game/common/Caches.h"
#include "game/common/Global.h"
#include "game/common/LevelFactory.h"
#include "game/common/StorixFileUtils.h"
#include "game/screens/LevelWorld.h"

namespace qb::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMapFrames = 120;      // the map as a player sees it: settled (not measured)
constexpr int kSettleFrames = 30;    // after the fade, still part of the change
constexpr int kSteadyFrames = 60;    // the level's own steady ticks
constexpr int kLongestChange = 300;  // a change that has not ended by then is reported as such

// Ticks at 60 a second of wall time; each tick's own duration is kept.
class PacedTicks {
public:
    explicit PacedTicks(HeadlessHost& host) : host_(host), next_(Clock::now()) {}
    double tick() {
        std::this_thread::sleep_until(next_);
        auto start = Clock::now();
        SDL_PumpEvents();
        host_.step(1);
        auto end = Clock::now();
        next_ += std::chrono::microseconds(16667);
        if (next_ < end) {
            next_ = end;  // a long tick: the next one starts at once, as a game loop would
        }
        return std::chrono::duration<double>(end - start).count();
    }

private:
    HeadlessHost& host_;
    Clock::time_point next_;
};

void unlockEverySlot(KeyValueStore& store, int page) {
    store.setBool(game::keys::kSlotsInitialised, true);
    for (int n = 1; n <= game::Global::kSlots; ++n) {
        game::StorixFileUtils::saveStringDataToSD(game::StorixFileUtils::levelKey(n), "1");
    }
    game::StorixFileUtils::saveStringDataToSD(game::keys::kPage, std::to_string(page));
}

constexpr int kRuns = 3;

struct Change {
    bool ok = false;
    bool ended = false;  // the level stood alone in the end
    std::string arrived;
    std::vector<double> ticks;  // from the one that hears the tap
    std::vector<double> steady;
    double medianSteady = 0;
    double ratio() const {
        return medianSteady > 0 ? *std::max_element(ticks.begin(), ticks.end()) / medianSteady : 0;
    }
};

// The map on the page of slot n, settled; a tap on the slot; every tick until the level has
// stood alone for a while; then the level's own steady ticks.
Change changeTo(HeadlessHost& host, int n) {
    Change c;
    Stage& stage = host.stage();
    unlockEverySlot(stage.store(), (n - 1) / game::LevelWorld::kSlotsPerPage + 1);
    game::Caches::clear();
    auto map = game::LevelWorld::create();
    if (!map || !map->slot(n)) {
        std::fprintf(stderr, "no map or no slot %d\n", n);
        return c;
    }
    game::LevelWorld* mapScene = map.get();
    stage.replaceAll(map);
    map = nullptr;
    host.step(kMapFrames);
    Rect slot = mapScene->slot(n)->worldBox();
    Vec2 at{slot.midX(), slot.midY()};

    PacedTicks paced(host);
    paced.tick();
    host.touchDown(0, at);
    paced.tick();
    host.touchUp(0, at);
    int settled = -1;
    while (static_cast<int>(c.ticks.size()) < kLongestChange) {
        c.ticks.push_back(paced.tick());
        Scene* top = stage.runningScene();
        bool alone = top && top != mapScene && !stage.inTransition() && stage.sceneCount() == 1;
        if (alone && settled < 0) {
            settled = static_cast<int>(c.ticks.size());
        }
        if (settled >= 0 && static_cast<int>(c.ticks.size()) >= settled + kSettleFrames) {
            break;
        }
    }
    Scene* level = stage.runningScene();
    c.arrived = level ? std::string(level->className()) : "";
    c.ended = settled >= 0;
    for (int i = 0; i < kSteadyFrames && stage.runningScene() == level; ++i) {
        c.steady.push_back(paced.tick());
    }
    c.medianSteady = PairedTimer::median(c.steady);
    c.ok = true;
    return c;
}

}  // namespace

int runLevelChange(bool windowed, int only) {
    SDL_Window* window = nullptr;
    HeadlessOptions options;
    // As the hosts set the heap up, before SDL or the GL driver take anything from it (threads
    // made earlier would keep heaps of their own).
    memory::keepLargeBlocks();
    if (windowed) {
        // As the desktop host opens its window, but without waiting for the display's refresh:
        // a tick's time is then its own work (the bench paces the ticks itself).
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "no video: %s\n", SDL_GetError());
            return 1;
        }
        window = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 540,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        auto renderer = window ? SdlRenderer::createForWindow(window) : nullptr;
        if (!renderer) {
            std::fprintf(stderr, "no window renderer: %s\n", SDL_GetError());
            return 1;
        }
        options.framePixels = renderer->framePixels();
        options.renderer = std::move(renderer);
    } else {
        options.framePixels = {BenchEnv::kFrameWidth, BenchEnv::kFrameHeight};
        options.renderer =
            SdlRenderer::createSoftware(BenchEnv::kFrameWidth, BenchEnv::kFrameHeight);
    }
    options.audio = std::make_unique<SdlMixerAudio>();
    game::Global::getGlobalInstance()->reset();
    {
        HeadlessHost host(std::move(options));
        Stage& stage = host.stage();
        BenchEnv::preloadTheGamesSounds(host);

        for (int n = 1; n <= game::kLevelCount; ++n) {
            if (!game::levelFactory(n) || (only != 0 && n != only)) {
                continue;
            }
            // A change is timed a few times over: on a shared machine one tick in a run may
            // lose its thread for a while, and that is no hitch of the game's.
            std::vector<Change> runs;
            for (int r = 0; r < kRuns; ++r) {
                Change c = changeTo(host, n);
                if (!c.ok) {
                    return 1;
                }
                runs.push_back(std::move(c));
            }
            // Each tick at its least over the runs: a tick that is long in every run is the
            // game's; one long in a single run lost its thread to another process.
            size_t count = runs.front().ticks.size();
            for (const Change& c : runs) {
                count = std::min(count, c.ticks.size());
            }
            Change typical = runs.front();
            typical.ticks.resize(count);
            std::vector<double> steady;
            std::vector<double> ratios;
            for (const Change& c : runs) {
                for (size_t i = 0; i < count; ++i) {
                    typical.ticks[i] = std::min(typical.ticks[i], c.ticks[i]);
                }
                steady.insert(steady.end(), c.steady.begin(), c.steady.end());
                ratios.push_back(c.ratio());
                // Every run must have arrived for the figure to stand.
                typical.ended = typical.ended && c.ended;
                if (c.arrived != "Level" + std::to_string(n)) {
                    typical.arrived = c.arrived;
                }
            }
            typical.medianSteady = PairedTimer::median(steady);
            double ratio = typical.ratio();
            // The same build with its pictures already in the cache: what the tap costs besides
            // loading them.
            std::vector<double> rebuilds;
            for (int k = 0; k < 3; ++k) {
                stage.frames().clear();
                LayoutLoader::releaseSharedState();
                RefPtr<Scene> again;
                rebuilds.push_back(PairedTimer::seconds([&] { again = game::createLevel(n); }));
            }
            if (std::getenv("QB_TICKS")) {
                for (double t : typical.ticks) {
                    std::fprintf(stderr, "%.2f ", t * 1e3);
                }
                std::fprintf(stderr, "\n");
            }
            auto worst = std::max_element(typical.ticks.begin(), typical.ticks.end());
            std::printf(
                "{\"level\": \"Level%d\", \"arrived\": \"%s\", \"ended\": %s, "
                "\"worst_ms\": %.3f, \"worst_tick\": %d, \"tap_tick_ms\": %.3f, "
                "\"median_steady_ms\": %.3f, \"ratio\": %.3f, \"ratio_worst_run\": %.3f, "
                "\"runs\": %d, \"change_ticks\": %zu, \"build_cached_pictures_ms\": %.3f}\n",
                n, typical.arrived.c_str(), typical.ended ? "true" : "false", *worst * 1e3,
                static_cast<int>(worst - typical.ticks.begin()), typical.ticks.front() * 1e3,
                typical.medianSteady * 1e3, ratio, *std::max_element(ratios.begin(), ratios.end()),
                kRuns, typical.ticks.size(), PairedTimer::median(rebuilds) * 1e3);
            std::fflush(stdout);
        }
    }
    if (window) {
        SDL_DestroyWindow(window);
    }
    return 0;
}

}  // namespace qb::bench
