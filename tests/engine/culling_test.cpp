#include <SDL_stdinc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
        // Opaque inside, a rim whose alpha runs through every value, clear corners, then a
        // clear band with an opaque edge (runs the blending leaves as they were, in the tiles
        // it is given): the renderer's own blending of every kind of pixel.
        Image glass(48, 24, {0, 0, 0, 0});
        for (int y = 0; y < glass.height(); ++y) {
            for (int x = 0; x < glass.width(); ++x) {
                bool inside = (x >= 6 && x < 26 && y >= 5 && y < 19) || x == 47;
                bool corner = (x < 3 || x >= 29) && (y < 3 || y >= 21);
                uint8_t a = inside ? 255 : static_cast<uint8_t>(y * 32 + x);
                if (x >= 32 && x < 47) {
                    continue;
                }
                if (!corner) {
                    glass.set(x, y,
                              {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(255 - y * 9),
                               static_cast<uint8_t>(x * y), a});
                }
            }
        }
        writePng("glass.png", glass);
        // Opaque by its format (no alpha channel, as the JPEG backgrounds): kept in the frame's
        // order, its pieces copied into the frame by the renderer itself.
        Image panel(28, 20);
        for (int y = 0; y < panel.height(); ++y) {
            for (int x = 0; x < panel.width(); ++x) {
                panel.set(x, y,
                          {static_cast<uint8_t>(200 - x * 5), 90, static_cast<uint8_t>(y * 11)});
            }
        }
        writeRgbPng("panel.png", panel);
        Image walk(24, 8, {0, 0, 0, 0});
        walk.fill(0, 0, 8, 8, {230, 60, 30, 255});
        walk.fill(8, 2, 4, 4, {230, 60, 30, 140});
        walk.fill(12, 0, 12, 6, {30, 200, 230, 255});
        writePng("walk.png", walk);
    }

    // The scene, and what moves in it at frame f.
    struct Scene1 {
        RefPtr<Scene> scene;
        std::function<void(int)> step;
        // A sprite of the picture at `at`, on top of the scene.
        RefPtr<Sprite> add(const char* path, Vec2 at = {}) const {
            auto sp = Sprite::create(path);
            sp->setPosition(at);
            scene->addChild(sp);
            return sp;
        }
    };
    static Scene1 make() {
        Scene1 s{Scene::create(), nullptr};
        s.add("bg.png", {kWidth / 2.0f, kHeight / 2.0f});
        auto parts = s.add("parts.png", {30, 24});
        auto mover = s.add("arrow.png", {8, 10});
        s.add("veil.png", {kWidth / 2.0f, kHeight / 2.0f});
        auto mirrored = s.add("arrow.png", {50, 36});
        mirrored->setFlipX(true);
        s.add("arrow.png", {52, 8});  // clear of the mover: composed once it has stayed
        s.step = [parts, mover](int f) {
            mover->setPositionX(8 + f % 20);
            // Still for a while, then it moves: what was composed must give way.
            if (f == 40) {
                parts->setPositionY(20);
            }
        };
        return s;
    }
    // Translucent pictures with opaque insides moving, stretched and swelling over a background
    // and a panel that move too, partly out of the window at times.
    static Scene1 makeBlends() {
        Scene1 s{Scene::create(), nullptr};
        auto bg = s.add("bg.png");
        auto panel = s.add("panel.png");
        auto moving = s.add("glass.png");
        auto swelling = s.add("glass.png");
        auto stretched = s.add("glass.png");
        stretched->setScale(1.7f, 0.6f);
        auto over = s.add("parts.png");
        s.step = [=](int f) {
            bg->setPosition({kWidth / 2.0f + static_cast<float>(f % 3), kHeight / 2.0f});
            panel->setPosition({static_cast<float>(f % 80) - 8, 20});
            moving->setPosition({static_cast<float>(f % 70) - 3, 12 + static_cast<float>(f % 5)});
            swelling->setPosition({40, 30});
            swelling->setScale(0.8f + static_cast<float>(f % 12) * 0.09f);
            stretched->setPosition({20 + static_cast<float>(f % 9), 36});
            over->setPosition({30 + static_cast<float>(f % 4), 20});
        };
        return s;
    }

    // What stays, composed, under pictures that leave the window wholly and come back, and one
    // hidden for a while: the kept picture holds through their comings and goings.
    static Scene1 makeComings() {
        Scene1 s{Scene::create(), nullptr};
        s.add("bg.png", {kWidth / 2.0f, kHeight / 2.0f});
        s.add("veil.png", {kWidth / 2.0f, kHeight / 2.0f});
        s.add("parts.png", {30, 24});
        auto leaving = s.add("arrow.png", {8, 40});
        auto hidden = s.add("arrow.png", {8, 10});
        s.step = [leaving, hidden](int f) {
            bool out = f >= 45 && f < 90;
            leaving->setPositionX(out ? -20.0f - static_cast<float>(f % 3) : 8.0f + f % 4);
            hidden->setPositionX(8.0f + f % 5);
            hidden->setVisible(f < 60 || f >= 75);
        };
        return s;
    }

    // A picture that moves for a while and then stays, after the kept picture was made without
    // it, under one that never stops.
    static Scene1 makeArrival() {
        Scene1 s{Scene::create(), nullptr};
        s.add("bg.png", {kWidth / 2.0f, kHeight / 2.0f});
        s.add("veil.png", {kWidth / 2.0f, kHeight / 2.0f});
        auto settling = s.add("arrow.png", {8, 10});
        auto mover = s.add("arrow.png", {50, 36});
        s.step = [settling, mover](int f) {
            settling->setPositionX(8.0f + static_cast<float>(std::min(f, 50) % 20));
            mover->setPositionX(50.0f + static_cast<float>(f % 6));
        };
        return s;
    }

    // A box of one colour, drawn as a fill.
    class Box : public Node {
    public:
        explicit Box(Color4 c) : color_(c) { setAnchor({0, 0}); }
        void setColor4(Color4 c) { color_ = c; }
        void draw(Renderer& r, const Affine& nodeToWorld, Color4) override {
            r.fillQuad(contentSize(), nodeToWorld, color_);
        }

    private:
        Color4 color_;
    };
    // Translucent fills over moving pictures: the fade's black over the whole window at one
    // alpha after another, and coloured boxes at fractional places, hanging out of the window.
    static Scene1 makeFills() {
        Scene1 s{Scene::create(), nullptr};
        auto bg = Sprite::create("bg.png");
        auto glass = Sprite::create("glass.png");
        s.scene->addChild(bg);
        s.scene->addChild(glass);
        struct Place {
            Color4 color;
            Rect box;
        };
        const Place places[] = {
            {{0, 0, 0, 0}, {0, 0, kWidth, kHeight}},
            {{200, 120, 30, 77}, {-3.5f, kHeight - 10.3f, 20.6f, 14.2f}},
            {{30, 250, 140, 200}, {kWidth - 9.7f, -4.4f, 30, 12.5f}},
            {{255, 255, 255, 1}, {10.2f, 12.8f, 0.6f, 7.3f}},
        };
        std::vector<RefPtr<Box>> boxes;
        for (const Place& p : places) {
            auto box = makeRef<Box>(p.color);
            box->setPosition(p.box.origin);
            box->setContentSize(p.box.size);
            s.scene->addChild(box);
            boxes.push_back(box);
        }
        s.step = [=](int f) {
            bg->setPosition({kWidth / 2.0f + static_cast<float>(f % 3), kHeight / 2.0f});
            glass->setPosition({static_cast<float>(f % 50) + 5, 20});
            // The fade's black through alpha after alpha, opaque at times; a coloured box
            // translucent and opaque by turns.
            boxes[0]->setColor4({0, 0, 0, static_cast<uint8_t>(f % 8 == 7 ? 255 : f * 53 % 256)});
            boxes[2]->setColor4({30, 250, 140, static_cast<uint8_t>(f % 2 == 0 ? 200 : 255)});
            boxes[1]->setPositionX(-3.5f + static_cast<float>(f % 4) * 0.3f);
        };
        return s;
    }

    std::vector<Image> frames(int count, Scene1 (*maker)() = make) {
        Scene1 s = maker();
        std::vector<Image> out;
        for (int f = 0; f < count; ++f) {
            s.step(f);
            out.push_back(render(*s.scene));
            composedBy39 += f <= 39 ? renderer().stats().composed : 0;
            compositions += renderer().stats().composed > 0;
            if (f == 39) {
                keptAt39 = renderer().keptBytes();
            }
        }
        return out;
    }
    size_t keptAt39 = 0;
    int composedBy39 = 0;
    int compositions = 0;  // frames that composed a kept picture

    // The same frames drawn with every quad sent to SDL whole.
    void expectSameAsDrawingEverything(const std::vector<Image>& fast, Scene1 (*maker)()) {
        auto plain = SdlRenderer::createSoftware(kWidth, kHeight);
        ASSERT_TRUE(plain);
        plain->setDrawsEverything(true);
        useRenderer(std::move(plain));
        std::vector<Image> whole = frames(static_cast<int>(fast.size()), maker);
        for (size_t f = 0; f < fast.size(); ++f) {
            SCOPED_TRACE(f);
            ASSERT_TRUE(imagesMatch("culling-" + std::to_string(f), whole[f], fast[f], 0));
        }
    }
};

