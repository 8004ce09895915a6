/*
 * Exercises sprites, progress bars and menus through a render fixture, checking both the state
 * they report and the pixels they draw. Pictures are PNG files written by the test or images
 * turned straight into textures, so the colour at each sampled point is known beforehand. A
 * drawing check places a node, renders it to an image and samples that image at design
 * coordinates. The menu tests call the touch methods directly, in the order began, moved, then
 * ended or cancelled.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/RenderFixture.h"

namespace qb::test {

using SpriteTest = RenderFixture;

TEST_F(SpriteTest, FactoriesSizeTheSpriteByItsPicture) {
    // Four squares of 8 x 8 make a 16 x 16 picture, hence the size expected of the whole sprite.
    writePng("pics/quad.png", quadrants(8));
    auto whole = Sprite::create("pics/quad.png");
    EXPECT_FALSE(whole->isPlaceholder());
    EXPECT_EQ(whole->contentSize(), Size(16, 16));
    EXPECT_EQ(whole->anchor(), Vec2(0.5f, 0.5f));

    // The top-right quadrant of the file, origin top-left.
    auto part = Sprite::create("pics/quad.png", Rect(8, 0, 8, 8));
    EXPECT_EQ(part->contentSize(), Size(8, 8));
    part->setPosition(32, 24);
    Image frame = render(*part);
    // Centred at (32, 24), the 8 x 8 part covers x 28..36 and y 20..28. The samples lie one unit
    // inside opposite corners, so a wrongly placed cut would show another colour.
    EXPECT_TRUE(colorNear(atDesign(frame, 29, 21), kGreen));
    EXPECT_TRUE(colorNear(atDesign(frame, 35, 27), kGreen));
}

TEST_F(SpriteTest, MissingPicturesGiveAMagentaPlaceholderAndOneLine) {
    writePng("pics/quad.png", quadrants(8));
    // Done before any LogCapture exists, so whatever the failed load logs is not counted in the
    // cases below.
    ASSERT_TRUE(stage().frames().addSheet("none.plist") == false);
    struct Case {
        const char* what;
        std::function<RefPtr<Sprite>()> make;
        const char* named;
    };
    // The rectangle case starts at 40 in a picture 16 wide: the file loads, but the cut lies
    // wholly outside it.
    const Case cases[] = {
        {"file", [] { return Sprite::create("pics/none.png"); }, "pics/none.png"},
        {"frame", [] { return Sprite::createWithFrameName("none.png"); }, "none.png"},
        {"rectangle off the picture",
         [] { return Sprite::create("pics/quad.png", Rect(40, 40, 4, 4)); }, "pics/quad.png"},
        {"null frame", [] { return Sprite::createWithFrame(nullptr); }, "null frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        RefPtr<Sprite> s = c.make();
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->isPlaceholder());
        EXPECT_EQ(log.lineCount(), 1) << log.text();
        EXPECT_TRUE(log.contains(c.named)) << log.text();
        EXPECT_EQ(s->contentSize(), Sprite::kPlaceholderSize);
        s->setScale(0.25f);
        s->setPosition(32, 24);
        EXPECT_TRUE(colorNear(atDesign(render(*s), 32, 24), {255, 0, 255}));
    }
}

TEST_F(SpriteTest, SettingAFrameResizesAndNullKeepsTheOld) {
    // The pictures differ in width and height, so a size left over from the 10 x 6 texture cannot
    // pass for the new one.
    auto s = Sprite::createWithTexture(renderer().createTexture(Image(10, 6, kRed)));
    auto other = SpriteFrame::create(renderer().createTexture(Image(4, 20, kBlue)),
                                     Rect(0, 0, 4, 20), "tall");
    s->setSpriteFrame(other);
    EXPECT_EQ(s->contentSize(), Size(4, 20));
    LogCapture log;
    s->setSpriteFrame(nullptr);
    // Unlike createWithFrame(nullptr), which gives a placeholder, a null frame set later leaves
    // the sprite as it was.
    EXPECT_EQ(s->spriteFrame(), other.get());
    EXPECT_EQ(log.lineCount(), 1);
}

// Fills horizontally from the left with midpoint (0, y) and rate (1, 0); other midpoints grow
// from their side, and a rate of (0, 1) fills upwards.
TEST_F(SpriteTest, ProgressBarShowsItsShareOfTheFrame) {
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        float percent;
        // In fractions of the picture, not pixels: 0.25 stands for 10 of the 40 units of width.
        Rect visible;
    };
    // The left edge is midpoint.x * (1 - width): 1 * (1 - 0.25) = 0.75 from the right, 0.5 * (1 -
    // 0.5) = 0.25 from the middle. An axis with rate 0 keeps its full extent, so even the empty
    // bar has height 1.
    const Case cases[] = {
        {"empty", {0, 0.5f}, {1, 0}, 0, {0, 0, 0, 1}},
        {"from the left", {0, 0.5f}, {1, 0}, 25, {0, 0, 0.25f, 1}},
        {"from the right", {1, 0.5f}, {1, 0}, 25, {0.75f, 0, 0.25f, 1}},
        {"from the middle", {0.5f, 0.5f}, {1, 0}, 50, {0.25f, 0, 0.5f, 1}},
        {"upwards", {0.5f, 0}, {0, 1}, 50, {0, 0, 1, 0.5f}},
        {"clamped above", {0, 0.5f}, {1, 0}, 150, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bar = ProgressBar::create(SpriteFrame::create(
            renderer().createTexture(Image(40, 10, kGreen)), Rect(0, 0, 40, 10), "bar"));
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        Rect v = bar->visibleRect();
        EXPECT_NEAR(v.minX(), c.visible.minX(), 1e-5f);
        EXPECT_NEAR(v.minY(), c.visible.minY(), 1e-5f);
        EXPECT_NEAR(v.size.width, c.visible.size.width, 1e-5f);
        EXPECT_NEAR(v.size.height, c.visible.size.height, 1e-5f);
    }
}

TEST_F(SpriteTest, ProgressBarDrawsOnlyTheFilledPart) {
    Image pic(40, 10, kGreen);
    pic.fill(0, 0, 20, 10, kRed);  // left half red, right half green
    // No midpoint or rate is set here, so this also pins the defaults: the bar fills from the
    // left.
    auto bar = ProgressBar::create(
        SpriteFrame::create(renderer().createTexture(pic), Rect(0, 0, 40, 10), "bar"));
    EXPECT_EQ(bar->contentSize(), Size(40, 10));
    bar->setPosition(32, 24);  // spans x 12..52
    bar->setPercentage(75);    // up to x 42
    Image frame = render(*bar);
    EXPECT_TRUE(colorNear(atDesign(frame, 13, 24), kRed));
    EXPECT_TRUE(colorNear(atDesign(frame, 41, 24), kGreen));
    EXPECT_TRUE(colorNear(atDesign(frame, 43, 24), kBlack));
    // The same bar is drawn again, so a filled part remembered from 75 percent would show up.
    bar->setPercentage(0);
    EXPECT_TRUE(colorNear(atDesign(render(*bar), 13, 24), kBlack));
}

class MenuTest : public RenderFixture {
protected:
    // A 20 x 10 item centred at (x, 24) that counts its activations.
    RefPtr<MenuItem> item(float x, int& hits, bool withSelected = true) {
        auto normal = Sprite::createWithTexture(renderer().createTexture(Image(20, 10, kRed)));
        RefPtr<Node> pressed;
        if (withSelected) {
            pressed = Sprite::createWithTexture(renderer().createTexture(Image(20, 10, kBlue)));
        }
        // The callback holds hits by reference, so a test must declare its counter before the item
        // and keep it alive as long.
        auto it = MenuItem::create(normal, pressed, [&hits](MenuItem*) { ++hits; });
        it->setPosition(x, 24);
        return it;
    }
    // All three points are equal, so a test moves the finger by sending another touch somewhere
    // else.
    static Touch at(float x, float y) { return Touch{1, {x, y}, {x, y}, {x, y}}; }
};

TEST_F(MenuTest, ReleaseInsideActivatesAndOutsideDoesNot) {
    struct Case {
        const char* what;
        Vec2 down, up;
        bool claimed;
        int hits;
    };
    // The item covers x 10..30 and y 19..29, so (30, 29) is its exact corner and the border counts
    // as inside. Sliding off keeps the touch claimed but gives no activation.
    const Case cases[] = {
        {"tap", {20, 24}, {21, 25}, true, 1},
        {"slide off", {20, 24}, {45, 24}, true, 0},
        {"miss", {45, 40}, {45, 40}, false, 0},
        {"edge", {30, 29}, {30, 29}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int hits = 0;
        auto menu = Menu::create({item(20, hits)});
        EXPECT_EQ(menu->touchBegan(at(c.down.x, c.down.y)), c.claimed);
        // Sent even when touchBegan() claimed nothing, so the menu must cope with the rest of a
        // touch it did not take.
        menu->touchMoved(at(c.up.x, c.up.y));
        menu->touchEnded(at(c.up.x, c.up.y));
        EXPECT_EQ(hits, c.hits);
    }
}

TEST_F(MenuTest, PressedPictureFollowsTheFinger) {
    int hits = 0;
    auto it = item(20, hits);
    auto menu = Menu::create({it});
    ASSERT_TRUE(menu->touchBegan(at(20, 24)));
    EXPECT_TRUE(it->isSelected());
    EXPECT_TRUE(colorNear(atDesign(render(*menu), 20, 24), kBlue));
    menu->touchMoved(at(50, 24));
    EXPECT_FALSE(it->isSelected());
    EXPECT_TRUE(colorNear(atDesign(render(*menu), 20, 24), kRed));
    // Cancelling ends the press for good: the release that follows is inside the item and still
    // must not count.
    menu->touchCancelled(at(50, 24));
    menu->touchEnded(at(20, 24));
    EXPECT_EQ(hits, 0);
}

TEST_F(MenuTest, FrontItemWinsAndHiddenOrDisabledItemsTakeNothing) {
    int back = 0, front = 0;
    auto b = item(20, back);
    auto f = item(25, front);
    // The boxes overlap, b over x 10..30 and f over x 15..35, so a tap at 22 is inside both. The
    // child listed later is in front.
    auto menu = Menu::create({b, f});
    auto tap = [&](float x) {
        if (menu->touchBegan(at(x, 24))) {
            menu->touchEnded(at(x, 24));
        }
    };
    tap(22);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    f->setEnabled(false);
    tap(22);
    EXPECT_EQ(back, 1);
    b->setVisible(false);
    // With f disabled and b hidden, nothing at x 22 can claim the touch, so back stays at 1.
    tap(22);
    EXPECT_EQ(back, 1);
    menu->setVisible(false);
    // Enabling f again leaves the hidden menu as the one reason for refusing the touch.
    f->setEnabled(true);
    EXPECT_FALSE(menu->touchBegan(at(22, 24)));
}

// The level's Go button: mirrored with a negative X scale, no selected picture.
TEST_F(MenuTest, MirroredItemStillHitsItsBox) {
    int hits = 0;
    auto it = item(32, hits, false);
    // Mirroring about the centre keeps the box at x 22..42 but swaps its left and right edges. The
    // press at 24 and the release at 40 are both inside.
    it->setScaleX(-1);
    auto menu = Menu::create({it});
    ASSERT_TRUE(menu->touchBegan(at(24, 24)));
    EXPECT_TRUE(colorNear(atDesign(render(*menu), 24, 24), kRed));
    menu->touchEnded(at(40, 26));
    EXPECT_EQ(hits, 1);
}

TEST_F(MenuTest, ACallbackMayRemoveTheMenu) {
    auto root = Node::create();
    auto menu = Menu::create();
    root->addChild(menu);
    auto normal = Sprite::createWithTexture(renderer().createTexture(Image(20, 10, kRed)));
    auto it = MenuItem::create(normal, nullptr, [&](MenuItem*) { root->removeAllChildren(); });
    it->setPosition(20, 24);
    menu->addChild(it);
    // After the resets root holds the menu and the menu holds the item. The callback therefore
    // drops the last outside references while touchEnded() is still running on that menu.
    Menu* raw = menu.get();
    menu.reset();
    it.reset();
    ASSERT_TRUE(raw->touchBegan(at(20, 24)));
    raw->touchEnded(at(20, 24));  // ASan watches this
    EXPECT_TRUE(root->children().empty());
}

}  // namespace qb::test
