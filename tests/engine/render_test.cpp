#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/RenderFixture.h"

namespace qb::test {

class RenderTest : public RenderFixture {
protected:
    // A 16 x 16 four-colour sprite centred on the frame.
    RefPtr<Sprite> quadSprite() {
        auto s = Sprite::createWithTexture(renderer().createTexture(quadrants(8)));
        s->setPosition(32, 24);
        return s;
    }
    RefPtr<Sprite> solid(Color4 c, int w, int h) {
        return Sprite::createWithTexture(renderer().createTexture(Image(w, h, c)));
    }
    // Screen colours 4 units up-left, up-right, down-left and down-right of the frame's centre.
    static std::array<Color4, 4> corners(const Image& frame) {
        return {atDesign(frame, 28, 28), atDesign(frame, 36, 28), atDesign(frame, 28, 20),
                atDesign(frame, 36, 20)};
    }
};

// Where the picture's corners land on screen; positive rotation is clockwise.
TEST_F(RenderTest, RotationFlipAndMirrorPutTheCornersWhereTheyBelong) {
    struct Case {
        const char* what;
        float rotation, scaleX, scaleY;
        bool flipX, flipY;
        Color4 upLeft, upRight, downLeft, downRight;
        int copies, rotated;
    };
    const Case cases[] = {
        {"upright", 0, 1, 1, false, false, kRed, kGreen, kBlue, kYellow, 1, 0},
        {"90 clockwise", 90, 1, 1, false, false, kBlue, kRed, kYellow, kGreen, 0, 1},
        {"90 anticlockwise", -90, 1, 1, false, false, kGreen, kYellow, kRed, kBlue, 0, 1},
        {"half turn", 180, 1, 1, false, false, kYellow, kBlue, kGreen, kRed, 0, 1},
        {"flipX", 0, 1, 1, true, false, kGreen, kRed, kYellow, kBlue, 0, 1},
        {"flipY", 0, 1, 1, false, true, kBlue, kYellow, kRed, kGreen, 0, 1},
        {"negative scaleX", 0, -1, 1, false, false, kGreen, kRed, kYellow, kBlue, 0, 1},
        {"negative scaleY", 0, 1, -1, false, false, kBlue, kYellow, kRed, kGreen, 0, 1},
        {"flipX then 90 clockwise", 90, 1, 1, true, false, kYellow, kGreen, kBlue, kRed, 0, 1},
        {"stretched and turned", 90, 2, 1, false, false, kBlue, kRed, kYellow, kGreen, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = quadSprite();
        s->setRotation(c.rotation);
        s->setScale(c.scaleX, c.scaleY);
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        auto got = corners(render(*s));
        EXPECT_TRUE(colorNear(got[0], c.upLeft)) << "up-left";
        EXPECT_TRUE(colorNear(got[1], c.upRight)) << "up-right";
        EXPECT_TRUE(colorNear(got[2], c.downLeft)) << "down-left";
        EXPECT_TRUE(colorNear(got[3], c.downRight)) << "down-right";
        EXPECT_EQ(renderer().stats().copies, c.copies);
        EXPECT_EQ(renderer().stats().rotated, c.rotated);
        EXPECT_EQ(renderer().stats().skewed, 0);
    }
}

// A turned child of a stretched parent is no rotated box: only that takes the geometry path.
TEST_F(RenderTest, OnlySkewedQuadsTakeTheGeometryPath) {
    auto parent = Node::create();
    parent->setPosition(32, 24);
    parent->setScale(2, 1);
    auto s = quadSprite();
    s->setPosition(0, 0);
    s->setRotation(45);
    parent->addChild(s);
    Image frame = render(*parent);
    EXPECT_EQ(renderer().stats().skewed, 1);
    EXPECT_EQ(renderer().stats().copies + renderer().stats().rotated, 0);
    // The centre of each quadrant, carried through the same transform, shows its colour.
    const std::pair<Vec2, Color4> probes[] = {
        {{4, 12}, kRed}, {{12, 12}, kGreen}, {{4, 4}, kBlue}, {{12, 4}, kYellow}};
    for (auto [local, colour] : probes) {
        Vec2 w = s->toWorldSpace(local);
        EXPECT_TRUE(colorNear(atDesign(frame, w.x, w.y), colour)) << local.x << "," << local.y;
    }
}

TEST_F(RenderTest, AnchorPlacesTheBoxAroundThePosition) {
    struct Case {
        Vec2 anchor, position;
        Rect box;  // expected, design units
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}, {10, 10, 16, 16}},
        {{1, 1}, {30, 30}, {14, 14, 16, 16}},
        {{0.5f, 0}, {40, 5}, {32, 5, 16, 16}},
    };
    for (const Case& c : cases) {
        auto s = quadSprite();
        s->setAnchor(c.anchor);
        s->setPosition(c.position);
        Image frame = render(*s);
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor.x << "," << c.anchor.y);
        EXPECT_TRUE(colorNear(atDesign(frame, c.box.minX() + 1, c.box.minY() + 1), kBlue));
        EXPECT_TRUE(colorNear(atDesign(frame, c.box.maxX() - 1, c.box.maxY() - 1), kGreen));
        EXPECT_TRUE(colorNear(atDesign(frame, c.box.minX() - 1, c.box.minY() - 1), kBlack));
        EXPECT_TRUE(colorNear(atDesign(frame, c.box.maxX() + 1, c.box.maxY() + 1), kBlack));
    }
}

