#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/RenderFixture.h"

namespace qb::test {
namespace {

// Frames drawn the renderer's way (hidden things left out, pictures cut to what shows, copies
// kept, what stays composed) against the same frames with every quad sent to SDL whole.
class CullingTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Image bg(kWidth + 16, kHeight);
        for (int y = 0; y < bg.height(); ++y) {
            for (int x = 0; x < bg.width(); ++x) {
                bg.set(x, y, {static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5), 90});
            }
        }
        writePng("bg.png", bg);
        // Opaque on its left half, see-through on a strip of its right, empty elsewhere.
        Image parts(48, 32);
        parts.fill(0, 0, 24, 32, {220, 40, 40, 255});
        parts.fill(36, 4, 12, 24, {40, 220, 40, 120});
        writePng("parts.png", parts);
        writePng("veil.png", Image(kWidth, kHeight, {10, 10, 60, 100}));
        Image arrow(12, 8, {0, 0, 0, 0});
        arrow.fill(0, 0, 4, 8, {250, 250, 0, 255});
        arrow.fill(4, 2, 8, 4, {250, 250, 0, 160});
        writePng("arrow.png", arrow);
    }

    // The scene, and what moves in it at frame f.
    struct Scene1 {
        RefPtr<Scene> scene;
        std::function<void(int)> step;
    };
    static Scene1 make() {
        Scene1 s{Scene::create(), nullptr};
        auto add = [&s](const char* path, Vec2 at) {
            auto sp = Sprite::create(path);
            sp->setPosition(at);
            s.scene->addChild(sp);
            return sp;
        };
        add("bg.png", {kWidth / 2.0f, kHeight / 2.0f});
        auto parts = add("parts.png", {30, 24});
        auto mover = add("arrow.png", {8, 10});
        add("veil.png", {kWidth / 2.0f, kHeight / 2.0f});
        auto mirrored = add("arrow.png", {50, 36});
        mirrored->setFlipX(true);
        add("arrow.png", {52, 8});  // clear of the mover: composed once it has stayed
        s.step = [parts, mover](int f) {
            mover->setPositionX(8 + f % 20);
            // Still for a while, then it moves: what was composed must give way.
            if (f == 40) {
                parts->setPositionY(20);
            }
        };
        return s;
    }

    std::vector<Image> frames(int count) {
        Scene1 s = make();
        std::vector<Image> out;
        for (int f = 0; f < count; ++f) {
            s.step(f);
            out.push_back(render(*s.scene));
            if (f == 39) {
                keptAt39 = renderer().keptBytes();
            }
        }
        return out;
    }
    size_t keptAt39 = 0;
};

TEST_F(CullingTest, LeavingOutCuttingAndComposingChangeNoPixel) {
    constexpr int kFrames = 80;
    std::vector<Image> fast = frames(kFrames);
    // By then the bottom of the frame is composed (and the mirrored arrow kept).
    EXPECT_GE(keptAt39, static_cast<size_t>(kWidth * kHeight * 4));
    auto plain = SdlRenderer::createSoftware(kWidth, kHeight);
    ASSERT_TRUE(plain);
    plain->setDrawsEverything(true);
    useRenderer(std::move(plain));
    std::vector<Image> whole = frames(kFrames);
    for (int f = 0; f < kFrames; ++f) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(imagesMatch("culling-" + std::to_string(f), whole[f], fast[f], 0));
    }
}

}  // namespace
}  // namespace qb::test
