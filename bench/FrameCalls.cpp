// One steady frame's SDL calls, one a line, with what each texture is (what the profiles and the
// overdraw figure are read from).
#include <cstdio>
#include <memory>

#include "bench/AllocationCounter.h"
#include "bench/BenchEnv.h"
#include "bench/Figures.h"
#include "bench/ScreenCatalog.h"
#include "bench/SdlCallRecorder.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Stage.h"

namespace qb::bench {

namespace {

// The named screen on the software renderer after its warm-up; null, and *exit set, when there is
// none or it cannot be built.
std::unique_ptr<HeadlessHost> screenOnSoftware(const char* screen, int* exit) {
    // The two failures get different codes, 2 for a name the catalogue lacks and 1 for a screen
    // that would not build, and the three modes below return them unchanged.
    const ScreenCatalog::Entry* entry = ScreenCatalog::find(screen);
    if (!entry) {
        std::fprintf(stderr, "no screen named %s\n", screen);
        *exit = 2;
        return nullptr;
    }
    auto host = BenchEnv::makeHost(BenchEnv::Backend::Software);
    if (!BenchEnv::startScene(*host, entry->build())) {
        std::fprintf(stderr, "cannot build %s\n", screen);
        *exit = 1;
        return nullptr;
    }
    return host;
}

}  // namespace

// `after` counts on from the warm-up that startScene has already stepped: with 60 warm-up frames
// and an `after` of 5, the frame printed is the 66th.
int runFrameCalls(const char* screen, int after) {
    int exit = 0;
    auto host = screenOnSoftware(screen, &exit);
    if (!host) {
        return exit;
    }
    host->step(after);
    // The recorder is switched on only once those frames are past, so the list holds the calls of
    // a single step.
    SdlCallRecorder::start();
    host->step(1);
    auto frame = SdlCallRecorder::stop();
    const auto& textures = SdlCallRecorder::textures();
    // Indexed by the numeric value of Op, with no range check: the order must match the enum's,
    // and a new op needs its name at the same position.
    static const char* names[] = {"target",   "clip",  "color",    "clear",    "colormod",
                                  "alphamod", "copy",  "copyex",   "geometry", "fill",
                                  "flush",    "blend", "framecopy"};
    for (const auto& c : frame) {
        std::printf("%-9s", names[static_cast<int>(c.op)]);
        if (c.texture) {
            auto it = textures.find(c.texture);
            // A texture the recorder's table does not know still gets its line, just without the
            // size, format and blend.
            if (it != textures.end()) {
                std::printf(" tex %p %dx%d fmt %08x blend %d", static_cast<void*>(c.texture),
                            it->second.width, it->second.height, it->second.format,
                            static_cast<int>(it->second.blend));
            }
        }
        // On a clip line the rectangle printed as src is the clip itself, since both kinds of call
        // use the same field.
        if (c.hasRect) {
            std::printf(" src %d,%d %dx%d", c.rect.x, c.rect.y, c.rect.w, c.rect.h);
        }
        if (c.hasDst) {
            std::printf(" dst %.1f,%.1f %.1fx%.1f", c.dst.x, c.dst.y, c.dst.w, c.dst.h);
        }
        if (c.op == SdlCallRecorder::Call::Op::ColorMod ||
            c.op == SdlCallRecorder::Call::Op::AlphaMod ||
            c.op == SdlCallRecorder::Call::Op::DrawColor) {
            std::printf(" rgba %d %d %d %d", c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]);
        }
        // A copyex that is neither turned nor flipped prints no tail, so its absence means zero
        // for both.
        if (c.angle != 0 || c.flip) {
            std::printf(" angle %.1f flip %d", c.angle, c.flip);
        }
        std::printf("\n");
    }
    return 0;
}

int runAllocationTrace(const char* screen, int frames) {
    int exit = 0;
    auto host = screenOnSoftware(screen, &exit);
    if (!host) {
        return exit;
    }
    Stage& stage = host->stage();
    // The stack as the warm-up left it, to compare each frame with. The pointer is only compared,
    // never followed, so it does no harm if the scene has gone by then.
    Scene* shown = stage.runningScene();
    int depth = stage.sceneCount();
    bool changed = false;
    for (int i = 0; i < frames; ++i) {
        std::fprintf(stderr, "=== frame %d\n", i);
        // Tracing covers the step alone, which keeps the headings and summaries printed around it
        // out of the stacks.
        AllocationCounter::traceStacks(true);
        AllocationScope scope;
        host->step(1);
        AllocationCounter::traceStacks(false);
        if (scope.count()) {
            std::fprintf(stderr, "=== frame %d: %llu allocations\n", i,
                         static_cast<unsigned long long>(scope.count()));
        }
        // The steady-frame measure stops judging here (bench/SteadyFrameBench.cpp).
        if (!changed && (stage.runningScene() != shown || stage.inTransition() ||
                         stage.sceneCount() != depth)) {
            // Set once and never cleared, so the first change alone is reported. Seen after frame
            // 12, it names frames 12 and 11, and the tracing goes on for the remaining frames.
            changed = true;
            std::fprintf(stderr,
                         "=== frame %d: the scene stack changed (asked for in frame %d); this "
                         "frame and the one before belong to the change, later ones are not "
                         "judged\n",
                         i, i - 1);
        }
    }
    return 0;
}

int runFrameHashes(const char* screen, int frames) {
    int exit = 0;
    auto host = screenOnSoftware(screen, &exit);
    if (!host) {
        return exit;
    }
    // FNV-1a of each frame's pixels as drawn, to compare a change to the renderer frame by frame
    // with what it drew before.
    for (int i = 0; i < frames; ++i) {
        host->step(1);
        Image frame = host->stage().renderer().readPixels();
        // The hash starts afresh for each frame, so a difference in one frame does not carry into
        // the lines after it. The multiplication wraps at 64 bits, which unsigned arithmetic
        // defines.
        uint64_t hash = 14695981039346656037ull;
        for (size_t b = 0; b < frame.bytes(); ++b) {
            hash = (hash ^ frame.data()[b]) * 1099511628211ull;
        }
        // Padded to 16 digits and numbered from the first frame after the warm-up, so the output
        // of two runs can be compared line by line.
        std::printf("%d %016llx\n", i, static_cast<unsigned long long>(hash));
    }
    return 0;
}

}  // namespace qb::bench