TEST_F(CullingTest, LeavingOutCuttingAndComposingChangeNoPixel) {
    constexpr int kFrames = 80;
    std::vector<Image> fast = frames(kFrames);
    // By then the bottom of the frame is composed (and the mirrored arrow kept).
    EXPECT_GT(composedBy39, 0);
    EXPECT_GE(keptAt39, static_cast<size_t>(kWidth * kHeight * 4 + 12 * 8 * 4));
    expectSameAsDrawingEverything(fast, make);
}

TEST_F(CullingTest, TheKeptPictureHoldsWhilePicturesComeAndGo) {
    std::vector<Image> fast = frames(130, makeComings);
    EXPECT_EQ(compositions, 1);
    expectSameAsDrawingEverything(fast, makeComings);
}

// A picture that comes to stay once the kept picture is made is taken into it (made anew once),
// not drawn over it for as long as it holds.
TEST_F(CullingTest, APictureThatComesToStayJoinsTheKeptPicture) {
    std::vector<Image> fast = frames(140, makeArrival);
    EXPECT_EQ(compositions, 2);
    expectSameAsDrawingEverything(fast, makeArrival);
}

// Translucent pictures are blended by the renderer itself into the frame, one to one and
// stretched, and the pieces of opaque ones copied by it: exactly as SDL draws them.
TEST_F(CullingTest, BlendingTranslucentPicturesChangesNoPixel) {
    expectSameAsDrawingEverything(frames(72, makeBlends), makeBlends);
}

