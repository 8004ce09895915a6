// A steady frame (update + draw) on the software renderer against the same frame's SDL calls
// replayed bare into a renderer of the same kind; and the C++ heap allocations such a frame makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/BenchEnv.h"
#include "bench/Figures.h"
#include "bench/PairedTimer.h"
#include "bench/RawFrameReplay.h"
#include "bench/ScreenCatalog.h"
#include "bench/SdlCallRecorder.h"
#include "engine/scene/Stage.h"

namespace qb::bench {

namespace {

constexpr int kPairs = 100;

void steadyFrame(benchmark::State& state, const ScreenCatalog::Entry& entry) {
    auto host = BenchEnv::makeHost(BenchEnv::Backend::Software);
    SdlCallRecorder::keepPixels(true);
    bool started = BenchEnv::startScene(*host, entry.build());
    SdlCallRecorder::keepPixels(false);
    if (!started) {
        state.SkipWithError(("cannot build " + entry.name).c_str());
        return;
    }
    std::string shown(host->stage().runningScene()->className());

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

    std::vector<double> allocations;
    for (auto _ : state) {
        auto result = PairedTimer::run(
            kPairs,
            [&] {
                AllocationScope scope;
                host->step(1);
                allocations.push_back(static_cast<double>(scope.count()));
            },
            [&] { raw.replay(frame); });
        state.SetIterationTime(result.subjectSeconds);
        state.counters["ratio"] = result.ratio;
        state.counters["subject_ms"] = result.subjectSeconds * 1e3;
        state.counters["baseline_ms"] = result.baselineSeconds * 1e3;
    }
    state.counters["quads"] = quads;
    state.counters["allocs_median"] = PairedTimer::median(allocations);
    state.counters["allocs_max"] = *std::max_element(allocations.begin(), allocations.end());
    // A scene that left during the measurement (a level lost by waiting) is worth knowing of.
    Scene* now = host->stage().runningScene();
    state.counters["left_scene"] = (now && now->className() == shown) ? 0 : 1;
    state.SetLabel(shown);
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
