// The benchmarks of the game on its built assets. Plain runs are Google Benchmark's (with its
// flags); two modes run alone in a process of their own:
//   qb_bench --instructions SCREEN FRAMES   steady frames for callgrind (bench/instructions.sh)
//   qb_bench --memory CHANGES               sounds and level changes; prints one JSON object
//   qb_bench --frame-hashes SCREEN FRAMES   a hash of each steady frame's pixels
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/BenchEnv.h"
#include "bench/Figures.h"
#include "bench/SdlCallRecorder.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    // Headless unless told otherwise: no window or sound card is needed.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    qb::bench::BenchEnv::useBuiltAssets();
    // As the game's program runs without --verbose: its debug lines (a tap's "TouchEnded") do not
    // reach the console. Written to a captured stderr they cost the tick a pipe write and a
    // wake-up of the reader that the game does not pay.
    qb::log::setStderrLevel(qb::LogLevel::Info);
    // Every picture drawn twice, to see that the measures react (docs/performance.md).
    if (const char* twice = std::getenv("QB_BENCH_DRAW_TWICE"); twice && *twice == '1') {
        qb::bench::SdlCallRecorder::drawTwice(true);
    }

    if (argc == 4 && std::strcmp(argv[1], "--instructions") == 0) {
        return qb::bench::runInstructionCount(argv[2], std::atoi(argv[3]));
    }
    if (argc == 4 && std::strcmp(argv[1], "--alloc-trace") == 0) {
        return qb::bench::runAllocationTrace(argv[2], std::atoi(argv[3]));
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--level-change") == 0) {
        return qb::bench::runLevelChange(std::strcmp(argv[2], "window") == 0,
                                         argc == 4 ? std::atoi(argv[3]) : 0);
    }
    if (argc == 3 && std::strcmp(argv[1], "--window-memory") == 0) {
        return qb::bench::runWindowMemory(std::strcmp(argv[2], "bare") == 0);
    }
    if (argc >= 3 && std::strcmp(argv[1], "--calls") == 0) {
        return qb::bench::runFrameCalls(argv[2], argc > 3 ? std::atoi(argv[3]) : 0);
    }
    if (argc == 4 && std::strcmp(argv[1], "--frame-hashes") == 0) {
        return qb::bench::runFrameHashes(argv[2], std::atoi(argv[3]));
    }
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) {
        return qb::bench::runMemory(std::atoi(argv[2]));
    }

    qb::bench::registerSceneBuild();
    qb::bench::registerSteadyFrame();
    qb::bench::registerSimulation();
    qb::bench::registerLaunch();
    qb::bench::registerTurnedBlend();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
