// Steady frames of one screen under callgrind: only the measured frames are collected, so the
// runner reads instructions per frame straight from callgrind's totals.
#include <valgrind/callgrind.h>

#include <cstdio>

#include "bench/BenchEnv.h"
#include "bench/Figures.h"
#include "bench/ScreenCatalog.h"

namespace qb::bench {

int runInstructionCount(const char* screen, int frames) {
    const ScreenCatalog::Entry* entry = ScreenCatalog::find(screen);
    if (!entry || frames <= 0) {
        std::fprintf(stderr, "no screen named %s (or no frames)\n", screen);
        return 2;
    }
    auto host = BenchEnv::makeHost(BenchEnv::Backend::Null);
    if (!BenchEnv::startScene(*host, entry->build())) {
        std::fprintf(stderr, "cannot build %s\n", screen);
        return 1;
    }
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_TOGGLE_COLLECT;
    host->step(frames);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("%s %d frames\n", screen, frames);
    return 0;
}

}  // namespace qb::bench
