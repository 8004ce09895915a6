#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/Overdraw.h"
#include "bench/SdlCallRecorder.h"
#include "engine/render/FrameBlend.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/RenderFixture.h"

namespace qb::test {
namespace {

using Call = bench::SdlCallRecorder::Call;
using Op = Call::Op;

Call copy(float x, float y, float w, float h, Op op = Op::Copy, double angle = 0) {
    Call c{};
    c.op = op;
    c.hasDst = true;
    c.dst = {x, y, w, h};
    c.angle = angle;
    return c;
}

Call clip(int x, int y, int w, int h) {
    Call c{};
    c.op = Op::ClipRect;
    c.hasRect = true;
    c.rect = {x, y, w, h};
    return c;
}

Call triangle(std::vector<SDL_FPoint> corners) {
    Call c{};
    c.op = Op::Geometry;
    for (auto p : corners) {
        c.vertices.push_back({p, {255, 255, 255, 255}, {0, 0}});
    }
    return c;
}

Call plain(Op op) {
    Call c{};
    c.op = op;
    return c;
}

struct FillCase {
    std::string name;
    std::vector<Call> calls;
    double fills;
};

// Window-fills of calls on a 100 x 50 window, pixels counted as SDL's software renderer writes
// them.
TEST(Overdraw, CountsThePixelsEachCallWrites) {
    const std::vector<FillCase> cases = {
        {"a clear fills the window", {plain(Op::Clear)}, 1},
        {"a copy the size of the window", {copy(0, 0, 100, 50)}, 1},
        {"half of a copy lies outside", {copy(50, 0, 100, 50)}, 0.5},
        {"a copy wholly outside costs nothing", {copy(-200, 0, 100, 50)}, 0},
        {"edges are cut towards zero as SDL does", {copy(0.9f, 0, 10.9f, 10)}, 0.02},
        {"the clip bounds copies, not the clear",
         {clip(0, 0, 50, 50), copy(0, 0, 100, 50), plain(Op::Clear)},
         1.5},
        {"a fill counts like a copy", {copy(0, 0, 50, 25, Op::FillRect)}, 0.25},
        {"the engine's own blending counts like a copy, inside the clip",
         {clip(0, 0, 25, 50), copy(0, 0, 50, 25, Op::Blend)},
         0.125},
        {"so does the engine's own copying", {copy(0, 0, 50, 25, Op::FrameCopy)}, 0.25},
        {"a quarter turn of a box keeps its area", {copy(40, 15, 20, 10, Op::CopyEx, 90)}, 0.04},
        {"an eighth turn blends through its whole bounding box",
         {copy(40, 15, 20, 20, Op::CopyEx, 45)},
         800.0 / 5000},
        {"a triangle counts its own area", {triangle({{0, 0}, {100, 0}, {0, 50}})}, 0.5},
        {"a triangle is cut at the window's edge", {triangle({{0, 0}, {200, 0}, {0, 50}})}, 0.75},
        {"settings write nothing",
         {plain(Op::DrawColor), plain(Op::ColorMod), plain(Op::AlphaMod), plain(Op::Flush)},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(bench::windowFills(c.calls, 100, 50), c.fills, 1e-9);
    }
}

class MeasuresTest : public RenderFixture {
protected:
    void TearDown() override {
        bench::SdlCallRecorder::drawTwice(false);
        RenderFixture::TearDown();
    }

    // One steady frame of `scene` as SDL was asked to draw it (after a few: the renderer keeps
    // what stays the same from frame to frame), `moving` a pixel to the side every frame, the
    // recorded one too.
    std::vector<Call> recordFrame(Node& scene, Node& moving) {
        const float from = moving.positionX();
        for (int i = 0; i < 5; ++i) {
            moving.setPositionX(from + static_cast<float>(1 - i % 2));
            if (i == 4) {
                bench::SdlCallRecorder::start();
            }
            render(scene);
        }
        moving.setPositionX(from);  // each call records the same frame
        return bench::SdlCallRecorder::stop();
    }

    RefPtr<Sprite> picture(const char* path, Color4 color, int w, int h, Vec2 at) {
        writePng(path, Image(w, h, color));
        auto s = Sprite::create(path);
        s->setPosition(at);
        return s;
    }
};

// The figure follows what is drawn: a scene drawn twice reports twice the window-fills, so
// waste that reaches SDL, or the frame by the engine's own blending, cannot hide in it.
TEST_F(MeasuresTest, DrawingEverythingTwiceDoublesTheOverdraw) {
    auto scene = Scene::create();
    writeRgbPng("bg.png", Image(kWidth, kHeight, {10, 20, 30, 255}));  // opaque by its format
    auto bg = Sprite::create("bg.png");
    bg->setPosition({kWidth / 2.0f, kHeight / 2.0f});
    scene->addChild(bg);
    auto half =
        picture("half.png", {200, 0, 0, 128}, kWidth / 2, kHeight, {kWidth / 4.0f, kHeight / 2.0f});
    scene->addChild(half);
    // A translucent picture turned on it (blended from its picture by a call of its own).
    auto turned = picture("turned.png", {0, 200, 0, 128}, 16, 12, {kWidth / 4.0f, kHeight / 2.0f});
    turned->setRotation(30);
    half->addChild(turned);
    std::vector<Call> calls = recordFrame(*scene, *half);
    // Where the processor allows, the translucent pictures are blended by the engine, not SDL; the
    // opaque background is copied by the engine.
    auto made = [&calls](Op op) {
        return std::any_of(calls.begin(), calls.end(), [op](const Call& c) { return c.op == op; });
    };
    EXPECT_EQ(made(Op::Blend), haveAvx2());
    EXPECT_TRUE(made(Op::FrameCopy));
    // The background, the half and the turned picture's pixels (well within its box).
    double once = bench::windowFills(calls, kWidth, kHeight);
    EXPECT_GE(once, 1.0 + 0.5 + 0.05);

    bench::SdlCallRecorder::drawTwice(true);
    double twice = bench::windowFills(recordFrame(*scene, *half), kWidth, kHeight);
    EXPECT_NEAR(twice, 2 * once, 1e-9);
}

// Pixels written into a snapshot count as well, in units of the window.
TEST_F(MeasuresTest, DrawingIntoATargetCounts) {
    auto target = RenderTexture::create(kWidth / 2, kHeight / 2);
    ASSERT_TRUE(target);
    auto scene = Scene::create();
    scene->addChild(picture("small.png", {0, 0, 255, 255}, kWidth / 2, kHeight / 2,
                            {kWidth / 4.0f, kHeight / 4.0f}));
    bench::SdlCallRecorder::start();
    target->begin();
    target->visit(*scene);
    target->end();
    auto calls = bench::SdlCallRecorder::stop();
    // Its clear and the picture, a quarter of the window each, whatever is left out as hidden.
    double fills = bench::windowFills(calls, kWidth, kHeight);
    EXPECT_GE(fills, 0.25 - 1e-9);
    EXPECT_LE(fills, 0.5 + 1e-9);
}

}  // namespace
}  // namespace qb::test
