#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/render/FrameBlend.h"

namespace qb::test {
namespace {

// A picture of every kind of pixel a turned picture blends: clear, opaque and translucent ones
// of random colour, mixed at random and in runs of each kind, at an odd size inside wider rows.
struct Picture {
    static constexpr int kWidth = 37, kHeight = 23, kStride = 41;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kStride * kHeight, 0xdeadbeefu);

    Picture() {
        std::mt19937 random(7);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint32_t colour = random() & 0xffffffu, alpha = random() & 0xffu;
                switch ((x / 5 + y / 3) % 4) {
                    case 0:
                        alpha = 0;
                        break;
                    case 1:
                        alpha = 255;
                        break;
                    case 2:
                        alpha = random() % 3 == 0 ? 0 : random() % 2 ? 255 : alpha;
                        break;
                    default:
                        break;
                }
                pixels[y * kStride + x] = alpha << 24 | colour;
            }
        }
    }
};

// Runs of a turned picture blended by the frame call against the same runs blended one pixel at
// a time: every angle's steps, scales that shrink and grow, runs that start or end past any edge
// of the part (their steps take the edge), and lengths around the steps of eight and sixteen and
// the stretches the call works in; with the processor's widest steps and with eight a step. The
// frame's pixels beside each run stay as they were.
TEST(FrameBlendTest, TurnedRunsBlendAsOnePixelAtATime) {
    struct Case {
        const char* what;
        double degrees, scale;
        double u, v;  // where the run's first pixel samples, in part pixels
        int length;
    };
    const Case cases[] = {
        {"square, one pixel", 0, 1, 3.5, 4.5, 1},
        {"square, under eight", 0, 1, 0.5, 0.5, 7},
        {"square, eight", 0, 1, 2.25, 9.75, 8},
        {"square, past the right edge", 0, 1, 20.5, 11.5, 45},
        {"upside down, past the left edge", 180, 1, 30.5, 7.5, 44},
        {"quarter turn, down the part", 90, 1, 4.5, 0.5, 30},
        {"quarter turn back, up past the top", 270, 1, 18.5, 20.5, 33},
        {"slanted, nine", 30, 1, 5.1, 3.3, 9},
        {"slanted, sixteen", 61, 1, 2.7, 1.2, 16},
        {"slanted, seventeen", 137, 1, 30.4, 10.9, 17},
        {"slanted, from outside the corner", 45, 1, -3.2, -4.7, 40},
        {"slanted, across the part and out", 200, 1, 35.9, 22.8, 63},
        {"shrunk, a stretch and a few", 17, 0.3, 0.2, 0.4, 131},
        {"shrunk, two stretches", 300, 0.2, 1.5, 22.1, 256},
        {"grown, a stretch less one", 73, 2.7, 10.3, 1.9, 127},
        {"grown, a stretch", 250, 3.1, 36.2, 18.8, 128},
        {"grown, long and slow", 11, 9.5, 0.1, 0.1, 300},
    };
    const Picture picture;
    for (bool wide : {true, false}) {
        allowAvx512(wide);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (wide ? "" : ", eight a step"));
            const double th = c.degrees * std::numbers::pi / 180;
            TurnedPart part{picture.pixels.data(),
                            Picture::kStride,
                            Picture::kWidth - 1,
                            Picture::kHeight - 1,
                            std::llround(std::cos(th) / c.scale * 65536),
                            std::llround(std::sin(th) / c.scale * 65536)};
            // Three rows of the run, each starting a little further on, into a frame a few pixels
            // wider than the run on either side.
            constexpr int kRows = 3, kBeside = 5;
            const int width = c.length + 2 * kBeside;
            std::vector<TurnedRun> rows;
            for (int y = 0; y < kRows; ++y) {
                rows.push_back({0, c.length, std::llround((c.u + 0.37 * y) * 65536),
                                std::llround((c.v + 0.61 * y) * 65536)});
            }
            std::mt19937 random(static_cast<unsigned>(c.length));
            std::vector<uint32_t> frame(static_cast<size_t>(width) * kRows);
            for (uint32_t& px : frame) {
                px = random();
            }
            std::vector<uint32_t> expected = frame;
            for (int y = 0; y < kRows; ++y) {
                blendTurnedRunOneByOne(part, rows[y].u, rows[y].v, &expected[y * width + kBeside],
                                       c.length);
            }
            if (!qbBlendTurnedIntoFrame(&part, rows.data(), {0, 0, c.length, kRows}, frame.data(),
                                        width * 4, {kBeside, 0, c.length, kRows})) {
                allowAvx512(true);
                GTEST_SKIP() << "the processor cannot blend turned pictures itself";
            }
            for (int i = 0; i < width * kRows; ++i) {
                ASSERT_EQ(frame[i], expected[i]) << "row " << i / width << ", pixel " << i % width;
            }
        }
    }
    allowAvx512(true);
}

