/*
 * Runs timers and per-frame updates on a real Stage and checks on which ticks they fire. The
 * fixture puts one scene on the stage, ticks() moves time on and numbers the ticks, and callbacks
 * note that number, so an expected tick is the due time in seconds times 60. The parameterised
 * suites read tables of rows; the plain tests cover rescheduling, order, pausing, covered scenes
 * and changes made from inside a callback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "engine/schedule/Scheduler.h"
#include "tests/support/TableCase.h"

namespace qb {
namespace {

using qb::test::PrintTo;

// A stage with one running scene; tick numbers count from 1 after set-up.
class SchedulerTest : public ::testing::Test {
protected:
    // Ticks the stage directly, not through ticks(), so this zero-length tick is not counted and a
    // test's first tick is number 1.
    void SetUp() override {
        stage.run(scene);
        stage.tick(0);
    }
    // The number goes up before the stage ticks, so a callback reading `tick` sees the tick it is
    // called in. At the default step 6 ticks make 0.1 s.
    void ticks(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) {
            ++tick;
            stage.tick(dt);
        }
    }
    RefPtr<Node> child() {
        auto n = Node::create();
        scene->addChild(n);
        return n;
    }

    Stage stage{{960, 540}};
    RefPtr<Scene> scene = Scene::create();
    int tick = 0;
};

class CountingNode : public Node {
public:
    static RefPtr<CountingNode> create() { return RefPtr<CountingNode>(new CountingNode()); }
    void update(float dt) override {
        ++updates;
        lastDt = dt;
    }
    int updates = 0;
    float lastDt = 0;
};

// The expected count is seconds / interval whatever the frame rate: 1 / 0.02 = 50 at 30, 60 and
// 144 fps.
struct CatchUpCase {
    float interval;
    float fps;
    float seconds;
    int fires;
};

class CatchUp : public SchedulerTest, public ::testing::WithParamInterface<CatchUpCase> {};

// A frame longer than the interval has to fire more than once: at 30 fps one second has 30 ticks,
// but a 0.02 s timer owes 50 firings. In each row the last firing falls due at the very end, so
// time thrown away after a firing or lost to rounding shows as a count too low.
TEST_P(CatchUp, FiresOncePerElapsedIntervalAtAnyFrameRate) {
    const auto& c = GetParam();
    auto node = child();
    int fires = 0;
    float seenDt = 0;
    node->schedule("t", c.interval, [&](float dt) {
        ++fires;
        seenDt = dt;
    });
    // Rounded, because a float product just below a whole number would lose a tick in a plain
    // cast.
    ticks(static_cast<int>(std::lround(c.seconds * c.fps)), 1.0f / c.fps);
    EXPECT_EQ(fires, c.fires);
    EXPECT_FLOAT_EQ(seenDt, c.interval);
}

INSTANTIATE_TEST_SUITE_P(
    Scheduler, CatchUp,
    ::testing::Values(CatchUpCase{0.02f, 60, 1, 50}, CatchUpCase{0.02f, 30, 1, 50},
                      CatchUpCase{0.02f, 144, 1, 50}, CatchUpCase{0.02f, 60, 10, 500},
                      CatchUpCase{0.3f, 10, 3, 10}, CatchUpCase{0.1f, 60, 60, 600},
                      CatchUpCase{1.2f, 60, 6, 5}));

struct FiringCase {
    const char* what;
    float interval;
    unsigned times;
    float delay;
    std::vector<int> firedAtTicks;  // at 60 fps, within the first 50 ticks
};

class Firings : public SchedulerTest, public ::testing::WithParamInterface<FiringCase> {};

// Fifty ticks reach past the last expected firing of each row, tick 42 at the latest, so a timer
// with a count must have left its node by then.
TEST_P(Firings, FireOnTheTicksTheirDelayIntervalAndCountGive) {
    const auto& c = GetParam();
    auto node = child();
    std::vector<int> fired;
    node->schedule(
        "t", c.interval, [&](float) { fired.push_back(tick); }, c.times, c.delay);
    ticks(50);
    EXPECT_EQ(fired, c.firedAtTicks) << c.what;
    EXPECT_EQ(node->isScheduled("t"), c.times == kForever) << c.what;
}

// With delay 0 and interval 0.25 the second firing is on tick 15, not 16: it is due 0.25 s after
// the delay ran out, not after the tick that fired first.
INSTANTIATE_TEST_SUITE_P(
    Scheduler, Firings,
    ::testing::Values(FiringCase{"one-shot after 0.5 s", 0, 1, 0.5f, {30}},
                      FiringCase{"three times, first after one interval", 0.1f, 3, -1, {6, 12, 18}},
                      FiringCase{"three times after a delay", 0.1f, 3, 0.5f, {30, 36, 42}},
                      FiringCase{"no delay: first firing on the first tick", 0.25f, 2, 0, {1, 15}},
                      FiringCase{"every tick, twice", 0, 2, -1, {1, 2}},
                      FiringCase{"a delay shorter than the interval", 0.5f, 2, 0.1f, {6, 36}}));

TEST_F(SchedulerTest, OneShotHelperFiresOnceWithTheTimeWaited) {
    auto node = child();
    std::vector<float> dts;
    node->scheduleOnce("once", 0.25f, [&](float dt) { dts.push_back(dt); });
    ticks(60);
    ASSERT_EQ(dts.size(), 1u);
    EXPECT_NEAR(dts[0], 0.25f, 1e-3f);
}

// By tick 9 half of the first interval, 0.05 s, has passed, so the new 0.2 s needs 0.15 s more: 9
// ticks, hence 18, then 30. With the firing on tick 6 that uses up the count of 3; a count begun
// afresh would fire again on 42.
TEST_F(SchedulerTest, ReschedulingALiveNameChangesTheIntervalButKeepsTimeAndCount) {
    auto node = child();
    std::vector<int> fired;
    auto fn = [&](float) { fired.push_back(tick); };
    node->schedule("t", 0.1f, fn, 3);
    ticks(9);  // fired at 6; 0.05 s into the next interval
    node->schedule("t", 0.2f, fn, 3);
    ticks(60);
    EXPECT_EQ(fired, (std::vector<int>{6, 18, 30}));
}

// The second round reuses names whose timers have run out, so each must count from the tick it is
// scheduled at: firings come on 6 and 12 in the first round, on 26 and 32 in the second.
TEST_F(SchedulerTest, NamesOfAnyLengthStayApartAndFinishedTimersStartAfreshWhenReused) {
    auto node = child();
    // Names that are prefixes of each other, short and long, more than the scheduler has room for.
    constexpr int kNames = 70;
    auto name = [](int i) { return std::string(static_cast<size_t>(i), 'n'); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int start = tick;
        std::vector<std::vector<int>> fired(kNames + 1);
        for (int i = 1; i <= kNames; ++i) {
            node->schedule(
                name(i), 0.1f, [&fired, i, this](float) { fired[i].push_back(tick); }, 2);
        }
        EXPECT_EQ(stage.scheduler().entryCount(), kNames);
        // The live entry keeps its callback and its count of two, so the longest name still fires
        // into its own list and is gone at the end.
        node->schedule(name(kNames), 0.1f, [](float) {});
        EXPECT_EQ(stage.scheduler().entryCount(), kNames) << "the same name again adds nothing";
        EXPECT_FALSE(node->isScheduled(name(kNames + 1)));
        ticks(20);
        for (int i = 1; i <= kNames; ++i) {
            EXPECT_EQ(fired[i], (std::vector<int>{start + 6, start + 12})) << "name of " << i;
        }
        EXPECT_EQ(stage.scheduler().entryCount(), 0);
    }
}

// The three timers fall due on the same ticks, so the string shows their order within a tick; an
// 'x' in it would mean the callback had been replaced.
TEST_F(SchedulerTest, EntriesFireInTheOrderTheyWereScheduled) {
    auto node = child();
    std::string order;
    node->schedule("a", 0.1f, [&](float) { order += 'a'; });
    node->schedule("b", 0.1f, [&](float) { order += 'b'; });
    node->schedule("c", 0.1f, [&](float) { order += 'c'; });
    node->schedule("a", 0.1f, [&](float) { order += 'x'; });  // keeps its place and callback
    ticks(12);
    EXPECT_EQ(order, "abcabc");
}

struct ActivityCase {
    const char* what;
    bool paused;
    bool onStage;
    bool parentPaused;
    bool runs;
};

class Activity : public SchedulerTest, public ::testing::WithParamInterface<ActivityCase> {};

// The pauses come before the scheduling, so they must hold for entries added later too. A paused
// parent does not stop its child. Where the node runs, 30 ticks give 30 updates and 0.5 / 0.1 = 5
// firings.
TEST_P(Activity, EntriesRunOnlyOnTheStageAndNotPaused) {
    const auto& c = GetParam();
    auto parent = Node::create();
    auto node = CountingNode::create();
    parent->addChild(node);
    if (c.onStage) {
        scene->addChild(parent);
    }
    if (c.paused) {
        node->pause();
    }
    if (c.parentPaused) {
        parent->pause();
    }
    int fires = 0;
    node->scheduleUpdate();
    node->schedule("t", 0.1f, [&](float) { ++fires; });
    ticks(30);
    EXPECT_EQ(fires, c.runs ? 5 : 0) << c.what;
    EXPECT_EQ(node->updates, c.runs ? 30 : 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Scheduler, Activity,
                         ::testing::Values(ActivityCase{"running", false, true, false, true},
                                           ActivityCase{"paused", true, true, false, false},
                                           ActivityCase{"off the stage", false, false, false,
                                                        false},
                                           ActivityCase{"parent paused", false, true, true, true}));

// The 0.5 s need 30 ticks: 15 before the pause and 15 after it. With the 100 paused ticks between
// them the timer fires on tick 130.
TEST_F(SchedulerTest, APausedTimerStandsStillAndGoesOnWhereItStopped) {
    auto node = child();
    std::vector<int> fired;
    node->scheduleOnce("t", 0.5f, [&](float) { fired.push_back(tick); });
    ticks(15);
    node->pause();
    ticks(100);
    node->resume();
    ticks(30);
    EXPECT_EQ(fired, (std::vector<int>{130}));
}

// The 60 covered ticks would bring ten more firings if the scene's time went on.
TEST_F(SchedulerTest, ACoveredSceneStandsStillUntilItComesBack) {
    int fires = 0;
    scene->schedule("t", 0.1f, [&](float) { ++fires; });
    ticks(6);
    stage.push(Scene::create());
    ticks(60);
    EXPECT_EQ(fires, 1);
    stage.pop();
    ticks(6);
    EXPECT_EQ(fires, 2);
}

// An interval of 0 fires on each tick, and unscheduleAll() takes away the per-frame update along
// with the named timers.
TEST_F(SchedulerTest, PerFrameUpdateGetsTheTickAndStopsWithUnscheduleAll) {
    auto node = CountingNode::create();
    scene->addChild(node);
    node->scheduleUpdate();
    node->scheduleUpdate();  // once is enough
    int fires = 0;
    node->schedule("t", 0, [&](float) { ++fires; });
    ticks(3, 0.05f);
    EXPECT_EQ(node->updates, 3);
    EXPECT_FLOAT_EQ(node->lastDt, 0.05f);
    node->unscheduleAll();
    ticks(3);
    EXPECT_EQ(node->updates, 3);
    EXPECT_EQ(fires, 3);
    EXPECT_EQ(stage.scheduler().entryCount(), 0);
}

// What a callback may do to the scheduler and the tree while it is being called.
struct MutationCase {
    const char* what;
    // Called from the first timer's first firing; `self` and `other` are two nodes on the scene,
    // each with one timer ("t" on self first, then "u" on other), both every tick.
    void (*mutate)(RefPtr<Node>& self, RefPtr<Node>& other, Node* scene);
    // Firings over three ticks, counting the one that makes the change. `other` comes after
    // `self`, so 0 for it means the change took effect within the tick already under way.
    int selfFires;
    int otherFires;
};

class Mutation : public SchedulerTest, public ::testing::WithParamInterface<MutationCase> {};

// The row gets the test's own pointers by reference, so a reset in it drops a real reference. The
// live count is read before the two nodes exist and again once the test has let go of them, so a
// reference left behind in the scheduler would show.
TEST_P(Mutation, CallbacksMayChangeWhatIsScheduledAndTheTree) {
    const auto& c = GetParam();
    long liveBefore = Node::liveCount();
    RefPtr<Node> self = child();
    RefPtr<Node> other = child();
    int selfFires = 0, otherFires = 0;
    bool mutated = false;
    Node* sc = scene.get();
    self->schedule("t", 0, [&](float) {
        ++selfFires;
        // The change is made once: `self` may go on firing after a row has emptied `other`, and a
        // second call would then go through a null pointer.
        if (!mutated) {
            mutated = true;
            c.mutate(self, other, sc);
        }
    });
    other->schedule("u", 0, [&](float) { ++otherFires; });
    ticks(3);
    EXPECT_EQ(selfFires, c.selfFires) << c.what;
    EXPECT_EQ(otherFires, c.otherFires) << c.what;
    self.reset();
    other.reset();
    scene->removeAllChildren();
    EXPECT_EQ(Node::liveCount(), liveBefore) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Scheduler, Mutation,
    ::testing::Values(
        MutationCase{"unschedule itself", [](auto& s, auto&, Node*) { s->unschedule("t"); }, 1, 3},
        MutationCase{"unschedule a later one", [](auto&, auto& o, Node*) { o->unschedule("u"); }, 3,
                     0},
        MutationCase{"remove and destroy itself",
                     [](auto& s, auto&, Node*) {
                         s->removeFromParent();
                         s.reset();  // the scheduler still holds it until the call returns
                     },
                     1, 3},
        MutationCase{"destroy a node whose timer comes later",
                     [](auto&, auto& o, Node*) {
                         o->removeFromParent();
                         o.reset();
                     },
                     3, 0},
        MutationCase{"drop the whole tree",
                     [](auto& s, auto& o, Node* scene) {
                         s.reset();
                         o.reset();
                         scene->removeAllChildren();
                     },
                     1, 0}));

// "second" is added during tick 1 with interval 0, so its two firings come on ticks 2 and 3.
TEST_F(SchedulerTest, AnEntryScheduledDuringATickStartsOnTheNext) {
    auto node = child();
    std::vector<int> fired;
    node->scheduleOnce("first", 0, [&](float) {
        node->schedule(
            "second", 0, [&](float) { fired.push_back(tick); }, 2);
    });
    ticks(5);
    EXPECT_EQ(fired, (std::vector<int>{2, 3}));
}

// The entry is on its last firing when its name is scheduled again, so clearing it away after the
// call must not take the new timer with it.
TEST_F(SchedulerTest, ALastFiringMayScheduleItsOwnNameAgain) {
    auto node = child();
    int fires = 0;
    // The lambda calls itself by name, which needs a declared type: with `auto` the variable could
    // not be used in its own initialiser.
    std::function<void(float)> again = [&](float) {
        if (++fires < 3) {
            node->scheduleOnce("t", 0.1f, again);
        }
    };
    node->scheduleOnce("t", 0.1f, again);
    ticks(60);
    EXPECT_EQ(fires, 3);
}

// The per-frame update counts as an entry too, hence 2. The scene gives up its reference first and
// the end of the block drops the test's, which destroys the node.
TEST_F(SchedulerTest, ANodeLeavesNoEntriesBehindWhenDestroyed) {
    {
        auto node = child();
        node->scheduleUpdate();
        node->schedule("t", 0.1f, [](float) {});
        EXPECT_EQ(stage.scheduler().entryCount(), 2);
        scene->removeChild(node.get());
    }
    EXPECT_EQ(stage.scheduler().entryCount(), 0);
}

}  // namespace
}  // namespace qb
