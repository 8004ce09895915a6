// A steady frame (update + draw) on the software renderer against the same frame's SDL calls
// replayed bare into a renderer of the same kind and against one opaque window-sized copy; the
// pixels the frame writes; and the allocations of every steady frame.
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "engine/scene/Stage.h"

namespace qb::bench {

namespace {

// Each timed pair steps the stage once; both figures together stay inside the loading scene's
// 200 frames (it leaves then), warm-up included.
constexpr int kPairs = 60;
// Steady frames judged for allocations, the timed ones included, while the screen stays.
constexpr int kJudgedFrames = 540;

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

    SdlCallRecorder::start();
    host->step(1);
    auto frame = SdlCallRecorder::stop();
    RawFrameReplay raw(BenchEnv::kFrameWidth, BenchEnv::kFrameHeight);
    raw.prepare(frame);
    int quads = static_cast<int>(std::count_if(frame.begin(), frame.end(), [](const auto& c) {
        using Op = SdlCallRecorder::Call::Op;
        return c.op == Op::Copy || c.op == Op::CopyEx || c.op == Op::Geometry ||
               c.op == Op::FillRect;
    }));
    double fills = windowFills(frame, BenchEnv::kFrameWidth, BenchEnv::kFrameHeight);

    uint64_t ticksBefore = stage.frame();
    std::vector<uint64_t> allocations;
    auto tick = [&] {
        AllocationScope scope;
        host->step(1);
        allocations.push_back(scope.count());
    };
    bool stayed = true;
    for (auto _ : state) {
        auto againstRaw = PairedTimer::run(kPairs, tick, [&] { raw.replay(frame); });
        auto againstCopy = PairedTimer::run(kPairs, tick, [&] { raw.fullCopy(); });
        stayed = stage.runningScene() == shown && !stage.inTransition();
        state.SetIterationTime(againstCopy.subjectSeconds);
        state.counters["ratio"] = againstRaw.ratio;
        state.counters["copy_ratio"] = againstCopy.ratio;
        state.counters["subject_ms"] = againstCopy.subjectSeconds * 1e3;
        state.counters["baseline_ms"] = againstRaw.baselineSeconds * 1e3;
        state.counters["full_copy_ms"] = againstCopy.baselineSeconds * 1e3;
    }
    uint64_t ticked = stage.frame() - ticksBefore;
    // The rest of the judged frames, for as long as the screen stays.
    while (allocations.size() < kJudgedFrames && stage.runningScene() == shown &&
           !stage.inTransition()) {
        tick();
    }
    state.counters["quads"] = quads;
    state.counters["overdraw"] = fills;
    state.counters["allocs_worst"] =
        static_cast<double>(*std::max_element(allocations.begin(), allocations.end()));
    state.counters["frames_allocating"] = static_cast<double>(
        std::count_if(allocations.begin(), allocations.end(), [](uint64_t n) { return n > 0; }));
    state.counters["frames_judged"] = static_cast<double>(allocations.size());
    // The figures hold only for a screen that stayed and ticked all along (a level lost by
    // waiting would have been measured in part on the next screen).
    state.counters["left_scene"] = stayed ? 0 : 1;
    state.counters["ticked"] = static_cast<double>(ticked);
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
    for (auto _ : state) {
        std::vector<double> chunks;
        for (int i = 0; i < kChunks; ++i) {
            chunks.push_back(PairedTimer::seconds([&] { host->step(kChunkFrames); }));
        }
        double chunk = PairedTimer::median(chunks);
        state.SetIterationTime(chunk);
        state.counters["speed"] = chunk > 0 ? (kChunkFrames / 60.0) / chunk : 0;
        state.counters["frame_us"] = chunk / kChunkFrames * 1e6;
    }
    // Frames the stage really ticked (a stage that ended would make the speed meaningless).
    state.counters["ticked"] = static_cast<double>(host->stage().frame() - ticksBefore);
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