// Flipbook frames out of a sheet much wider than a frame are blended from copies of their parts
// kept in rows of their own width: one frame after another, moving, cut around an opaque picture
// over it and shown twice at once, exactly as SDL blends them out of the sheet.
TEST_F(CullingTest, FramesBlendedOutOfAWideSheetChangeNoPixel) {
    constexpr int kFrameW = 36, kFrameH = 28, kFramesInSheet = 4;
    Image sheet(kFrameW * kFramesInSheet + 40, kFrameH + 3, {0, 0, 0, 0});
    for (int k = 0; k < kFramesInSheet; ++k) {
        for (int y = 0; y < kFrameH; ++y) {
            for (int x = 0; x < kFrameW; ++x) {
                bool inside = x >= 8 && x < 28 && y >= 6 && y < 22;
                uint8_t a = inside ? 255 : static_cast<uint8_t>((x * 7 + y * 11 + k * 60) % 256);
                sheet.set(k * kFrameW + x, y + 2,
                          {static_cast<uint8_t>(x * 7 + k * 40), static_cast<uint8_t>(y * 9),
                           static_cast<uint8_t>(k * 50 + x), a});
            }
        }
    }
    writePng("sheet.png", sheet);
    auto make = [] {
        Scene1 s{Scene::create(), nullptr};
        s.add("bg.png", {kWidth / 2.0f, kHeight / 2.0f});
        std::vector<RefPtr<Sprite>> shown, twin;
        for (int k = 0; k < kFramesInSheet; ++k) {
            Rect r{static_cast<float>(k * kFrameW), 2, kFrameW, kFrameH};
            shown.push_back(Sprite::create("sheet.png", r));
            twin.push_back(Sprite::create("sheet.png", r));
            s.scene->addChild(shown.back());
            s.scene->addChild(twin.back());
        }
        auto over = s.add("parts.png");
        s.step = [=](int f) {
            for (int k = 0; k < kFramesInSheet; ++k) {
                bool now = (f / 3) % kFramesInSheet == k;
                shown[k]->setVisible(now);
                twin[k]->setVisible(now);
                shown[k]->setPosition({20 + static_cast<float>(f % 23), 24});
                twin[k]->setPosition({64, 40});
            }
            over->setPosition({30 + static_cast<float>(f % 5), 20});
        };
        return s;
    };
    std::vector<Image> fast = frames(60, make);
    EXPECT_GT(renderer().compactPartsHeld(), 0u);
    expectSameAsDrawingEverything(fast, make);
}