// Children below zero go under the parent, the rest over it; ties in order of arrival, and a
// changed z counts as a new arrival.
TEST_F(RenderTest, DrawingOrderFollowsZThenArrival) {
    auto root = Node::create();
    auto parent = solid(kRed, 20, 20);
    parent->setAnchor({0, 0});
    parent->setPosition(10, 10);
    root->addChild(parent);
    auto under = solid(kGreen, 20, 20);
    under->setAnchor({0, 0});
    under->setPosition(10, 10);  // down-right of the parent
    parent->addChild(under, -1);
    auto first = solid(kBlue, 10, 10);
    first->setAnchor({0, 0});
    parent->addChild(first, 0);
    auto second = solid(kYellow, 10, 10);
    second->setAnchor({0, 0});
    second->setPosition(5, 5);
    parent->addChild(second, 0);

    Image expected(kWidth, kHeight, kBlack);
    auto box = [&](Image& img, float x, float y, int w, int h, Color4 c) {
        img.fill(static_cast<int>(x), kHeight - static_cast<int>(y) - h, w, h, c);
    };
    box(expected, 20, 20, 20, 20, kGreen);
    box(expected, 10, 10, 20, 20, kRed);
    box(expected, 10, 10, 10, 10, kBlue);
    box(expected, 15, 15, 10, 10, kYellow);
    EXPECT_TRUE(imagesMatch("draw-order", expected, render(*root)));

    first->setLocalZOrder(0);
    box(expected, 10, 10, 10, 10, kBlue);
    EXPECT_TRUE(imagesMatch("draw-order-resorted", expected, render(*root)));
}

