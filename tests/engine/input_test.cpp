/*
 * Feeds touches, keys and accelerometer readings to a headless stage and checks which listeners
 * hear them, and in what order. A typical test hangs listeners on a scene's nodes, sends input and
 * compares everything the callbacks wrote with the full expected list, so an extra or misplaced
 * call fails as surely as a missing one. Input waits in a queue until a tick hands it out. The
 * single-touch helpers tick by themselves, while tests that need several touches in one event or
 * tick go to the host or the dispatcher and tick explicitly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "tests/support/HeadlessStage.h"

namespace qb {
namespace {

using test::HeadlessStage;

// A single-touch listener that writes "<name> <phase>" for every call it gets.
struct Recorder {
    // The callbacks made below hold a pointer to this Recorder, so it has to outlive their
    // listeners and must not be copied or moved. The tests declare it before the HeadlessStage,
    // which is therefore destroyed first.
    std::vector<std::string> lines;

    // `claims` becomes the answer of onBegan, which decides whether the listener hears the rest of
    // that touch. Both it and `name` are captured by value because the callbacks run after this
    // call has returned.
    RefPtr<TouchListener> touch(const std::string& name, bool claims, bool swallows = false) {
        auto l = TouchListener::create();
        l->swallow = swallows;
        l->onBegan = [this, name, claims](const Touch&) {
            lines.push_back(name + " began");
            return claims;
        };
        l->onMoved = [this, name](const Touch&) { lines.push_back(name + " moved"); };
        l->onEnded = [this, name](const Touch&) { lines.push_back(name + " ended"); };
        l->onCancelled = [this, name](const Touch&) { lines.push_back(name + " cancelled"); };
        return l;
    }
    RefPtr<MultiTouchListener> multi(const std::string& name) {
        auto l = MultiTouchListener::create();
        // Makes one callback per phase: the outer call fixes `phase`, the inner one runs for each
        // event and adds the ids in the order received. Touches 5 and 2 give "multi began 5 2" for
        // a listener named "multi".
        auto note = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<Touch>& ts) {
                std::string ids;
                for (const Touch& t : ts) {
                    ids += " " + std::to_string(t.id);
                }
                lines.push_back(name + " " + phase + ids);
            };
        };
        l->onBegan = note("began");
        l->onMoved = note("moved");
        l->onEnded = note("ended");
        l->onCancelled = note("cancelled");
        return l;
    }
};

Node* child(Node* parent, int z, const std::string& name) {
    auto n = Node::create();
    n->setName(name);
    Node* raw = n.get();
    parent->addChild(n, z);
    // The parent's reference keeps the node alive once `n` is gone, so the raw pointer is good
    // only until the node is removed from its parent.
    return raw;
}

// A full touch: down, a move, up, one tick each.
void stroke(HeadlessStage& hs, int id = 0) {
    hs.press({10, 10}, id);
    hs.drag({20, 20}, id);
    hs.release({20, 20}, id);
}

// Every node gets a listener that notes its name and refuses the touch, so one tap travels the
// whole path. With z values top 5, first 2, second 1 and back -1, the nearest comes first.
TEST(Touches, TravelFrontToBackInDrawingOrderWithTheSceneLast) {
    std::vector<std::string> order;
    HeadlessStage hs;
    auto* scene = hs.run(Scene::create());
    Node* back = child(scene, -1, "back");
    Node* first = child(scene, 1, "first");
    Node* second = child(scene, 1, "second");  // same z, later: in front of "first"
    Node* top = child(scene, 5, "top");
    child(top, -3, "underTop");  // drawn before its parent, so touched after it
    // The highest z of all, so it would head the list if visibility were ignored. Its child is
    // itself visible and stays out only because the parent is hidden.
    Node* hidden = child(scene, 9, "hidden");
    child(hidden, 0, "inHidden");
    hidden->setVisible(false);
    first->setLocalZOrder(2);  // re-sorted: now in front of "second"

    std::function<void(Node*)> hang = [&](Node* n) {
        auto l = TouchListener::create();
        std::string name = n->name().empty() ? "scene" : n->name();
        l->onBegan = [&order, name](const Touch&) {
            order.push_back(name);
            return false;
        };
        n->addListener(l);
        for (auto& c : n->children()) {
            hang(c.get());
        }
    };
    hang(scene);
    (void)back;
    (void)second;

    hs.tap({1, 1});
    EXPECT_EQ(order,
              (std::vector<std::string>{"top", "underTop", "first", "second", "back", "scene"}));
}

TEST(Touches, ClaimsAndSwallowingDecideWhoHearsTheRest) {
    struct Case {
        const char* what;
        bool frontClaims, frontSwallows;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"refused: only the began reaches the refuser, the rest goes on",
         false,
         false,
         {"front began", "back began", "multi began 0", "back moved", "multi moved 0", "back ended",
          "multi ended 0"}},
        {"claimed without swallowing: both claimers hear it all",
         true,
         false,
         {"front began", "back began", "multi began 0", "front moved", "back moved",
          "multi moved 0", "front ended", "back ended", "multi ended 0"}},
        {"claimed and swallowed: nothing further back hears it",
         true,
         true,
         {"front began", "front moved", "front ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder rec;
        HeadlessStage hs;
        auto* scene = hs.run(Scene::create());
        // The listeners are added in the reverse of the expected order, so a dispatcher that
        // simply followed the order of adding would fail.
        scene->addListener(rec.multi("multi"));
        child(scene, 0, "back")->addListener(rec.touch("back", true));
        child(scene, 1, "front")->addListener(rec.touch("front", c.frontClaims, c.frontSwallows));
        stroke(hs);
        EXPECT_EQ(rec.lines, c.expected);
    }
}

// Each step supplies only an id and a position; `start` and `previous` are filled in by the
// dispatcher. The release shows all three at once: start (10, 20) from the press, previous (30,
// 40) from the drag, and its own location (35, 45).
TEST(Touches, TheDispatcherKeepsWhereATouchStartedAndWhereItWas) {
    HeadlessStage hs;
    auto* scene = hs.run(Scene::create());
    std::vector<Touch> seen;
    auto l = TouchListener::create();
    l->onBegan = [&](const Touch& t) {
        seen.push_back(t);
        return true;
    };
    l->onMoved = [&](const Touch& t) { seen.push_back(t); };
    l->onEnded = [&](const Touch& t) { seen.push_back(t); };
    scene->addListener(l);
    hs.press({10, 20}, 7);
    hs.drag({30, 40}, 7);
    hs.release({35, 45}, 7);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].id, 7);
    EXPECT_EQ(seen[2].start, Vec2(10, 20));
    EXPECT_EQ(seen[2].previous, Vec2(30, 40));
    EXPECT_EQ(seen[2].location, Vec2(35, 45));
}

TEST(Touches, OnlyActiveEnabledListenersAct) {
    struct Case {
        const char* what;
        std::function<void(Node*, TouchListener*)> set;
        bool acts;
    };
    const Case cases[] = {
        {"active", [](Node*, TouchListener*) {}, true},
        {"node paused", [](Node* n, TouchListener*) { n->pause(); }, false},
        {"parent paused: pause is the node's own",
         [](Node* n, TouchListener*) { n->parent()->pause(); }, true},
        {"listener disabled", [](Node*, TouchListener* l) { l->setEnabled(false); }, false},
        {"node off the stage", [](Node* n, TouchListener*) { n->onExit(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder rec;
        HeadlessStage hs;
        auto* scene = hs.run(Scene::create());
        Node* n = child(scene, 0, "n");
        auto l = rec.touch("n", true);
        n->addListener(l);
        c.set(n, l.get());
        hs.tap({1, 1});
        EXPECT_EQ(!rec.lines.empty(), c.acts);
    }
}

TEST(Touches, AClaimerThatLeavesOrDiesMidTouchHearsNoMore) {
    const bool destroy[] = {false, true};
    for (bool dies : destroy) {
        SCOPED_TRACE(dies ? "destroyed" : "removed and kept");
        Recorder rec;
        HeadlessStage hs;
        auto* scene = hs.run(Scene::create());
        // A second reference beside the parent's. Removing the node therefore leaves it alive, and
        // only the reset in the "destroyed" pass drops the last reference.
        RefPtr<Node> keep = Node::create();
        scene->addChild(keep);
        keep->addListener(rec.touch("n", true));
        hs.press({1, 1});
        keep->removeFromParent();
        if (dies) {
            keep.reset();
        }
        hs.drag({2, 2});
        if (!dies) {
            scene->addChild(keep);  // back on the stage, but the touch is no longer its
        }
        hs.release({2, 2});
        // Not even a cancel is heard: leaving the stage ends the claim silently, unlike a scene
        // change, which does call onCancelled.
        EXPECT_EQ(rec.lines, std::vector<std::string>{"n began"});
    }
}

TEST(Touches, ACallbackMayRemoveWhatTheTouchWouldReachNext) {
    Recorder rec;
    HeadlessStage hs;
    auto* scene = hs.run(Scene::create());
    Node* back = child(scene, 0, "back");
    back->addListener(rec.touch("back", true));
    Node* front = child(scene, 1, "front");
    auto l = TouchListener::create();
    // Runs while the press is still being handed out. It destroys the node next in line and
    // unhangs its own listener, which the local `l` keeps alive. It may run only once, as `back`
    // dangles afterwards.
    l->onBegan = [&](const Touch&) {
        back->removeFromParent();  // destroyed here
        front->removeAllListeners();
        return true;
    };
    front->addListener(l);
    stroke(hs);
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_EQ(hs.stage().input().listenerCount(), 0);
}

TEST(Touches, MultiTouchGetsTheUnswallowedTouchesOfAnEventInPlatformOrder) {
    Recorder rec;
    HeadlessStage hs;
    auto* scene = hs.run(Scene::create());
    scene->addListener(rec.multi("multi"));
    auto grab = TouchListener::create();
    grab->swallow = true;
    // Swallowing applies only to a touch that was claimed. Finger 4 is taken and stops here, while
    // 5 and 2 are refused and pass on to the scene.
    grab->onBegan = [](const Touch& t) { return t.id == 4; };
    child(scene, 1, "grab")->addListener(grab);

    // One event with three touches whose ids are not in numeric order: the expected "5 2" would
    // turn into "2 5" if the dispatcher sorted them.
    hs.host().touchesDown({{5, {1, 1}}, {4, {2, 2}}, {2, {3, 3}}});
    hs.ticks(1);
    hs.host().touchesMove({{2, {4, 4}}, {4, {5, 5}}});
    hs.ticks(1);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"multi began 5 2", "multi moved 2"}));
}

TEST(Touches, ASceneChangeCancelsTheTouchesInProgress) {
    const Transition kinds[] = {Transition::none(), Transition::fade(0.4f)};
    for (const Transition& t : kinds) {
        SCOPED_TRACE(t.kind == Transition::Kind::None ? "no transition" : "fade");
        Recorder rec;
        HeadlessStage hs;
        auto* scene = hs.run(Scene::create());
        scene->addListener(rec.touch("old", true));
        scene->addListener(rec.multi("multi"));
        hs.press({1, 1});
        auto next = Scene::create();
        next->addListener(rec.touch("new", true));
        hs.stage().replace(next, t);
        hs.ticks(1);
        hs.drag({2, 2});
        hs.release({2, 2});
        // The drag and release come after the change, yet nobody hears them: the old listeners
        // have had their cancel, and the new scene does not inherit a touch it never saw begin.
        EXPECT_EQ(rec.lines, (std::vector<std::string>{"old began", "multi began 0",
                                                       "old cancelled", "multi cancelled 0"}));
    }
}

TEST(Touches, NoInputReachesEitherSceneDuringATransition) {
    Recorder rec;
    HeadlessStage hs;
    auto* scene = hs.run(Scene::create());
    scene->addListener(rec.touch("old", true));
    auto next = Scene::create();
    next->addListener(rec.touch("new", true));
    int keys = 0;
    auto kl = KeyListener::create();
    kl->onReleased = [&](KeyCode) { ++keys; };
    next->addListener(kl);
    hs.stage().replace(next, Transition::fade(0.4f));
    hs.ticks(1);
    stroke(hs);
    hs.key(KeyCode::Back);
    // Confirms that the input above really fell inside the fade; otherwise the two checks that
    // follow would prove nothing.
    EXPECT_TRUE(hs.stage().inTransition());
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_EQ(keys, 0);

    // Part of the fade has already run, so another 0.4 seconds is enough to end it. Input then
    // reaches the new scene, which shows that the earlier silence came from the transition and not
    // from the listeners.
    hs.seconds(0.4);
    ASSERT_FALSE(hs.stage().inTransition());
    hs.tap({1, 1});
    hs.key(KeyCode::Back);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"new began", "new ended"}));
    EXPECT_EQ(keys, 1);
}

// A tap that asks for another screen ends what the old one hears: the rest of that tick's input
// was meant for a screen on its way out (a second finger, a key pressed in the same frame).
TEST(Touches, InputQueuedBehindASceneChangeInTheSameTickIsDropped) {
    Recorder rec;
    HeadlessStage hs;
    auto* scene = hs.run(Scene::create());
    int keys = 0;
    auto leave = TouchListener::create();
    // Requests the change from within the callback, so it stands before the multi-touch listener's
    // turn comes; that listener writes nothing, not even for finger 1.
    leave->onBegan = [&](const Touch& t) {
        rec.lines.push_back("began " + std::to_string(t.id));
        hs.stage().replace(Scene::create());
        return true;
    };
    scene->addListener(leave);
    auto kl = KeyListener::create();
    kl->onReleased = [&](KeyCode) { ++keys; };
    scene->addListener(kl);
    scene->addListener(rec.multi("multi"));
    // Touches are built by hand and passed to the dispatcher directly, because press would run a
    // tick for each and the events would no longer share one.
    auto finger = [](int id) {
        Touch t;
        t.id = id;
        t.location = {5, 5};
        return t;
    };
    // Two fingers in one event, a third in the next, then a key: only the first finger counts.
    hs.stage().input().touchesBegan({finger(1), finger(2)});
    hs.stage().input().touchesBegan({finger(3)});
    hs.stage().input().keyReleased(KeyCode::Back);
    hs.ticks(1);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"began 1"}));
    EXPECT_EQ(keys, 0);
}

// Keys go front to back like touches, but no listener can claim one, since the callbacks return
// nothing. `paused` has the highest z here and would come first if it were heard.
TEST(Keys, ReachEveryActiveKeyListener) {
    HeadlessStage hs;
    auto* scene = hs.run(Scene::create());
    std::vector<std::string> got;
    auto hang = [&](Node* n, const std::string& name) {
        auto l = KeyListener::create();
        l->onPressed = [&got, name](KeyCode k) {
            got.push_back(name + " down " + std::to_string(static_cast<int>(k)));
        };
        l->onReleased = [&got, name](KeyCode k) {
            got.push_back(name + " up " + std::to_string(static_cast<int>(k)));
        };
        n->addListener(l);
    };
    hang(scene, "scene");
    Node* hidden = child(scene, 1, "hidden");
    hidden->setVisible(false);  // keys do not care what is shown
    hang(hidden, "hidden");
    Node* paused = child(scene, 2, "paused");
    paused->pause();
    hang(paused, "paused");
    hs.key(KeyCode::Back);
    EXPECT_EQ(got, (std::vector<std::string>{"hidden down 1", "scene down 1", "hidden up 1",
                                             "scene up 1"}));
}

TEST(Accelerometer, ReadingsArriveOnlyWhileEnabled) {
    HeadlessStage hs;
    auto* scene = hs.run(Scene::create());
    std::vector<double> xs;
    auto l = AccelListener::create();
    l->onReading = [&](const Acceleration& a) { xs.push_back(a.x); };
    scene->addListener(l);
    hs.host().accelerate(0.1, 0, -1);
    hs.ticks(1);
    hs.stage().input().setAccelerometerEnabled(true);
    hs.host().accelerate(0.2, 0, -1);
    // Both readings fall in one tick and both arrive, in order; the later one does not replace the
    // earlier.
    hs.host().accelerate(0.3, 0, -1);
    hs.ticks(1);
    hs.stage().input().setAccelerometerEnabled(false);
    hs.host().accelerate(0.4, 0, -1);
    hs.ticks(1);
    EXPECT_EQ(xs, (std::vector<double>{0.2, 0.3}));
}

TEST(Listeners, AreRefusedWhenTheyCannotHang) {
    HeadlessStage hs;
    auto* scene = hs.run(Scene::create());
    auto l = KeyListener::create();
    EXPECT_NE(scene->addListener(l), nullptr);
    // The successful call stays outside the capture, so the count of two stands for the two
    // refusals: a listener that already hangs on another node, and a null one.
    LogCapture capture;
    EXPECT_EQ(child(scene, 0, "other")->addListener(l), nullptr);
    EXPECT_EQ(scene->addListener(nullptr), nullptr);
    EXPECT_EQ(capture.lineCount(), 2);
    EXPECT_EQ(hs.stage().input().listenerCount(), 1);
    scene->removeListener(l.get());
    EXPECT_EQ(l->node(), nullptr);
    EXPECT_EQ(hs.stage().input().listenerCount(), 0);
}

}  // namespace
}  // namespace qb
