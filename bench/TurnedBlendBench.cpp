// The engine's blend of a turned picture into the headless frame alone (qbBlendTurnedIntoFrame),
// on a picture like the success overlay's light: a 340 x 340 sun of fourteen rays and a disc,
// fading out towards its edge, kept in a sheet, turned through a spread of angles into its box
// at the top left of an 854 x 480 frame. Timed in alternation with one opaque window-sized copy
// (qbCopyIntoFrame, the floor the frames are set against), so `copy_ratio` is the share of a
// frame's budget the blend takes. Not part of `make bench`: a focused figure for work on the
// kernel (`qb_bench --benchmark_filter='^kernel/'`).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "bench/PairedTimer.h"
#include "engine/render/FrameBlend.h"
#include "engine/render/FrameCopy.h"

namespace qb::bench {

namespace {

constexpr int kFrameWidth = 854, kFrameHeight = 480;
constexpr int kSheetWidth = 636;  // the light's sheet
constexpr int kSide = 340;
constexpr int kAngles = 24;
constexpr int kPairs = 200;

// The light's pixels (RGBA, alpha in the top byte): rays and a disc under a radial fade, clear
// between the rays and beyond the fade.
std::vector<uint32_t> lightSheet() {
    std::vector<uint32_t> sheet(static_cast<size_t>(kSheetWidth) * kSide, 0);
    const double c = kSide / 2.0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            double dx = x + 0.5 - c, dy = y + 0.5 - c, r = std::hypot(dx, dy) / c;
            double turn = std::atan2(dy, dx) / (2 * std::numbers::pi) * 14;
            bool ray = turn - std::floor(turn) < 0.45;
            double fade = std::clamp((1.0 - r) / 0.85, 0.0, 1.0);
            double a = r < 0.45 ? 0.8 + 0.2 * ray : (ray ? 1.0 : 0.0);
            auto alpha = static_cast<uint32_t>(std::lround(255 * a * fade));
            sheet[static_cast<size_t>(y) * kSheetWidth + x] = alpha << 24 | 0x6be4ffu;
        }
    }
    return sheet;
}

// The light turned by `degrees` at `scale` about its centre, into the box that holds it: each
// row's run of pixels whose centres fall on the picture and where its first samples (16.16).
struct Turned {
    TurnedPart part;
    std::vector<TurnedRun> rows;
    int side = 0;
};

Turned turnedLight(const std::vector<uint32_t>& sheet, double degrees, double scale) {
    Turned t;
    const double th = degrees * std::numbers::pi / 180, cs = std::cos(th), sn = std::sin(th);
    t.side = static_cast<int>(std::ceil(kSide * scale * std::numbers::sqrt2));
    const double mid = t.side / 2.0, c = kSide / 2.0;
    auto back = [&](double x, double y, double& u, double& v) {
        double dx = (x - mid) / scale, dy = (y - mid) / scale;
        u = c + cs * dx + sn * dy;
        v = c - sn * dx + cs * dy;
    };
    t.part = {sheet.data(),
              kSheetWidth,
              kSide - 1,
              kSide - 1,
              static_cast<int64_t>(cs / scale * 65536),
              static_cast<int64_t>(-sn / scale * 65536)};
    for (int y = 0; y < t.side; ++y) {
        TurnedRun r;
        for (int x = 0; x < t.side; ++x) {
            double u, v;
            back(x + 0.5, y + 0.5, u, v);
            bool inside = u >= 0 && u < kSide && v >= 0 && v < kSide;
            if (inside && r.to == 0) {
                r.from = x;
                r.u = static_cast<int64_t>(u * 65536);
                r.v = static_cast<int64_t>(v * 65536);
            }
            if (inside) {
                r.to = x + 1;
            }
        }
        t.rows.push_back(r);
    }
    return t;
}

void turnedBlend(benchmark::State& state, double scale, bool eightAStep) {
    allowAvx512(!eightAStep);
    const std::vector<uint32_t> sheet = lightSheet();
    std::vector<Turned> turns;
    double pixels = 0;
    for (int i = 0; i < kAngles; ++i) {
        // Angles spread over half a turn, none of them square.
        turns.push_back(turnedLight(sheet, 3.0 + 7.5 * i, scale));
        for (int y = 0; y < std::min(turns.back().side, kFrameHeight); ++y) {
            pixels += turns.back().rows[y].to - turns.back().rows[y].from;
        }
    }
    std::vector<uint32_t> frame(static_cast<size_t>(kFrameWidth) * kFrameHeight, 0xff203040u);
    const std::vector<uint32_t> window(frame.size(), 0xff405060u);
    constexpr int kPitch = kFrameWidth * 4;
    const PixelRect whole{0, 0, kFrameWidth, kFrameHeight};
    int next = 0;
    auto blend = [&] {
        const Turned& t = turns[next];
        next = (next + 1) % kAngles;
        const int h = std::min(t.side, kFrameHeight);
        qbBlendTurnedIntoFrame(&t.part, t.rows.data(), {0, 0, t.side, h}, frame.data(), kPitch,
                               {0, 0, t.side, h});
    };
    for (auto _ : state) {
        auto result = PairedTimer::run(kPairs, blend, [&] {
            qbCopyIntoFrame(window.data(), kPitch, whole, frame.data(), kPitch, whole);
        });
        state.SetIterationTime(result.subjectSeconds);
        state.counters["copy_ratio"] = result.ratio;
        state.counters["ns_per_pixel"] = result.subjectSeconds * 1e9 / (pixels / kAngles);
        state.counters["pixels"] = pixels / kAngles;
    }
    allowAvx512(true);
}

}  // namespace

void registerTurnedBlend() {
    // The light as the overlay turns it, and the same shrunk and grown; the first also eight
    // pixels a step, as on a processor without AVX-512.
    struct Way {
        double scale;
        bool eightAStep;
    };
    for (Way w : {Way{1.0, false}, Way{0.5, false}, Way{1.4, false}, Way{1.0, true}}) {
        std::string name = "kernel/turned_blend/scale_" + std::to_string(w.scale).substr(0, 3) +
                           (w.eightAStep ? "_eight_a_step" : "");
        benchmark::RegisterBenchmark(
            name.c_str(), [w](benchmark::State& s) { turnedBlend(s, w.scale, w.eightAStep); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace qb::bench
