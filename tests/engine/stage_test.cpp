/*
 * Steps a HeadlessStage tick by tick and checks how scenes are run, pushed, popped, replaced and
 * moved through fades and slides. A change asked of the stage takes effect at the next tick, so a
 * test asks, ticks and then looks. Probe scenes note their entering, leaving, drawing and dying in
 * a list owned by the test, and QuadLog notes the fade's alphas, so order and timing can be
 * compared as plain values. Those lists are declared before the stage, because destroying the
 * stage destroys scenes that still write to them. Node::liveCount() shows whether any scene was
 * left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "tests/support/HeadlessStage.h"

namespace qb {
namespace {

using test::HeadlessStage;

// A scene that says when it enters, leaves and dies, and what it drew.
class Probe : public Scene {
public:
    // The constructor is private, so each probe is held by a RefPtr from the start. The log is
    // borrowed, and a null log turns the notes off.
    static RefPtr<Probe> create(std::string name, std::vector<std::string>* log) {
        return RefPtr<Probe>(new Probe(std::move(name), log));
    }
    void onEnter() override {
        // The base class goes first on entering and last on leaving, so both notes are written
        // between Scene::onEnter() and Scene::onExit().
        Scene::onEnter();
        note("enter");
    }
    void onExit() override {
        note("exit");
        Scene::onExit();
    }
    void draw(Renderer&, const Affine& toWorld, Color4) override {
        // Keeps just the x shift, which is what a slide changes, rounded to a whole unit: -433.33
        // is noted as draw@-433.
        note("draw@" + std::to_string(static_cast<int>(std::lround(toWorld.tx))));
    }
    ~Probe() override { note("dies"); }

private:
    Probe(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void note(const std::string& what) {
        if (log_) {
            log_->push_back(name_ + " " + what);
        }
    }
    std::string name_;
    std::vector<std::string>* log_;
};

// Keeps the alpha of every solid quad (the fade's black).
class QuadLog : public NullRenderer {
public:
    explicit QuadLog(std::vector<int>* alphas) : NullRenderer({960, 540}), alphas_(alphas) {}
    // Appended in drawing order; with one quad a frame, the index is the frame number within the
    // fade.
    void fillQuad(Size, const Affine&, Color4 c) override { alphas_->push_back(c.a); }

private:
    std::vector<int>* alphas_;
};

// The log without the drawing.
std::vector<std::string> lifeOf(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    // Looks for "draw" anywhere in the line, so a probe's name must not contain that word.
    std::copy_if(log.begin(), log.end(), std::back_inserter(out),
                 [](const std::string& l) { return l.find("draw") == std::string::npos; });
    return out;
}

bool has(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(StageStack, AChangeAskedForDuringATickWaitsForTheNextOne) {
    std::vector<std::string> log;  // outlives the scenes that write to it
    HeadlessStage hs;
    auto* a = hs.run(Probe::create("a", &log));
    auto b = Probe::create("b", &log);
    auto keys = KeyListener::create();
    // Replacing at once would take the scene away while its own listener is still being called, so
    // the request has to wait.
    keys->onReleased = [&](KeyCode) { hs.stage().replace(b); };
    a->addListener(keys);

    hs.key(KeyCode::Back);  // the listener asks during this tick
    EXPECT_EQ(hs.stage().runningScene(), a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_FALSE(b->isRunning());
    hs.ticks(1);
    EXPECT_EQ(hs.stage().runningScene(), b.get());
    EXPECT_TRUE(b->isRunning());
}

TEST(StageStack, ACoveredSceneStandsStillAndResumesWhereItStopped) {
    HeadlessStage hs;
    auto* level = hs.run(Scene::create());
    int fired = 0;
    level->schedule("t", 0.5f, [&](float) { ++fired; });
    int keys = 0;
    auto kl = KeyListener::create();
    kl->onReleased = [&](KeyCode) { ++keys; };
    level->addListener(kl);

    hs.seconds(0.25);  // half way to the first firing
    hs.stage().push(Scene::create());
    hs.ticks(1);
    EXPECT_FALSE(level->isRunning());
    // Six periods of the 0.5 s timer, ample for one that wrongly kept running.
    hs.seconds(3);
    hs.key(KeyCode::Back);
    EXPECT_EQ(fired, 0) << "a covered scene's timer ran";
    EXPECT_EQ(keys, 0) << "a covered scene heard a key";

    hs.stage().pop();
    hs.ticks(1);
    EXPECT_TRUE(level->isRunning());
    // 0.25 s were counted before the push and at most a tick since the pop, so 0.2 s more gives
    // about 0.47 s and the next 0.1 s passes 0.5. A timer begun afresh would stand near 0.32 s and
    // not fire.
    hs.seconds(0.2);
    EXPECT_EQ(fired, 0) << "the timer did not keep its progress";
    hs.seconds(0.1);
    EXPECT_EQ(fired, 1);
    hs.key(KeyCode::Back);
    EXPECT_EQ(keys, 1);
}

TEST(StageStack, PushAndPopEnterAndLeaveInOrderAndReleaseThePoppedScene) {
    std::vector<std::string> log;  // outlives the scenes that write to it
    HeadlessStage hs;
    hs.run(Probe::create("level", &log));
    hs.stage().push(Probe::create("overlay", &log));
    hs.ticks(1);
    EXPECT_EQ(hs.stage().sceneCount(), 2);
    hs.stage().pop();
    hs.ticks(1);
    // The covered scene leaves before the new one enters, and the popped one is gone before the
    // level enters again. Both were passed as temporaries, so the stage held the last reference.
    EXPECT_EQ(lifeOf(log),
              (std::vector<std::string>{"level enter", "level exit", "overlay enter",
                                        "overlay exit", "overlay dies", "level enter"}));
    EXPECT_EQ(hs.stage().sceneCount(), 1);
}

TEST(StageStack, RefusesWhatWouldBreakTheStack) {
    struct Case {
        const char* what;
        std::function<void(Stage&, const RefPtr<Scene>& top)> ask;
    };
    const Case cases[] = {
        {"run null", [](Stage& s, auto&) { s.run(nullptr); }},
        {"replace null", [](Stage& s, auto&) { s.replace(nullptr, Transition::fade(0.4f)); }},
        {"replaceAll null", [](Stage& s, auto&) { s.replaceAll(nullptr); }},
        {"push null", [](Stage& s, auto&) { s.push(nullptr); }},
        {"pop the last scene", [](Stage& s, auto&) { s.pop(); }},
        {"push the running scene", [](Stage& s, auto& top) { s.push(top); }},
        {"replace by itself", [](Stage& s, auto& top) { s.replace(top); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessStage hs;
        auto top = Scene::create();
        hs.run(top);
        // Opened after the first scene runs, so the one line counted is the refusal's, whether it
        // comes with the request or at the tick.
        LogCapture capture;
        c.ask(hs.stage(), top);
        hs.ticks(1);
        EXPECT_EQ(capture.lineCount(), 1);
        EXPECT_EQ(hs.stage().scenes(), std::vector<Scene*>{top.get()});
        EXPECT_TRUE(top->isRunning());
    }
}

TEST(StageStack, EndStopsTheLoop) {
    HeadlessStage hs;
    hs.run(Scene::create());
    hs.stage().end();
    // Ending waits for the tick like any other change.
    EXPECT_FALSE(hs.stage().hasEnded());
    hs.ticks(1);
    EXPECT_TRUE(hs.stage().hasEnded());
    // Once the stage has ended, further ticks must not advance even the frame counter.
    uint64_t frame = hs.stage().frame();
    hs.ticks(5);
    EXPECT_EQ(hs.stage().frame(), frame);
}

TEST(StageStack, NoSceneOutlivesItsPlaceOnTheStack) {
    struct Case {
        const char* what;
        std::function<void(Stage&)> change;
        int scenesLeft;
    };
    const Case cases[] = {
        {"replace", [](Stage& s) { s.replace(Scene::create()); }, 2},
        {"replace with a fade",
         [](Stage& s) { s.replace(Scene::create(), Transition::fade(0.4f)); }, 2},
        {"replaceAll", [](Stage& s) { s.replaceAll(Scene::create()); }, 1},
        {"replaceAll with a slide",
         [](Stage& s) { s.replaceAll(Scene::create(), Transition::slideInLeft(0.15f)); }, 1},
        {"pop", [](Stage& s) { s.pop(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the stage exists, so nodes alive elsewhere cancel out of both comparisons
        // below.
        long before = Node::liveCount();
        {
            HeadlessStage hs;
            auto bottom = Scene::create();
            bottom->addChild(Node::create());
            hs.run(bottom);
            auto top = Scene::create();
            top->addChild(Node::create());
            hs.stage().push(top);
            hs.ticks(1);
            c.change(hs.stage());
            // Gives up the test's own references; otherwise a scene the stack had let go would
            // still be counted as alive.
            top.reset();
            bottom.reset();
            // Longer than the longest transition here, 0.4 s, so an outgoing scene has had time to
            // be released.
            hs.seconds(1);
            EXPECT_EQ(hs.stage().sceneCount(), c.scenesLeft);
            // What the stack holds and nothing else: scenes and their one child each.
            long held = 0;
            for (Scene* s : hs.stage().scenes()) {
                // After a plain replace this is 2 for the bottom scene with its child and 1 for
                // the childless new scene, 3 in all.
                held += 1 + static_cast<long>(s->children().size());
            }
            EXPECT_EQ(Node::liveCount() - before, held);
        }
        EXPECT_EQ(Node::liveCount(), before) << "the stage left scenes behind";
    }
}

TEST(StageStack, DestroyingTheStageMidTransitionReleasesBothScenes) {
    long before = Node::liveCount();
    std::vector<std::string> log;
    {
        HeadlessStage hs;
        hs.run(Probe::create("old", &log));
        hs.stage().replace(Probe::create("new", &log), Transition::fade(0.4f));
        // Three frames into a fade of 24, so the stage still holds both scenes when the block
        // ends.
        hs.ticks(3);
        ASSERT_TRUE(hs.stage().inTransition());
    }
    EXPECT_TRUE(has(log, "old dies"));
    EXPECT_TRUE(has(log, "new dies"));
    EXPECT_EQ(Node::liveCount(), before);
}

TEST(StageTransition, BothScenesAreOnTheStageUntilTheEndThenTheOutgoingOneIsReleased) {
    const Transition kinds[] = {Transition::fade(0.4f), Transition::slideInLeft(0.4f)};
    for (const Transition& t : kinds) {
        SCOPED_TRACE(t.kind == Transition::Kind::Fade ? "fade" : "slide");
        std::vector<std::string> log;
        HeadlessStage hs;
        auto old = Probe::create("old", &log);
        hs.run(old);
        int oldFired = 0;
        old->schedule("t", 0.1f, [&](float) { ++oldFired; });
        // The stage becomes the sole owner after the reset. The raw pointer is for use during the
        // transition and dangles once it is over.
        Probe* oldRaw = old.get();
        old.reset();

        auto fresh = Probe::create("new", &log);
        hs.stage().replace(fresh, t);
        hs.ticks(1);
        EXPECT_TRUE(hs.stage().inTransition());
        EXPECT_EQ(hs.stage().runningScene(), fresh.get());
        EXPECT_EQ(hs.stage().outgoingScene(), oldRaw);
        EXPECT_TRUE(oldRaw->isRunning());
        EXPECT_TRUE(fresh->isRunning());

        hs.ticks(23);  // all 24 frames of 0.4 s
        EXPECT_TRUE(hs.stage().inTransition());
        // The timer is due at 0.1, 0.2 and 0.3 s. The firing at 0.4 s falls on the very end, so it
        // is not insisted on.
        EXPECT_GE(oldFired, 3) << "the outgoing scene's timers stood still";
        EXPECT_FALSE(has(log, "old exit"));

        // Tick 25 shows no frame of the transition: it takes the outgoing scene off the stage and
        // releases it.
        hs.ticks(1);
        EXPECT_FALSE(hs.stage().inTransition());
        EXPECT_TRUE(has(log, "old exit"));
        EXPECT_TRUE(has(log, "old dies"));
        EXPECT_EQ(hs.stage().sceneCount(), 1);
    }
}

TEST(StageTransition, FadeGoesToBlackWithTheOldSceneAndBackWithTheNew) {
    std::vector<int> alphas;
    std::vector<std::string> log;
    HeadlessOptions o;
    o.renderer = std::make_unique<QuadLog>(&alphas);
    HeadlessStage hs(std::move(o));
    hs.run(Probe::create("old", &log));
    hs.stage().replace(Probe::create("new", &log), Transition::fade(0.4f));
    // Drops what the old scene noted while it ran alone, so index 0 below is the first frame of
    // the fade.
    log.clear();
    hs.ticks(24);
    ASSERT_EQ(alphas.size(), 24u);
    // Frame k shows k/24 of the way: black rises over the first 12 frames, then falls.
    EXPECT_EQ(alphas.front(), 0);
    // 6/24 of the way is half of the rise: 255 * 0.5 = 127.5, rounded to 128.
    EXPECT_EQ(alphas[6], 128);
    EXPECT_EQ(alphas[12], 255);
    EXPECT_EQ(alphas[18], 128);
    // The last frame is k = 23, one step short of clear: 255 / 12 is about 21.
    EXPECT_LT(alphas.back(), 30);
    std::vector<std::string> drawn;
    for (auto& l : log) {
        if (l.find("draw") != std::string::npos) {
            drawn.push_back(l);
        }
    }
    // One scene draws in each frame. They change over at k = 12, where the black is full and hides
    // the switch.
    ASSERT_EQ(drawn.size(), 24u);
    EXPECT_EQ(drawn[11], "old draw@0");
    EXPECT_EQ(drawn[12], "new draw@0");
    hs.ticks(1);
    EXPECT_EQ(alphas.size(), 24u) << "black drawn after the fade";
}

TEST(StageTransition, SlideBringsTheNewSceneInFromTheLeftOverTheOld) {
    std::vector<std::string> log;
    HeadlessOptions o;
    o.framePixels = {800, 480};
    o.renderer = std::make_unique<NullRenderer>(Size{800, 480});
    HeadlessStage hs(std::move(o));
    hs.run(Probe::create("old", &log));
    hs.stage().replace(Probe::create("new", &log), Transition::slideInLeft(0.4f));
    log.clear();
    hs.ticks(1);
    // Entering and the first drawing share a tick. The new scene is drawn second, so it lies over
    // the old one, and starts one full stage width to the left.
    EXPECT_EQ(log, (std::vector<std::string>{"new enter", "old draw@0", "new draw@-800"}));
    log.clear();
    hs.ticks(11);
    // Twelve ticks have shown k = 0 to 11, and -800 * 13 / 24 is about -433.3.
    EXPECT_EQ(log.back(), "new draw@-433");  // 11/24 of the way
    hs.ticks(12);
    log.clear();
    hs.ticks(1);
    // The old scene leaves and dies before the drawing, so the new one is drawn alone at its
    // resting place.
    EXPECT_EQ(log, (std::vector<std::string>{"old exit", "old dies", "new draw@0"}));
}

TEST(StageTransition, AChangeDuringATransitionEndsItFirst) {
    std::vector<std::string> log;  // outlives the scenes that write to it
    HeadlessStage hs;
    hs.run(Probe::create("a", &log));
    hs.stage().replace(Probe::create("b", &log), Transition::fade(0.4f));
    hs.ticks(2);
    hs.stage().push(Probe::create("c", &log));
    hs.ticks(1);
    EXPECT_FALSE(hs.stage().inTransition());
    EXPECT_TRUE(has(log, "a dies"));
    // The fade was cut short after two frames, which released a; c then went on top of b, and
    // those are the two.
    EXPECT_EQ(hs.stage().sceneCount(), 2);
    EXPECT_EQ(hs.stage().runningScene()->isRunning(), true);
}

}  // namespace
}  // namespace qb
