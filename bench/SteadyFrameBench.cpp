// A steady frame (update + draw) on the software renderer against the same frame's SDL calls
// replayed bare into a renderer of the same kind and against one opaque window-sized copy; the
// pixels the frame writes; and the allocations of every steady frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/BenchEnv.h"
#include "bench/Figures.h"
#include "bench/Overdraw.h"
#include "bench/PairedTimer.h"
#include "bench/RawFrameReplay.h"
#include "bench/ScreenCatalog.h"
#include "bench/SdlCallRecorder.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Stage.h"

namespace qb::bench {

namespace {

// Each pair against the bare replay takes two frames (one recorded, untimed, then one timed),
// each against the full copy one: all of it stays inside the loading scene's 200 frames (it leaves
// then), warm-up included.
constexpr int kPairs = 45;
// Steady frames judged for allocations, in a run of their own.
constexpr int kJudgedFrames = 540;

struct Allocations {
    uint64_t worst = 0;
    int allocating = 0;
    int judged = 0;
    // The frame that asked for another screen and the one in which the stage made the change:
    // building a screen is the level-change hitch's business, not a steady frame's.
    uint64_t atChange = 0;
};

// Every steady frame of a fresh run of the screen, after the warm-up, until the scene stack
// changes. A change asked for in a frame takes effect at the start of the next, so each frame is
// judged only once the next has left the stack as it was.
Allocations steadyAllocations(const ScreenCatalog::Entry& entry) {
    Allocations a;
    auto host = BenchEnv::makeHost(BenchEnv::Backend::Software);
    if (!BenchEnv::startScene(*host, entry.build())) {
        return a;
    }
    Stage& stage = host->stage();
    Scene* shown = stage.runningScene();
    int depth = stage.sceneCount();
    auto asItWas = [&] {
        return stage.runningScene() == shown && !stage.inTransition() &&
               stage.sceneCount() == depth;
    };
    std::optional<uint64_t> before;  // the last frame's allocations, not judged yet
    while (a.judged < kJudgedFrames && asItWas()) {
        AllocationScope scope;
        host->step(1);
        uint64_t count = scope.count();
        if (!asItWas()) {
            a.atChange = count + before.value_or(0);
            break;
        }
        if (before) {
            a.worst = std::max(a.worst, *before);
            a.allocating += *before > 0;
            ++a.judged;
        }
        before = count;
    }
    return a;
}

struct Fills {
    double mean = 0, worst = 0;
};

// The pixels written into the frame by every drawing call of steady frames drawn as the timed
// ones are (the engine blending where it does, its writes recorded as SDL's are), in a run of
// their own: recording costs time, and the bare replay's frames are drawn otherwise.
Fills steadyFills(const ScreenCatalog::Entry& entry) {
    Fills f;
    auto host = BenchEnv::makeHost(BenchEnv::Backend::Software);
    if (!BenchEnv::startScene(*host, entry.build())) {
        return f;
    }
    for (int i = 0; i < kPairs; ++i) {
        SdlCallRecorder::start();
        host->step(1);
        double fills =
            windowFills(SdlCallRecorder::stop(), BenchEnv::kFrameWidth, BenchEnv::kFrameHeight);
        f.mean += fills / kPairs;
        f.worst = std::max(f.worst, fills);
    }
    return f;
}

void steadyFrame(benchmark::State& state, const ScreenCatalog::Entry& entry) {
    auto host = BenchEnv::makeHost(BenchEnv::Backend::Software);
    SdlCallRecorder::keepPixels(true);
    bool started = BenchEnv::startScene(*host, entry.build());
    SdlCallRecorder::keepPixels(false);
    if (!started) {
        state.SkipWithError(("cannot build " + entry.name).c_str());
        return;
    }
    Stage& stage = host->stage();
    Scene* shown = stage.runningScene();
    std::string shownName(shown->className());
    uint64_t ticksBefore = stage.frame();

    // Frames differ (something moves, the renderer composes what stays): each timed frame is
    // set against the bare replay of the frame just before it, recorded untimed.
    RawFrameReplay raw(BenchEnv::kFrameWidth, BenchEnv::kFrameHeight);
    std::vector<SdlCallRecorder::Call> last;
    double quads = 0;
    int recorded = 0;
    uint64_t asked = 0;
    // The frame recorded for the bare replay is drawn with SDL blending every translucent
    // picture, as it would without the engine's own blending: the replay then does all the
    // drawing the frame does, and the guard sees only what the engine adds beyond it.
    auto& sdl = static_cast<SdlRenderer&>(stage.renderer());
    auto recordOne = [&] {
        ++asked;
        sdl.setBlendsItself(false);
        SdlCallRecorder::keepPixels(true);
        SdlCallRecorder::start();
        host->step(1);
        last = SdlCallRecorder::stop();
        SdlCallRecorder::keepPixels(false);
        sdl.setBlendsItself(true);
        raw.prepare(last);
        quads += static_cast<double>(std::count_if(last.begin(), last.end(), [](const auto& c) {
            using Op = SdlCallRecorder::Call::Op;
            return c.op == Op::Copy || c.op == Op::CopyEx || c.op == Op::Geometry ||
                   c.op == Op::FillRect;
        }));
        ++recorded;
    };
    recordOne();
    auto tick = [&] {
        ++asked;
        host->step(1);
    };

    bool stayed = true;
    for (auto _ : state) {
        auto againstRaw = PairedTimer::run(kPairs, recordOne, tick, [&] { raw.replay(last); });
        auto againstCopy = PairedTimer::run(kPairs, tick, [&] { raw.fullCopy(); });
        // How much slower SDL's own copy of the same picture is (the floor before the engine
        // copied opaque pictures itself).
        auto sdlCopy = PairedTimer::run(
            kPairs, [&] { raw.fullCopyBySdl(); }, [&] { raw.fullCopy(); });
        stayed = stage.runningScene() == shown && !stage.inTransition();
        state.SetIterationTime(againstCopy.subjectSeconds);
        state.counters["ratio"] = againstRaw.ratio;
        state.counters["copy_ratio"] = againstCopy.ratio;
        state.counters["subject_ms"] = againstCopy.subjectSeconds * 1e3;
        state.counters["baseline_ms"] = againstRaw.baselineSeconds * 1e3;
        state.counters["full_copy_ms"] = againstCopy.baselineSeconds * 1e3;
        state.counters["sdl_copy_ratio"] = sdlCopy.ratio;
    }
    uint64_t ticked = stage.frame() - ticksBefore;
    state.counters["quads"] = quads / recorded;
    // The figures hold only for a screen that stayed and ticked all along (a level lost by
    // waiting would have been measured in part on the next screen).
    state.counters["left_scene"] = stayed ? 0 : 1;
    state.counters["ticked"] = static_cast<double>(ticked);
    state.counters["ticks_asked"] = static_cast<double>(asked);
    host.reset();

    Fills fills = steadyFills(entry);
    state.counters["overdraw"] = fills.mean;
    state.counters["overdraw_worst"] = fills.worst;

    Allocations a = steadyAllocations(entry);
    state.counters["allocs_worst"] = static_cast<double>(a.worst);
    state.counters["frames_allocating"] = a.allocating;
    state.counters["frames_judged"] = a.judged;
    state.counters["allocs_at_change"] = static_cast<double>(a.atChange);
    state.SetLabel(shownName);
}

// Frames per second of wall time with the null renderer, in units of real time (60 a second).
void simulation(benchmark::State& state, const ScreenCatalog::Entry& entry) {
    constexpr int kChunks = 10, kChunkFrames = 60;
    auto host = BenchEnv::makeHost(BenchEnv::Backend::Null);
    if (!BenchEnv::startScene(*host, entry.build())) {
        state.SkipWithError(("cannot build " + entry.name).c_str());
        return;
    }
    uint64_t ticksBefore = host->stage().frame();
    uint64_t asked = 0;
    for (auto _ : state) {
        std::vector<double> chunks;
        for (int i = 0; i < kChunks; ++i) {
            chunks.push_back(PairedTimer::seconds([&] { host->step(kChunkFrames); }));
            asked += kChunkFrames;
        }
        double chunk = PairedTimer::median(chunks);
        state.SetIterationTime(chunk);
        state.counters["speed"] = chunk > 0 ? (kChunkFrames / 60.0) / chunk : 0;
        state.counters["frame_us"] = chunk / kChunkFrames * 1e6;
    }
    // Frames the stage really ticked (a stage that ended would make the speed meaningless).
    state.counters["ticked"] = static_cast<double>(host->stage().frame() - ticksBefore);
    state.counters["ticks_asked"] = static_cast<double>(asked);
}

}  // namespace

void registerSteadyFrame() {
    for (const auto& entry : ScreenCatalog::screensAndLevels()) {
        benchmark::RegisterBenchmark(("frame/" + entry.name).c_str(),
                                     [entry](benchmark::State& s) { steadyFrame(s, entry); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

void registerSimulation() {
    for (const auto& entry : ScreenCatalog::screensAndLevels()) {
        if (!entry.isLevel) {
            continue;
        }
        benchmark::RegisterBenchmark(("simulation/" + entry.name).c_str(),
                                     [entry](benchmark::State& s) { simulation(s, entry); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace qb::bench