// Turned translucent pictures blended by the renderer straight from their picture (no turned
// copy written, its tiles told from the picture's), against the same frames with SDL blending
// the turned copies resampled whole: the same nearest sampling, the same arithmetic. One turns
// partly out of the window under an opaque picture that cuts it, one turns and then stays (and
// is composed, so its copy is resampled after all), one turns at a tint.
TEST_F(CullingTest, TurnedPicturesBlendedFromTheirPictureChangeNoPixel) {
    auto make = [] {
        Scene1 s{Scene::create(), nullptr};
        s.add("bg.png")->setPosition({kWidth / 2.0f, kHeight / 2.0f});
        s.add("veil.png")->setPosition({kWidth / 2.0f, kHeight / 2.0f});  // worth composing
        auto settles = s.add("glass.png");
        auto edge = s.add("glass.png");
        edge->setScale(1.6f);
        auto tinted = s.add("glass.png");
        tinted->setColor({200, 120, 250});
        auto over = s.add("parts.png");
        s.step = [=](int f) {
            edge->setPosition({6, 14});
            edge->setRotation(4.3f * static_cast<float>(f));
            settles->setPosition({44, 30});
            settles->setRotation(11.0f * static_cast<float>(std::min(f, 20)) + 5);
            tinted->setPosition({30, 40});
            tinted->setRotation(-7.0f * static_cast<float>(f) - 2);
            over->setPosition({14, 20});
        };
        return s;
    };
    constexpr int kFrames = 90;
    std::vector<Image> straight, resampled;
    for (bool itself : {true, false}) {
        useRenderer(SdlRenderer::createSoftware(kWidth, kHeight));
        renderer().setBlendsItself(itself);
        Scene1 s = make();
        int composed = 0;
        for (int f = 0; f < kFrames; ++f) {
            s.step(f);
            (itself ? straight : resampled).push_back(render(*s.scene));
            composed += renderer().stats().composed;
        }
        EXPECT_GT(composed, 0);
    }
    for (int f = 0; f < kFrames; ++f) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(imagesMatch("turned-" + std::to_string(f), resampled[f], straight[f], 0));
    }
}

// A turning part comes to lie square, at 180 degrees (mirrored both ways) and, mirrored as it
// turns, at 0 and 180: its turned copy is written over with it mirrored, then resampled again as
// it turns on. Square, it shows what SDL draws for it.
TEST_F(CullingTest, TurningPartsLyingSquareShowAsSdlDrawsThem) {
    auto maker = [] {
        Scene1 s{Scene::create(), nullptr};
        s.add("bg.png", {kWidth / 2.0f, kHeight / 2.0f});
        auto turning = Sprite::create("walk.png", {0, 0, 12, 8});
        turning->setPosition({30, 24});
        s.scene->addChild(turning);
        // Square at every other frame, turned between (where it is resampled, not as SDL turns).
        s.step = [turning](int f) {
            turning->setRotation(f % 2 ? 37.0f * static_cast<float>(f) : 180.0f * (f / 2));
            turning->setFlipX(f >= 8);
        };
        return s;
    };
    constexpr int kFrames = 16;
    std::vector<Image> fast = frames(kFrames, maker);
    auto plain = SdlRenderer::createSoftware(kWidth, kHeight);
    ASSERT_TRUE(plain);
    plain->setDrawsEverything(true);
    useRenderer(std::move(plain));
    std::vector<Image> whole = frames(kFrames, maker);
    // SDL blends a part it mirrors both ways by a rounding of its own (as a kept mirrored copy
    // of it would differ too): within 2 a channel where it is translucent.
    for (int f = 0; f < kFrames; f += 2) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(imagesMatch("square-" + std::to_string(f), whole[f], fast[f], 2));
    }
}

