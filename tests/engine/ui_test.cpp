/*
 * Checks how a button answers touches, and how an image view and a loading bar derive their size
 * and visible part from a picture. A touch goes from touch() into the stage's dispatcher, then on
 * to the button's handler, which appends to events, and to a listener on the scene, which counts
 * in reachedBehind. Those two records are the evidence in the button tests, so a test that loops
 * over cases empties the ones it checks before each case. touch() also ticks the stage, so checks
 * see the state one frame after the touch. The picture tests set properties and read back sizes,
 * rectangles and rendered pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "tests/support/RenderFixture.h"

namespace qb {
namespace {

// Selects one of the dispatcher's four entry points in touch(). What the button reports is a
// separate type, because the two can differ: an Ended outside the button comes back as Canceled.
enum class Phase { Began, Moved, Ended, Cancelled };

struct Step {
    Phase phase;
    Vec2 at;
    bool pressedAfter;  // the pressed picture shows after this step
};

// A button of 40 x 20 at (100, 100) (its box: 80..120 x 90..110) on a layer of a running scene,
// with a scene listener behind it that records the touches that get past the button.
class ButtonTest : public test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        RefPtr<Texture> tex = renderer().createTexture(Image(40, 40, test::kWhite));
        // Both frames are cut from one 40 x 40 texture, rows 0..19 and 20..39, and have the same
        // size, so pressing never changes the button's box. Their names are what tells them apart
        // in the checks.
        normal = SpriteFrame::create(tex, {0, 0, 40, 20}, "btn.png");
        pressed = SpriteFrame::create(tex, {0, 20, 40, 20}, "btn1.png");

        scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        button = Button::create();
        button->setPictures(normal, pressed);
        button->setPosition(100, 100);
        button->setTouchHandler([this](Widget* sender, TouchEventType type) {
            // Compares with the fixture's own reference, so a test that resets button has to
            // install another handler first.
            EXPECT_EQ(sender, button.get());
            events.push_back(type);
        });
        layer->addChild(button);

        auto behind = TouchListener::create();
        behind->onBegan = [this](const Touch&) {
            ++reachedBehind;
            // Refusing the touch means this listener only counts beginnings: a whole tap that gets
            // past the button adds 1, not 2.
            return false;
        };
        scene->addListener(behind);
        stage().run(scene);
        stage().tick(1.0f / 60);
    }

    void touch(Phase phase, Vec2 at) {
        // Each step carries the same leading 1, so the phases of a press belong together, and puts
        // the one point in all three places.
        std::vector<Touch> t{Touch{1, at, at, at}};
        EventDispatcher& in = stage().input();
        switch (phase) {
            case Phase::Began:
                in.touchesBegan(t);
                break;
            case Phase::Moved:
                in.touchesMoved(t);
                break;
            case Phase::Ended:
                in.touchesEnded(t);
                break;
            case Phase::Cancelled:
                in.touchesCancelled(t);
                break;
        }
        stage().tick(1.0f / 60);
    }

    void tap(Vec2 at) {
        touch(Phase::Began, at);
        touch(Phase::Ended, at);
    }

    RefPtr<SpriteFrame> normal, pressed;
    RefPtr<Scene> scene;
    RefPtr<Layer> layer;
    RefPtr<Button> button;
    std::vector<TouchEventType> events;
    int reachedBehind = 0;
};

using E = TouchEventType;

TEST_F(ButtonTest, ReportsEachPhaseAndShowsThePressedPictureWhileInside) {
    // The point edge is the box's far corner, 100 + 20 by 100 + 10, and counts as inside.
    const Vec2 in{100, 100}, edge{120, 110}, out{200, 100};
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<E> events;
    };
    // Leaving the button does not end the press. In "released outside" the move to (200, 100) is
    // still reported as Moved but puts the normal picture back, and the release there becomes
    // Canceled. In "out and back in" the second move shows the pressed picture again, so the
    // release counts as Ended. A touch that began outside reports nothing, even when it is
    // released inside.
    const std::vector<Case> cases = {
        {"released inside",
         {{Phase::Began, in, true}, {Phase::Ended, in, false}},
         {E::Began, E::Ended}},
        {"released on the edge",
         {{Phase::Began, edge, true}, {Phase::Ended, edge, false}},
         {E::Began, E::Ended}},
        {"released outside",
         {{Phase::Began, in, true}, {Phase::Moved, out, false}, {Phase::Ended, out, false}},
         {E::Began, E::Moved, E::Canceled}},
        {"out and back in",
         {{Phase::Began, in, true},
          {Phase::Moved, out, false},
          {Phase::Moved, in, true},
          {Phase::Ended, in, false}},
         {E::Began, E::Moved, E::Moved, E::Ended}},
        {"cancelled by the platform",
         {{Phase::Began, in, true}, {Phase::Cancelled, in, false}},
         {E::Began, E::Canceled}},
        {"began outside", {{Phase::Began, out, false}, {Phase::Ended, in, false}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        for (const Step& s : c.steps) {
            touch(s.phase, s.at);
            EXPECT_EQ(button->isPressed(), s.pressedAfter);
            EXPECT_EQ(button->shownFrame()->name(), s.pressedAfter ? "btn1.png" : "btn.png");
        }
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(ButtonTest, SwallowsTheTouchesItTakesUnlessToldNot) {
    // A tap at (300, 300) misses the button, so it reaches the scene listener although swallowing
    // is on. With swallowing off, a tap at (100, 100) is seen by both: the button still reports
    // Began and Ended, and behind is 1.
    struct Case {
        bool swallow;
        Vec2 at;
        int behind;
        std::vector<E> events;
    };
    for (const Case& c :
         {Case{true, {100, 100}, 0, {E::Began, E::Ended}}, Case{true, {300, 300}, 1, {}},
          Case{false, {100, 100}, 1, {E::Began, E::Ended}}}) {
        SCOPED_TRACE(c.swallow ? "swallowing" : "passing on");
        events.clear();
        reachedBehind = 0;
        button->setSwallowTouches(c.swallow);
        tap(c.at);
        EXPECT_EQ(reachedBehind, c.behind);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(ButtonTest, WorksOnAPausedParentAndInAPausedScene) {
    struct Case {
        const char* what;
        bool pauseLayer, pauseScene;
    };
    // Only the ancestors are paused here, and the button must still act. Pausing the button itself
    // does stop it, as the next test's "itself paused" case checks.
    for (const Case& c : {Case{"paused parent", true, false}, Case{"paused scene", false, true},
                          Case{"both", true, true}}) {
        SCOPED_TRACE(c.what);
        events.clear();
        if (c.pauseLayer) {
            layer->pause();
        }
        if (c.pauseScene) {
            scene->pause();
        }
        tap({100, 100});
        EXPECT_EQ(events, (std::vector<E>{E::Began, E::Ended}));
        // Both are resumed whichever was paused, so the next case starts from a running layer and
        // scene.
        layer->resume();
        scene->resume();
    }
}

TEST_F(ButtonTest, TakesNothingWhenItCannotActAndLetsTheTouchThrough) {
    struct Case {
        const char* what;
        // Takes the button and layer as arguments, so the table's lambdas need to capture nothing
        // from the fixture.
        std::function<void(Button&, Layer&)> block;
    };
    const std::vector<Case> cases = {
        {"invisible", [](Button& b, Layer&) { b.setVisible(false); }},
        {"invisible parent", [](Button&, Layer& l) { l.setVisible(false); }},
        {"touch disabled", [](Button& b, Layer&) { b.setTouchEnabled(false); }},
        {"disabled", [](Button& b, Layer&) { b.setEnabled(false); }},
        {"itself paused", [](Button& b, Layer&) { b.pause(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        reachedBehind = 0;
        c.block(*button, *layer);
        tap({100, 100});
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(reachedBehind, 1);
        // Undoes every kind of block, not just the one applied; otherwise a later case could pass
        // because of an earlier one.
        button->setVisible(true);
        layer->setVisible(true);
        button->setTouchEnabled(true);
        button->setEnabled(true);
        button->resume();
    }
}

TEST_F(ButtonTest, HiddenWhileHeldIsNoPress) {
    touch(Phase::Began, {100, 100});
    button->setVisible(false);
    touch(Phase::Ended, {100, 100});
    // The finger lifts inside the box, yet the press must not count as a click, since the button
    // was hidden by then. Comparing the whole list also rules out a second Canceled.
    EXPECT_EQ(events, (std::vector<E>{E::Began, E::Canceled}));
}

TEST_F(ButtonTest, AHandlerMayRemoveItsButton) {
    // Replaces the fixture's handler, whose sender check would compare with a null button after
    // the reset below.
    button->setTouchHandler([this](Widget* sender, TouchEventType type) {
        events.push_back(type);
        if (type == E::Ended) {
            // Takes the button out of its layer, the remaining owner, while the button's own
            // callback is still running, so the dispatch has to survive the removal.
            sender->removeFromParent();
        }
    });
    button.reset();  // the layer owns it alone now
    tap({100, 100});
    EXPECT_EQ(events, (std::vector<E>{E::Began, E::Ended}));
    EXPECT_EQ(layer->children().size(), 0u);
    tap({100, 100});
    // The first tap was swallowed and added nothing; the second finds no button at the same spot
    // and goes through, giving 1 in total.
    EXPECT_EQ(reachedBehind, 1);
}

TEST_F(ButtonTest, AcceptsASecondSceneAfterPushAndPop) {
    // The pushed scene is empty, so a tap that still produced an event could only come from the
    // covered button.
    stage().push(Scene::create());
    stage().tick(1.0f / 60);
    tap({100, 100});
    EXPECT_TRUE(events.empty()) << "a covered scene takes no touches";
    stage().pop();
    stage().tick(1.0f / 60);
    tap({100, 100});
    EXPECT_EQ(events, (std::vector<E>{E::Began, E::Ended}));
}

class PictureTest : public test::RenderFixture {};

TEST_F(PictureTest, ImageViewSizeFollowsItsFrame) {
    RefPtr<Texture> tex = renderer().createTexture(Image(32, 32));
    RefPtr<ImageView> view = ImageView::create();
    view->setSpriteFrame(SpriteFrame::create(tex, {0, 0, 10, 20}, "a.png"));
    view->setPosition(50, 50);
    EXPECT_EQ(view->contentSize(), Size(10, 20));
    view->setSpriteFrame(SpriteFrame::create(tex, {0, 0, 30, 8}, "b.png"));
    EXPECT_EQ(view->contentSize(), Size(30, 8));
    EXPECT_EQ(view->pictureName(), "b.png");
    // The box is worked out from the new size around (50, 50): 50 - 30 / 2 = 35 and 50 - 8 / 2 =
    // 46.
    EXPECT_EQ(view->boundingBox(), Rect(35, 46, 30, 8)) << "stays centred on its anchor";
}

TEST_F(PictureTest, LoadingBarShowsItsPercentFromEitherSide) {
    using D = LoadingBar::Direction;
    // quadrants(8): 16 x 16, red top-left, green top-right, blue bottom-left, yellow bottom-right.
    RefPtr<Texture> tex = renderer().createTexture(quadrants(8));
    // The part keeps the bar's full height and takes percent of its width from the chosen side. At
    // 50 from the right, 8 of 16 columns remain, starting at 16 - 8 = 8; at 0 from the right the
    // empty part starts at 16. Values outside 0..100 are clamped, so 150 gives the same as 100 and
    // -5 the same as 0. Black is where nothing of the bar is drawn.
    struct Case {
        float percent;
        D direction;
        Rect part;
        Color4 left, right;  // the pixels in the bar's upper row, left and right of its middle
    };
    const Case cases[] = {
        {50, D::Left, {0, 0, 8, 16}, test::kRed, test::kBlack},
        {50, D::Right, {8, 0, 8, 16}, test::kBlack, test::kGreen},
        {100, D::Left, {0, 0, 16, 16}, test::kRed, test::kGreen},
        {0, D::Right, {16, 0, 0, 16}, test::kBlack, test::kBlack},
        {150, D::Left, {0, 0, 16, 16}, test::kRed, test::kGreen},
        {-5, D::Left, {0, 0, 0, 16}, test::kBlack, test::kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + (c.direction == D::Left ? " left" : " right"));
        RefPtr<LoadingBar> bar = LoadingBar::create();
        bar->setSpriteFrame(SpriteFrame::create(tex, {0, 0, 16, 16}, "bar.png"));
        bar->setAnchor({0, 0});
        bar->setPercent(c.percent);
        // Set after the percent, so a change of direction must keep the share already given and
        // move the part to the other side.
        bar->setDirection(c.direction);
        // The full size stays the same at every percent; only the shown part shrinks.
        EXPECT_EQ(bar->contentSize(), Size(16, 16));
        EXPECT_EQ(bar->shownPart(), c.part);
        Image img = render(*bar);
        // Design y up: the bar's upper half is pixel rows 32..39 of the 48-row frame.
        EXPECT_EQ(img.at(4, 36), c.left);
        // Column 12 is in the middle of the right half, columns 8..15, as column 4 is of the left
        // half, so neither sample touches the border between the colours.
        EXPECT_EQ(img.at(12, 36), c.right);
    }
}

}  // namespace
}  // namespace qb