TEST_F(RenderTest, TintAndOpacityCascade) {
    struct Case {
        const char* what;
        Color3 parentTint, childTint;
        uint8_t parentOpacity, childOpacity;
        Color4 seen;
    };
    const Case cases[] = {
        {"child tint", {255, 255, 255}, {255, 128, 0}, 255, 255, {255, 128, 0}},
        {"tints multiply", {128, 255, 255}, {255, 128, 0}, 255, 255, {128, 128, 0}},
        {"parent opacity", {255, 255, 255}, {255, 255, 255}, 128, 255, {128, 128, 128}},
        {"opacities multiply", {255, 255, 255}, {255, 255, 255}, 128, 128, {64, 64, 64}},
        {"transparent parent", {255, 255, 255}, {255, 255, 255}, 0, 255, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = Node::create();
        parent->setColor(c.parentTint);
        parent->setOpacity(c.parentOpacity);
        auto s = solid(kWhite, 16, 16);
        s->setPosition(32, 24);
        s->setColor(c.childTint);
        s->setOpacity(c.childOpacity);
        parent->addChild(s);
        EXPECT_TRUE(colorNear(atDesign(render(*parent), 32, 24), c.seen, 3));
    }
}

TEST_F(RenderTest, InvisibleNodesDrawNothingBelowThem) {
    auto parent = Node::create();
    auto s = quadSprite();
    parent->addChild(s);
    parent->setVisible(false);
    EXPECT_TRUE(imagesMatch("invisible", Image(kWidth, kHeight, kBlack), render(*parent)));
}

TEST_F(RenderTest, DesignUnitsScaleToTheFrame) {
    // Design 64 x 48 on a frame twice as large.
    auto big = SdlRenderer::createSoftware(128, 96);
    ASSERT_TRUE(big);
    big->setDesignSize({64, 48});
    auto s = Sprite::createWithTexture(big->createTexture(Image(8, 8, kWhite)));
    s->setAnchor({0, 0});
    s->setPosition(4, 4);
    big->beginFrame(kBlack);
    s->visit(*big, Affine::identity(), kWhite);
    big->endFrame();
    Image frame = big->readPixels();
    EXPECT_TRUE(colorNear(frame.at(9, 95 - 9), kWhite));    // design (4.5, 4.5)
    EXPECT_TRUE(colorNear(frame.at(23, 95 - 23), kWhite));  // design (11.5, 11.5)
    EXPECT_TRUE(colorNear(frame.at(25, 95 - 25), kBlack));  // design (12.5, 12.5)
}

// A snapshot keeps its rows bottom-up; shown through a vertically flipped sprite it looks like
// the scene it was taken of, and unflipped it is upside down.
TEST_F(RenderTest, SnapshotShownFlippedAppearsUpright) {
    auto scene = Scene::create();
    auto s = quadSprite();
    s->setPosition(20, 16);
    scene->addChild(s);
    Image direct = render(*scene);

    auto snap = RenderTexture::create(kWidth, kHeight);
    ASSERT_TRUE(snap);
    snap->begin();
    snap->visit(*scene);
    snap->end();
    Image stored = snap->readPixels();
    // Row 0 holds the design bottom: the sprite's lower half (blue) lies in the low rows.
    EXPECT_TRUE(colorNear(stored.at(16, 12), kBlue));
    EXPECT_TRUE(colorNear(stored.at(16, 20), kRed));

    auto shown = snap->sprite();
    shown->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    EXPECT_FALSE(shown->isFlipY());
    Image upsideDown = render(*shown);
    // Mirrored top to bottom: the blue lower half now lies above the red.
    EXPECT_TRUE(colorNear(atDesign(upsideDown, 16, 36), kBlue));
    EXPECT_TRUE(colorNear(atDesign(upsideDown, 16, 28), kRed));

    shown->setFlipY(true);
    EXPECT_TRUE(imagesMatch("snapshot-flipped", direct, render(*shown)));
}

TEST_F(RenderTest, TargetsNestAndRestoreTheFrame) {
    auto outer = RenderTexture::create(8, 8);
    auto inner = RenderTexture::create(4, 4);
    auto dot = solid(kGreen, 2, 2);
    dot->setAnchor({0, 0});
    outer->begin(kRed);
    inner->begin(kBlue);
    inner->visit(*dot);
    inner->end();
    EXPECT_TRUE(colorNear(outer->readPixels().at(0, 0), kRed));
    outer->end();
    EXPECT_TRUE(colorNear(inner->readPixels().at(0, 0), kGreen));
    EXPECT_TRUE(colorNear(inner->readPixels().at(3, 3), kBlue));
    EXPECT_FALSE(renderer().drawingToTarget());
    EXPECT_TRUE(colorNear(atDesign(render(*dot), 1, 1), kGreen));
}

// A new target is blank even where an old one, just freed, was painted (its memory is likely the
// same), whether or not the backend clears it itself.
TEST_F(RenderTest, NewTargetsStartTransparent) {
    for (int round = 0; round < 3; ++round) {
        auto target = RenderTexture::create(16, 8);
        ASSERT_TRUE(target);
        Image pixels = target->readPixels();
        int painted = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                painted += pixels.at(x, y) != Color4(0, 0, 0, 0);
            }
        }
        EXPECT_EQ(painted, 0) << "round " << round;
        target->begin(kRed);
        target->end();
    }
}

TEST_F(RenderTest, RenderTargetRefusesBadSizes) {
    LogCapture log;
    EXPECT_FALSE(RenderTexture::create(0, 10));
    EXPECT_FALSE(RenderTexture::create(10, -1));
    EXPECT_EQ(log.lineCount(), 2);
}