// Translucent pictures moving over a kept picture of the frame (or an opaque background that
// covers it), each case against the same frames with every quad sent to SDL whole: two side by
// side, one partly over another, one hanging out of the window, one stretched, one over a
// translucent fill, one under an opaque picture that cuts it.
TEST_F(CullingTest, TranslucentPicturesOverWhatStaysChangeNoPixel) {
    struct Case {
        const char* name;
        Vec2 first, second;  // where the two pictures start (they move a little every frame)
        Vec2 stretch{1, 1};  // the second's scale
        bool veil = true;    // kept with the background (a kept picture), or the background alone
        bool fillUnder = false;
        bool opaqueOver = false;
    };
    const Case cases[] = {
        {"side by side", {14, 14}, {44, 34}},
        {"one over another", {20, 18}, {30, 26}},
        {"out of the window", {-8, 42}, {62, 2}},
        {"stretched", {20, 18}, {30, 28}, {1.7f, 0.6f}},
        {"over a fill", {26, 22}, {50, 10}, {1, 1}, true, true},
        {"under an opaque picture", {30, 24}, {8, 8}, {1, 1}, true, false, true},
        {"on the background alone", {20, 18}, {30, 26}, {1.3f, 1}, false},
    };
    // Opaque by its format and larger than the window all round: its pieces are copied from
    // inside it.
    Image ground(kWidth + 9, kHeight + 5);
    for (int y = 0; y < ground.height(); ++y) {
        for (int x = 0; x < ground.width(); ++x) {
            ground.set(x, y, {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 3), 150});
        }
    }
    writeRgbPng("ground.png", ground);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto make = [&c] {
            Scene1 s{Scene::create(), nullptr};
            s.add("ground.png", {kWidth / 2.0f, kHeight / 2.0f});
            if (c.veil) {
                s.add("veil.png", {kWidth / 2.0f, kHeight / 2.0f});
            }
            if (c.fillUnder) {
                auto box = makeRef<Box>(Color4{200, 120, 30, 90});
                box->setPosition({12.5f, 10});
                box->setContentSize({30, 20});
                s.scene->addChild(box);
            }
            auto first = s.add("glass.png", c.first);
            auto second = s.add("glass.png", c.second);
            second->setScale(c.stretch.x, c.stretch.y);
            if (c.opaqueOver) {
                s.add("panel.png", {c.first.x + 10, c.first.y});
            }
            s.step = [first, second, c](int f) {
                first->setPosition({c.first.x + static_cast<float>(f % 7), c.first.y});
                second->setPosition({c.second.x, c.second.y + static_cast<float>(f % 5)});
            };
            return s;
        };
        constexpr int kFrames = 50;
        std::vector<Image> ways[2];
        int composed = 0;
        for (bool whole : {false, true}) {
            auto r = SdlRenderer::createSoftware(kWidth, kHeight);
            ASSERT_TRUE(r);
            r->setDrawsEverything(whole);
            useRenderer(std::move(r));
            Scene1 s = make();
            for (int f = 0; f < kFrames; ++f) {
                s.step(f);
                ways[whole].push_back(render(*s.scene));
                composed += renderer().stats().composed;
            }
        }
        EXPECT_EQ(composed > 0, c.veil);
        for (int f = 0; f < kFrames; ++f) {
            SCOPED_TRACE(f);
            ASSERT_TRUE(imagesMatch("over-" + std::to_string(f), ways[1][f], ways[0][f], 0));
        }
    }
}

// Translucent fills are worked into the frame by the renderer itself: exactly as SDL fills.
TEST_F(CullingTest, TranslucentFillsChangeNoPixel) {
    expectSameAsDrawingEverything(frames(72, makeFills), makeFills);
}