// The one-to-one and stretched blends and the translucent fill, sixteen pixels a step, against
// the same calls eight a step (whose last few, and runs under eight, go one pixel at a time):
// every alpha where the arithmetic turns (none, one, half, one short of full, full) in runs and
// mixed, boxes starting off the frame's sixteen-pixel grid, widths around eight and sixteen with
// odd tails, pictures shrunk and grown. The frame's pixels beside each box stay as they were.
TEST(FrameBlendTest, SixteenAStepBlendsAndFillsAsEight) {
    struct Case {
        const char* what;
        int srcW, srcH, dstX, dstW, dstH;  // a fill when srcW is 0
        uint8_t fillAlpha;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, 0, 1, 1, 0},
        {"under eight", 7, 3, 5, 7, 3, 0},
        {"fifteen", 15, 2, 1, 15, 2, 0},
        {"sixteen, aligned", 16, 4, 16, 16, 4, 0},
        {"seventeen", 17, 3, 3, 17, 3, 0},
        {"two sixteens and an odd tail", 45, 5, 9, 45, 5, 0},
        {"a wide row", 203, 3, 2, 203, 3, 0},
        {"shrunk, odd tail", 61, 9, 3, 29, 4, 0},
        {"grown, sixteen", 7, 3, 16, 16, 7, 0},
        {"grown, long", 23, 2, 5, 101, 3, 0},
        {"shrunk a hair", 232, 6, 11, 223, 7, 0},
        {"fill, faint, odd tail", 0, 0, 3, 37, 3, 1},
        {"fill, half", 0, 0, 16, 16, 2, 127},
        {"fill, nearly full, long", 0, 0, 1, 203, 2, 254},
    };
    // Picture pixels of every alpha that matters, in runs of one kind and mixed at random.
    const uint8_t alphas[] = {0, 1, 127, 254, 255};
    std::mt19937 random(11);
    constexpr int kPictureW = 240, kPictureH = 16, kFrameW = 256, kFrameH = 12;
    std::vector<uint32_t> picture(kPictureW * kPictureH);
    for (size_t i = 0; i < picture.size(); ++i) {
        const int run = static_cast<int>(i / 16 % 7);
        const uint32_t alpha = run < 5 ? alphas[run] : alphas[random() % 5];
        picture[i] = alpha << 24 | (random() & 0xffffffu);
    }
    std::vector<uint32_t> start(kFrameW * kFrameH);
    for (uint32_t& px : start) {
        px = random();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PixelRect dst{c.dstX, 1, c.dstW, c.dstH};
        std::vector<uint32_t> frames[2] = {start, start};
        for (bool wide : {false, true}) {
            allowAvx512(wide);
            uint32_t* frame = frames[wide].data();
            const bool done =
                c.srcW == 0 ? qbFillIntoFrame(frame, kFrameW * 4, dst, 200, 90, 17, c.fillAlpha)
                            : qbBlendIntoFrame(picture.data() + 3, kPictureW * 4,
                                               {0, 2, c.srcW, c.srcH}, frame, kFrameW * 4, dst);
            if (!done) {
                allowAvx512(true);
                GTEST_SKIP() << "the processor cannot blend pictures itself";
            }
        }
        allowAvx512(true);
        for (int i = 0; i < kFrameW * kFrameH; ++i) {
            const int x = i % kFrameW, y = i / kFrameW;
            if (x < dst.x || x >= dst.x + dst.w || y < dst.y || y >= dst.y + dst.h) {
                ASSERT_EQ(frames[true][i], start[i])
                    << "beside the box, row " << y << ", pixel " << x;
            }
            ASSERT_EQ(frames[true][i], frames[false][i]) << "row " << y << ", pixel " << x;
        }
    }
}

}  // namespace
}  // namespace qb::test