TEST_F(RenderTest, TexturesOutlivingTheirRendererDrawNothingAndReload) {
    writePng("pic.png", Image(4, 4, kWhite));
    RefPtr<Texture> old = stage().textures().get("pic.png");
    ASSERT_TRUE(old);
    auto s = Sprite::createWithTexture(old);
    useRenderer(SdlRenderer::createSoftware(kWidth, kHeight));
    EXPECT_EQ(old->renderer(), nullptr);
    Image frame = render(*s);  // drawn with the new renderer: nothing, and no crash
    EXPECT_TRUE(colorNear(atDesign(frame, 32, 24), kBlack));
    RefPtr<Texture> fresh = stage().textures().get("pic.png");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->renderer(), &stage().renderer());
}

// The software renderer writes decoded rows straight into its textures: RGB rows (widened, with a
// width that leaves a tail), RGBA rows and palette rows must all arrive with their own colours.
TEST_F(RenderTest, PictureFilesReachSoftwareTexturesWithTheirOwnColours) {
    const int w = 13, h = 3;
    Image expected = Image::uninitialized(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            expected.set(x, y,
                         {static_cast<uint8_t>(x * 19), static_cast<uint8_t>(y * 70 + 5),
                          static_cast<uint8_t>(255 - x * 13), 255});
        }
    }
    // The same colours as a file of RGB rows (tests/data/images/rgb-13x3.png), and as RGBA rows.
    writePng("rgba.png", expected);
    for (const char* file : {"rgb-13x3.png", "palette.png"}) {
        std::filesystem::copy_file(std::string(QB_SOURCE_DIR "/tests/data/images/") + file,
                                   root() / file);
    }

    struct Case {
        const char* file;
        Image want;
    };
    Image palette(2, 1);
    palette.set(0, 0, kRed);
    palette.set(1, 0, {0, 0, 128, 255});  // half-transparent blue over the black frame
    const Case cases[] = {
        {"rgb-13x3.png", expected}, {"rgba.png", expected}, {"palette.png", palette}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto s = Sprite::create(c.file);
        ASSERT_TRUE(s);
        s->setAnchor({0, 1});
        s->setPosition(0, kHeight);
        Image frame = render(*s);
        for (int y = 0; y < c.want.height(); ++y) {
            for (int x = 0; x < c.want.width(); ++x) {
                ASSERT_TRUE(colorNear(frame.at(x, y), c.want.at(x, y), 1)) << x << ", " << y;
            }
        }
    }
}

TEST(NullRenderer, GivesTrueSizesAndBlankTargets) {
    NullRenderer r({960, 540});
    EXPECT_FLOAT_EQ(r.designSize().height, 480);
    EXPECT_NEAR(r.designSize().width, 853.33f, 0.01f);
    RefPtr<Texture> t = r.createTexture(Image(30, 20));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 30);
    EXPECT_EQ(t->height(), 20);
    RefPtr<Texture> target = r.createTarget(853, 480);
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isTarget());
    r.beginTarget(*target);
    Image pixels = r.readPixels();
    r.endTarget();
    EXPECT_EQ(pixels.width(), 853);
    EXPECT_EQ(pixels.height(), 480);
    EXPECT_EQ(pixels.at(10, 10), Color4(0, 0, 0, 0));
    EXPECT_EQ(r.readPixels().width(), 960);
    EXPECT_FALSE(r.createTarget(0, 5));
}

}  // namespace qb::test

namespace qb::test {

// A window resized to another aspect keeps the design area's proportions: bars, not stretching.
TEST(RenderViewport, LetterboxesAWindowOfAnotherAspect) {
    struct Case {
        Size frame;
        Rect viewport;
    };
    const Case cases[] = {
        {{800, 480}, {0, 0, 800, 480}},     // the size the design was made for
        {{1000, 480}, {100, 0, 800, 480}},  // wider: bars left and right
        {{800, 600}, {0, 60, 800, 480}},    // taller: bars above and below
        {{400, 480}, {0, 120, 400, 240}},   // narrower and taller: scaled down
    };
    for (const Case& c : cases) {
        NullRenderer r(c.frame);
        r.setDesignSize({800, 480});
        EXPECT_EQ(r.designViewport(), c.viewport) << c.frame.width << "x" << c.frame.height;
        // The design's lower-left corner lands on the viewport's bottom-left pixel.
        Vec2 corner = r.designToPixels().apply({0, 0});
        EXPECT_FLOAT_EQ(corner.x, c.viewport.minX());
        EXPECT_FLOAT_EQ(corner.y, c.viewport.maxY());
    }
}

}  // namespace qb::test