// Kept copies written over for what a part shows next (a mirrored walk's frames, a tint held a
// while and then changed, a turning part's frames, one lying square), against each frame drawn by a
// renderer that sees it for the first time. A copy that kept its old pixels, or a kept picture of
// the frame that missed the change, shows the wrong frame or tint.
TEST_F(CullingTest, CopiesWrittenOverShowWhatIsDrawnNow) {
    // The scene, and its state at frame f whatever came before.
    auto build = [] {
        Scene1 s{Scene::create(), nullptr};
        s.add("bg.png", {kWidth / 2.0f, kHeight / 2.0f});
        auto veil = Sprite::create("veil.png");  // with the background, worth composing
        veil->setPosition({kWidth / 2.0f, kHeight / 2.0f});
        s.scene->addChild(veil);
        std::vector<RefPtr<Sprite>> steps, turns;
        for (int part = 0; part < 2; ++part) {
            Rect rect{part * 12.0f, 0, 12, 8};
            auto mirrored = Sprite::create("walk.png", rect);
            mirrored->setPosition({12, 36});
            mirrored->setFlipX(true);
            s.scene->addChild(mirrored);
            steps.push_back(mirrored);
            // Another walker, a step apart from the first in the same frame.
            auto other = Sprite::create("walk.png", rect);
            other->setPosition({12, 20});
            other->setFlipX(true);
            s.scene->addChild(other);
            steps.push_back(other);
            auto turning = Sprite::create("walk.png", rect);
            turning->setPosition({44, 34});
            s.scene->addChild(turning);
            turns.push_back(turning);
        }
        auto tinted = Sprite::create("walk.png", {0, 0, 12, 8});
        tinted->setPosition({20, 10});
        s.scene->addChild(tinted);
        // Shrunk, and turned after the others have taken the textures made ahead: its turned
        // copy is smaller than the part, which lies square (mirrored both ways) now and then.
        auto shrunk = Sprite::create("glass.png");
        shrunk->setPosition({54, 12});
        shrunk->setScale(0.25f);
        s.scene->addChild(shrunk);
        s.step = [steps, turns, tinted, shrunk](int f) {
            shrunk->setRotation(f % 4 == 2 ? 180.0f : 11.0f * static_cast<float>(f));
            for (int part = 0; part < 2; ++part) {
                steps[2 * part]->setVisible(f % 2 == part);  // a step every frame, at one place
                steps[2 * part + 1]->setVisible(f % 2 != part);
                turns[part]->setVisible(f % 2 == part);
                turns[part]->setRotation(7.0f * std::min(f, 40) + 3);  // then it stays so
            }
            tinted->setColor(f < 50 ? Color3{250, 90, 90} : Color3{90, 90, 250});
        };
        return s;
    };
    constexpr int kFrames = 90;
    std::vector<Image> drawn;
    Scene1 kept = build();
    for (int f = 0; f < kFrames; ++f) {
        kept.step(f);
        drawn.push_back(render(*kept.scene));
    }
    EXPECT_GT(renderer().keptBytes(), static_cast<size_t>(kWidth * kHeight * 4));
    for (int f = 0; f < kFrames; ++f) {
        SCOPED_TRACE(f);
        useRenderer(SdlRenderer::createSoftware(kWidth, kHeight));
        Scene1 fresh = build();
        fresh.step(f);
        // Tinted from a kept copy or by SDL: within 2 a channel.
        ASSERT_TRUE(
            imagesMatch("written-over-" + std::to_string(f), drawn[f], render(*fresh.scene), 2));
    }
}

// The blocks SDL asks for while it lives (its textures take four each, and setting a texture up
// for another surface one).
class SdlAllocations {
public:
    SdlAllocations() {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        count_ = 0;
        SDL_SetMemoryFunctions([](size_t n) { return ++count_, malloc_(n); },
                               [](size_t n, size_t size) { return ++count_, calloc_(n, size); },
                               [](void* p, size_t n) { return ++count_, realloc_(p, n); }, free_);
    }
    ~SdlAllocations() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
    int count() const { return count_; }

private:
    static inline SDL_malloc_func malloc_;
    static inline SDL_calloc_func calloc_;
    static inline SDL_realloc_func realloc_;
    static inline SDL_free_func free_;
    static inline std::atomic<int> count_;
};

// Parts first mirrored, tinted anew, turned and turned through 180 degrees once the screen has
// settled make no texture then, nor set SDL up anew.
TEST_F(CullingTest, PartsFirstKeptInSteadyFramesAllocateNothing) {
    auto bg = Sprite::create("bg.png");
    bg->setPosition({kWidth / 2.0f, kHeight / 2.0f});
    auto veil = Sprite::create("veil.png");
    veil->setPosition({kWidth / 2.0f, kHeight / 2.0f});
    auto walker = Sprite::create("walk.png", {0, 0, 12, 8});
    walker->setPosition({12, 36});
    auto tinted = Sprite::create("arrow.png");
    tinted->setPosition({20, 10});
    auto turning = Sprite::create("glass.png");
    turning->setPosition({44, 24});
    auto scene = Scene::create();
    for (const auto& n : {bg, veil, walker, tinted, turning}) {
        scene->addChild(n);
    }
    auto step = [&](int f) {
        walker->setFlipX(f >= 70);
        tinted->setColor(f >= 80 ? Color3{90, 90, 250} : Color3{250, 90, 90});
        // Turning from frame 90, through 180 degrees at frame 120.
        turning->setRotation(f >= 90 ? 6.0f * static_cast<float>(f - 90) : 0);
        renderer().beginFrame(kBlack);
        scene->visit(renderer(), Affine::identity(), kWhite);
        renderer().endFrame();
    };
    for (int f = 0; f < 60; ++f) {
        step(f);
    }
    SdlAllocations sdl;
    for (int f = 60; f < 140; ++f) {
        step(f);
    }
    EXPECT_EQ(sdl.count(), 0);
}

}  // namespace
}  // namespace qb::test
