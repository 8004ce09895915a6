/*
 * Exercises the small helpers the levels share: boxes and strips for hit tests, the fling offset,
 * numbered picture names and lists, the widget finder and the drag that glides back to its rest.
 * Most tests run a table of cases under a trace that names the failing one. The geometry and name
 * checks are plain calls, while the drag tests put a node in a running scene, because the glide
 * advances as the clock is stepped. Log lines are captured where a helper has to report what it
 * could not find.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/actions/CallFunc.h"
#include "engine/actions/Easing.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Widget.h"
#include "game/kit/Boxes.h"
#include "game/kit/Fling.h"
#include "game/kit/Frames.h"
#include "game/kit/RestDrag.h"
#include "game/kit/WidgetFinder.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/TableCase.h"

namespace {

using namespace game;
using qb::test::PrintTo;

class KitTest : public game::test::FrameFixture {
protected:
    // A node of `size` at `at` inside a parent standing at (100, 50).
    qb::Node* placed(qb::Size size, qb::Vec2 at, qb::Vec2 scale = {1, 1}) {
        // The member keeps the parent, and through it the returned node, alive. The next call
        // replaces it, so a pointer from an earlier call must not be used after that.
        parent_ = qb::Node::create();
        parent_->setPosition(100, 50);
        auto node = qb::Node::create();
        node->setContentSize(size);
        node->setPosition(at);
        node->setScale(scale.x, scale.y);
        parent_->addChild(node);
        return node.get();
    }
    qb::RefPtr<qb::Node> parent_;
};

TEST_F(KitTest, ABoxIsTheUnscaledSizeCentredOnThePositionInWindowSpace) {
    struct Case {
        const char* what;
        qb::Vec2 scale;
    } cases[] = {{"plain", {1, 1}}, {"mirrored", {-1, 1}}, {"scaled and mirrored", {-2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qb::Node* node = placed({40, 20}, {10, 10}, c.scale);
        // The centre is (100, 50) + (10, 10) = (110, 60), and half of 40 by 20 taken off gives
        // (90, 50). Neither the enlarged nor the mirrored scale changes this.
        EXPECT_EQ(kit::boxOf(*node), qb::Rect(90, 50, 40, 20));
        EXPECT_EQ(kit::boxAt(*node, {30, 10}), qb::Rect(110, 50, 40, 20)) << "before a move";
        // In the parent's own space the (100, 50) offset drops out: (10, 10) less (20, 10) is
        // (-10, 0).
        EXPECT_EQ(kit::boxIn(*node, *parent_), qb::Rect(-10, 0, 40, 20));
    }
}

TEST_F(KitTest, BoxesMeetWhenTheyTouchAndNotWhenApart) {
    const qb::Rect a{0, 0, 10, 10};
    struct Case {
        const char* what;
        qb::Rect b;
        bool meet;
    } cases[] = {
        {"overlapping", {5, 5, 10, 10}, true},
        {"sharing the right edge", {10, 0, 10, 10}, true},
        {"sharing the top edge", {0, 10, 10, 10}, true},
        {"touching at a corner", {10, 10, 5, 5}, true},
        {"0.01 to the right", {10.01f, 0, 10, 10}, false},
        {"0.01 above", {0, 10.01f, 10, 10}, false},
        {"inside", {2, 2, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kit::meets(a, c.b), c.meet);
        EXPECT_EQ(kit::meets(c.b, a), c.meet);
    }
    EXPECT_TRUE(kit::inside(a, {10, 10})) << "a corner is inside";
    EXPECT_FALSE(kit::inside(a, {10.01f, 5}));
}

TEST_F(KitTest, StripsLieInsideTheirBox) {
    // With this box the top strip starts at 20 + 50 - 5 = 65 and the right one at 10 + 100 - 7 =
    // 103. The strips around a line take half their thickness, so 3 about y = 40 runs from 37 to
    // 43, while boxAround takes the full width and height.
    const qb::Rect box{10, 20, 100, 50};
    struct Case {
        const char* what;
        qb::Rect strip;
        qb::Rect expected;
    } cases[] = {
        {"top", kit::topStrip(box, 5), {10, 65, 100, 5}},
        {"bottom", kit::bottomStrip(box, 5), {10, 20, 100, 5}},
        {"left", kit::leftStrip(box, 7), {10, 20, 7, 50}},
        {"right", kit::rightStrip(box, 7), {103, 20, 7, 50}},
        {"around y = 40", kit::stripAroundY(box, 40, 3), {10, 37, 100, 6}},
        {"around x = 60", kit::stripAroundX(box, 60, 4), {56, 20, 8, 50}},
        {"a box around a centre", kit::boxAround({0, 0}, 4, 2), {-2, -1, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.strip, c.expected);
    }
}

TEST_F(KitTest, AFlingGoesItsReachAcrossAlongTheFingersSlope) {
    struct Case {
        const char* what;
        qb::Vec2 drag, offset;
    } cases[] = {
        {"up and to the left", {-150, 90}, {-250, 150}},
        {"down and to the right", {160, -40}, {250, -62.5f}},
        {"level counts as down", {150, 0}, {250, 0}},
        {"straight up", {0, 150}, {0, 250}},
        {"straight down", {0, -150}, {0, -250}},
        {"steeper than it is wide", {50, 100}, {250, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reach is the sideways distance, not the length: (-150, 90) is scaled by 250 / 150 to
        // (-250, 150), and the steep (50, 100) goes as far as 500 up. A drag with no sideways part
        // has no slope to follow, so the reach is then taken straight up or down.
        qb::Vec2 got = kit::flingOffset(c.drag, 250);
        EXPECT_FLOAT_EQ(got.x, c.offset.x);
        EXPECT_FLOAT_EQ(got.y, c.offset.y);
    }
}

TEST_F(KitTest, FrameNamesFollowThePatternAndCycle) {
    const std::string longStem(60, 'x');
    struct Name {
        const char* what;
        std::string pattern;
        int n;
        std::string name;
    } names[] = {
        {"a number", "kusi%d.png", 3, "kusi3.png"},
        {"two digits", "soudeng%d.png", 12, "soudeng12.png"},
        {"no number", "ren2xing.png", 4, "ren2xing.png"},
        {"past a short string", "souzihujiu%d.png", 4, "souzihujiu4.png"},
        {"only the first %d", "a%db%d.png", 7, "a7b%d.png"},
        {"at the start, negative", "%d.png", -12, "-12.png"},
        {"longer than the room", longStem + "%d.png", 2147483647, longStem + "2147483647.png"},
    };
    for (const Name& c : names) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kit::frameName(c.pattern, c.n), c.name);
        EXPECT_EQ(kit::FrameName(c.pattern, c.n).view(), c.name);
    }
    struct Case {
        const char* what;
        int n, count, next;
    } cases[] = {{"on", 1, 4, 2}, {"to the last", 3, 4, 4}, {"wraps", 4, 4, 1}, {"one", 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frames count from 1, so 4 of 4 goes back to 1 and not to 0.
        EXPECT_EQ(kit::nextFrame(c.n, c.count), c.next);
    }
}

TEST_F(KitTest, AFrameListNamesEveryMissingFrameInOneLine) {
    ASSERT_TRUE(stage().frames().addSheet("level/3/level3.plist"));
    qb::LogCapture log;
    kit::FrameList whole = kit::frameList("Level3", "kuang%d.png", 4);
    EXPECT_EQ(whole.size(), 4u);
    EXPECT_EQ(log.lineCount(), 0);
    // The numbers run from 3 to 7, both ends included. Frames 3 and 4 exist, yet the three gaps
    // empty the whole list, and they share one log line.
    kit::FrameList cut = kit::frameList("Level3", "kuang%d.png", 7, 3);
    EXPECT_TRUE(cut.empty()) << "a list with a gap is no list";
    ASSERT_EQ(log.lineCount(), 1);
    EXPECT_EQ(log.lines()[0].text,
              "Level3: no loaded sheet has the frames kuang5.png, kuang6.png, kuang7.png");

    auto view = qb::ImageView::create();
    EXPECT_TRUE(kit::showFrame(*view, "kuang%d.png", 2));
    EXPECT_EQ(view->pictureName(), "kuang2.png");
    EXPECT_FALSE(kit::showFrame(*view, "kuang%d.png", 9));
    EXPECT_EQ(view->pictureName(), "kuang2.png") << "a missing frame leaves the picture";

    // Level 16's caller: a name past a short string, shown by number each step.
    ASSERT_TRUE(stage().frames().addSheet("level/16/level16.plist"));
    for (auto [n, name] : {std::pair{3, "souzihujiu3.png"}, {1, "souzihujiu1.png"}}) {
        ASSERT_TRUE(kit::showFrame(*view, "souzihujiu%d.png", n));
        EXPECT_EQ(view->pictureName(), name);
    }
}

TEST_F(KitTest, TheFinderReportsEveryMissingWidgetOfTheLayout) {
    auto root = qb::Widget::create();
    auto image = qb::ImageView::create();
    image->setName("Image_a");
    root->addChild(image);
    qb::LogCapture log;
    kit::WidgetFinder find(*root, "level/x/x_1.ExportJson");
    EXPECT_EQ(find.as<qb::ImageView>("Image_a"), image.get());
    EXPECT_EQ(find("Image_b"), nullptr);
    EXPECT_EQ(find.as<qb::ImageView>("Image_c"), nullptr);
    EXPECT_FALSE(find.complete());
    // Two failed lookups give one line, so the finder has to gather the names rather than log at
    // each lookup.
    ASSERT_EQ(log.lineCount(), 1);
    EXPECT_EQ(log.lines()[0].text, "level/x/x_1.ExportJson: no widget Image_b, Image_c");
}

TEST_F(KitTest, ARestDragFollowsTheFingerFromItsRestAndGlidesHome) {
    struct Case {
        const char* what;
        kit::RestDrag::Axes axes;
        qb::Vec2 followed;
    } cases[] = {
        {"both axes", kit::RestDrag::Axes::Both, {130, 70}},
        {"x only", kit::RestDrag::Axes::XOnly, {130, 50}},
        {"y only", kit::RestDrag::Axes::YOnly, {100, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        auto scene = qb::Scene::create();
        auto node = qb::Node::create();
        node->setPosition(100, 50);
        scene->addChild(node);
        hs().run(scene);
        kit::RestDrag drag(*node, c.axes);
        drag.grab({500, 300});
        // With both axes the node goes to (110, 60) here, but the returned value is the position
        // it left. The next follow is again counted from the grab at (500, 300), so (530, 320)
        // puts the node (30, 20) off its rest, cut to one axis where the case asks for it.
        EXPECT_EQ(drag.follow({510, 310}), qb::Vec2(100, 50)) << "where it was before";
        drag.follow({530, 320});
        EXPECT_EQ(node->position(), c.followed);
        int called = 0;
        drag.glideHome(0.6f, qb::easing::sineOut, qb::CallFunc::create([&] { ++called; }));
        hs().seconds(0.3);
        EXPECT_NE(node->position(), qb::Vec2(100, 50));
        // 0.3 and 0.35 make 0.65 s, just past the 0.6 s glide, so the node is home and the
        // callback has run once.
        hs().seconds(0.35);
        EXPECT_EQ(node->position(), qb::Vec2(100, 50));
        EXPECT_EQ(called, 1);
    }
}

TEST_F(KitTest, AGrabEndsTheGlideAndTheRestCanMove) {
    auto scene = qb::Scene::create();
    auto node = qb::Node::create();
    node->setPosition(100, 50);
    scene->addChild(node);
    hs().run(scene);
    kit::RestDrag drag(*node);
    drag.grab({0, 0});
    drag.follow({200, 0});
    drag.glideHome(0.6f, qb::easing::sineOut);
    hs().seconds(0.3);
    qb::Vec2 caught = node->position();
    drag.grab({0, 0});
    // 0.3 and 0.5 s are longer than the whole glide, so one still running would have brought the
    // node home by now.
    hs().seconds(0.5);
    EXPECT_EQ(node->position(), caught) << "the finger holds it where it was caught";
    // The rest moves to where the node was caught while the second grab's finger point stays (0,
    // 0), so a finger at (10, 0) puts the node 10 to the right of there.
    drag.restHere();
    drag.follow({10, 0});
    EXPECT_EQ(node->position(), caught + qb::Vec2(10, 0));
}

}  // namespace
