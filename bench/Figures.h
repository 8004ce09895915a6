#pragma once

namespace qb::bench {

// Each registers its benchmarks with Google Benchmark, one per screen or level where the figure
// is per screen. Every figure is a ratio to a baseline timed in alternation in this process, or
// a plain count.
void registerSceneBuild();
void registerSteadyFrame();
void registerSimulation();
void registerLaunch();
// The turned blend alone (not part of `make bench`).
void registerTurnedBlend();

// Modes the runner starts in processes of their own (see main.cpp).
int runInstructionCount(const char* screen, int frames);
int runMemory(int levelChanges);
int runFrameCalls(const char* screen, int after);
// Each of `frames` frames of the screen after its warm-up, as a hash of its pixels.
int runFrameHashes(const char* screen, int frames);
int runAllocationTrace(const char* screen, int frames);
// only: one level (0: every level).
int runLevelChange(bool windowed, int only);
// bare: a bare SDL window; otherwise the game in a window.
int runWindowMemory(bool bare);

}  // namespace qb::bench
