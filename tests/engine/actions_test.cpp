/*
 * Drives node actions through a stage that is stepped by fixed slices of time, then compares node
 * properties, call-back tick numbers or shown frames with expected values. The fixture owns the
 * stage, the running scene and one node, and its tick counter is what call-backs read to tell when
 * they ran. Tables of cases cover end values, timing, easing curves, pausing and changes made from
 * inside a call-back; where a row needs an action it holds a function that builds a fresh one, so
 * no action is shared between cases. Counts of live nodes taken before and after a test show
 * whether a removed node was really released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "tests/support/TableCase.h"

namespace qb {
namespace {

using qb::test::PrintTo;

// A stage with one running scene; tick numbers count from 1 after set-up.
class ActionsTest : public ::testing::Test {
protected:
    // The zero-length tick goes straight to the stage and not through ticks(), so the counter
    // stays at 0 and the first counted tick is number 1. Expected positions further down build on
    // the start at (10, 20).
    void SetUp() override {
        stage.run(scene);
        stage.tick(0);
        node->setPosition(10, 20);
        scene->addChild(node);
    }
    // The counter goes up before the stage steps, so a call-back that reads it gets the number of
    // the tick it runs in. At the default 60 fps, ticks(30) lets half a second pass.
    void ticks(int n, float fps = 60) {
        for (int i = 0; i < n; ++i) {
            ++tick;
            stage.tick(1.0f / fps);
        }
    }

    // Members are destroyed in reverse order, so the references to the node and the scene are
    // dropped before the stage goes.
    Stage stage{{960, 540}};
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Node> node = Node::create();
    int tick = 0;
};

// Shows sprite frames: remembers which, so that animations can be checked.
class FrameNode : public Node, public FrameTarget {
public:
    static RefPtr<FrameNode> create() { return RefPtr<FrameNode>(new FrameNode()); }
    // The name is logged on every call, even when the same frame is set again, so a needless or
    // very brief change shows up in the log. It must be read before the move, which leaves `f`
    // empty.
    void setSpriteFrame(RefPtr<SpriteFrame> f) override {
        shown.push_back(f->name());
        frame = std::move(f);
    }
    SpriteFrame* spriteFrame() const override { return frame.get(); }
    RefPtr<SpriteFrame> frame;
    std::vector<std::string> shown;
};

// The frames have no texture, since these tests tell them apart by name alone and never draw them.
RefPtr<SpriteFrame> frameNamed(const char* name) {
    return SpriteFrame::create(nullptr, {0, 0, 8, 8}, name);
}

using Pair = std::pair<float, float>;

// `make` is a plain function pointer, so only lambdas without captures fit; the action is built
// inside the test that runs it. `read` returns a pair so that properties with one value and with
// two go through the same comparison.
struct EndCase {
    const char* what;
    RefPtr<Action> (*make)();
    Pair (*read)(const Node&);
    Pair expected;
};

Pair position(const Node& n) {
    return {n.positionX(), n.positionY()};
}
Pair scale(const Node& n) {
    return {n.scaleX(), n.scaleY()};
}
// The second half is a constant 0, matched by the 0 in the expected pair.
Pair rotation(const Node& n) {
    return {n.rotation(), 0};
}
Pair opacity(const Node& n) {
    return {n.opacity(), 0};
}

class EndValues : public ActionsTest, public ::testing::WithParamInterface<EndCase> {};

// The node starts at (10, 20), scale 1, rotation 0, opacity 40; 0.7 s does not divide into
// whole ticks.
TEST_P(EndValues, LandExactlyOnTheEndValue) {
    // An opacity of 40 differs from the targets 77, 255 and 0, so each fade has to change it.
    // Sixty ticks are a full second, well past 0.7 s, which also checks that the value stays put
    // once the action is over. The comparison is exact: the last step has to land on the target
    // itself and not on an interpolated value close to it.
    const auto& c = GetParam();
    node->setOpacity(40);
    node->runAction(c.make());
    ticks(60);
    EXPECT_EQ(c.read(*node), c.expected) << c.what;
    EXPECT_EQ(node->runningActionCount(), 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Actions, EndValues,
    ::testing::Values(
        EndCase{"move to",
                [] {
                    return RefPtr<Action>(MoveTo::create(0.7f, {123.456f, -7.89f}));
                },
                position,
                {123.456f, -7.89f}},
        EndCase{"move by",
                [] {
                    // The expected sum is written as start plus distance in float, because the
                    // exact comparison would fail on a value rounded another way.
                    return RefPtr<Action>(MoveBy::create(0.7f, {113.456f, 0.1f}));
                },
                position,
                {10 + 113.456f, 20 + 0.1f}},
        EndCase{"scale to",
                [] { return RefPtr<Action>(ScaleTo::create(0.7f, 0.37f)); },
                scale,
                {0.37f, 0.37f}},
        EndCase{"scale to x and y",
                [] { return RefPtr<Action>(ScaleTo::create(0.7f, -1, 2.5f)); },
                scale,
                {-1, 2.5f}},
        EndCase{"rotate to",
                [] { return RefPtr<Action>(RotateTo::create(0.7f, 271.3f)); },
                rotation,
                {271.3f, 0}},
        EndCase{"rotate by",
                [] { return RefPtr<Action>(RotateBy::create(0.7f, -33.3f)); },
                rotation,
                {-33.3f, 0}},
        EndCase{
            "fade to", [] { return RefPtr<Action>(FadeTo::create(0.7f, 77)); }, opacity, {77, 0}},
        EndCase{"fade in", [] { return RefPtr<Action>(FadeIn::create(0.7f)); }, opacity, {255, 0}},
        EndCase{"fade out", [] { return RefPtr<Action>(FadeOut::create(0.7f)); }, opacity, {0, 0}},
        EndCase{"elastic out of sine in",
                [] {
                    // The elastic curve passes 1 on its way, so the scale goes beyond 1.3 before
                    // it settles. The end is exact only if both nested curves give exactly 1 at
                    // the end.
                    return RefPtr<Action>(
                        EaseElasticOut::create(EaseSineIn::create(ScaleTo::create(0.7f, 1.3f))));
                },
                scale,
                {1.3f, 1.3f}},
        EndCase{"back out",
                [] {
                    return RefPtr<Action>(EaseBackOut::create(MoveTo::create(0.7f, {0.1f, 0.2f})));
                },
                position,
                {0.1f, 0.2f}},
        EndCase{"bounce in of a sequence",
                [] {
                    // A bounce curve falls back as well as rising, so the sequence is handed
                    // progress that can go backwards, also across the border between its two
                    // moves. It still has to finish on the target of the second.
                    return RefPtr<Action>(EaseBounceIn::create(Sequence::create(
                        MoveTo::create(0.3f, {1, 1}), MoveTo::create(0.4f, {5.5f, 6.6f}))));
                },
                position,
                {5.5f, 6.6f}},
        EndCase{"spawn",
                [] {
                    // The parts differ in length: the move is over at 0.2 s and must hold its end
                    // value while the scaling runs on to 0.7 s.
                    return RefPtr<Action>(
                        Spawn::create(MoveTo::create(0.2f, {3, 4}), ScaleTo::create(0.7f, 2)));
                },
                position,
                {3, 4}},
        EndCase{"repeat",
                [] {
                    // Seven rounds of one pixel from x = 10 give 17, so each round has to start
                    // from where the one before ended.
                    return RefPtr<Action>(Repeat::create(MoveBy::create(0.1f, {1, 0}), 7));
                },
                position,
                {17, 20}},
        EndCase{"no duration",
                [] {
                    // With no duration there is no progress to divide out; the target must still
                    // be reached, and the action must still count as finished.
                    return RefPtr<Action>(MoveTo::create(0, {-5, -6}));
                },
                position,
                {-5, -6}}));

// After 15 ticks (0.25 s) both moves are under way; after 45 (0.75 s) both are over. Each move has
// to add its own share to the current position: if it wrote a position worked out from its own
// start, the one stepped last would wipe out the other's change.
TEST_F(ActionsTest, MovesByRunningTogetherAddUp) {
    node->runAction(MoveBy::create(0.5f, {10, 0}));
    node->runAction(MoveBy::create(0.3f, {0, -10}));
    ticks(15);
    EXPECT_GT(node->positionX(), 10);
    EXPECT_LT(node->positionY(), 20);
    ticks(30);
    EXPECT_EQ(position(*node), Pair(20, 10));
}

// `markedAt` has one entry per call of `mark`, so a missing, late or repeated call fails the
// comparison. Some cases run longer than their last entry to catch extra calls.
struct TimingCase {
    const char* what;
    float fps;
    int ticks;
    RefPtr<Action> (*make)(std::function<void()> mark);
    std::vector<int> markedAt;
};

class Timing : public ActionsTest, public ::testing::WithParamInterface<TimingCase> {};

// The recording lambda reads the fixture's counter at the moment of the call, which gives the
// number of the tick in progress.
TEST_P(Timing, CallBacksComeOnTheTickTheirTimeIsReached) {
    const auto& c = GetParam();
    std::vector<int> marked;
    node->runAction(c.make([&] { marked.push_back(tick); }));
    ticks(c.ticks, c.fps);
    EXPECT_EQ(marked, c.markedAt) << c.what;
}

RefPtr<IntervalAction> call(std::function<void()> fn) {
    return CallFunc::create(std::move(fn));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, Timing,
    ::testing::Values(
        TimingCase{"0.1 + 0.1 s at 60 fps",
                   60,
                   20,
                   [](auto m) {
                       // Twelve ticks of 1/60 s make 0.2 s, but neither value is exact in float.
                       // Small rounding errors in the running sum must not push the call to tick
                       // 13.
                       return RefPtr<Action>(Sequence::create(DelayTime::create(0.1f),
                                                              DelayTime::create(0.1f), call(m)));
                   },
                   {12}},
        TimingCase{"0.1 + 0.1 s at 30 fps",
                   30,
                   10,
                   [](auto m) {
                       return RefPtr<Action>(Sequence::create(DelayTime::create(0.1f),
                                                              DelayTime::create(0.1f), call(m)));
                   },
                   {6}},
        TimingCase{"overshoot carries into the next part",
                   30,
                   5,
                   [](auto m) {
                       // At 30 fps the first delay ends inside tick 2 (0.067 s) and the second is
                       // due at 0.1 s, which is tick 3. If the second delay started from zero at
                       // tick 2, it would end at about 0.117 s and the call would come on tick 4.
                       return RefPtr<Action>(Sequence::create(DelayTime::create(0.05f), call(m),
                                                              DelayTime::create(0.05f), call(m)));
                   },
                   {2, 3}},
        TimingCase{"instant parts only",
                   60,
                   3,
                   [](auto m) { return RefPtr<Action>(Sequence::create(call(m), call(m))); },
                   {1, 1}},
        TimingCase{"repeat three times",
                   60,
                   30,
                   [](auto m) {
                       // Each round takes 6 ticks, and the run lasts 30, so a fourth round would
                       // be caught at tick 24.
                       return RefPtr<Action>(
                           Repeat::create(Sequence::create(DelayTime::create(0.1f), call(m)), 3));
                   },
                   {6, 12, 18}},
        TimingCase{"repeat forever at 30 fps",
                   30,
                   12,
                   [](auto m) {
                       return RefPtr<Action>(RepeatForever::create(
                           Sequence::create(DelayTime::create(0.1f), call(m))));
                   },
                   {3, 6, 9, 12}},
        TimingCase{"repeat forever, 0.08 s at 60 fps",
                   60,
                   30,
                   [](auto m) {
                       // A round is 4.8 ticks long, so the rounds end at 4.8, 9.6, 14.4, 19.2, 24
                       // and 28.8, each rounded up to the next whole tick. The gap of 4 between 20
                       // and 24 appears only if the time left over is carried from round to round;
                       // without that, the calls would come every 5 ticks.
                       return RefPtr<Action>(RepeatForever::create(
                           Sequence::create(DelayTime::create(0.08f), call(m))));
                   },
                   {5, 10, 15, 20, 24, 29}},
        TimingCase{"eased sequence ends on time",
                   60,
                   40,
                   [](auto m) {
                       // The call sits at the very end of the sequence, so it is due when the
                       // curve reaches 1, at 0.5 s or tick 30. Easing bends the progress in
                       // between but must not shift the end.
                       return RefPtr<Action>(EaseSineInOut::create(
                           Sequence::create(DelayTime::create(0.5f), call(m))));
                   },
                   {30}}));

// The sequence runs on a child, so the check on the node pointer tells the node that runs the
// action from its parent. The same function is used twice with different data, which shows that
// the number belongs to each CallFunc.
TEST_F(ActionsTest, CallBackGetsItsNodeAndData) {
    std::vector<std::pair<Node*, int>> calls;
    auto record = [&](Node* n, int data) { calls.emplace_back(n, data); };
    auto inner = Node::create();
    node->addChild(inner);
    inner->runAction(Sequence::create(MoveBy::create(0.1f, {5, 0}), CallFunc::create(record, 7),
                                      DelayTime::create(0.1f), CallFunc::create(record, 15)));
    ticks(30);
    EXPECT_EQ(calls, (std::vector<std::pair<Node*, int>>{{inner.get(), 7}, {inner.get(), 15}}));
}

struct CurveCase {
    const char* what;
    float (*curve)(float);
    float atHalf;
};

// The table takes curves of one argument, so these two wrappers fix the second argument of
// elasticOut. At one half, 0.3 gives a value above 1 and 0.45 a value below it.
float elastic(float t) {
    return easing::elasticOut(t, 0.3f);
}
float elasticSlow(float t) {
    return easing::elasticOut(t, 0.45f);
}

class Curves : public ::testing::TestWithParam<CurveCase> {};

// The ends are compared exactly, because eased actions can land on their end value only if the
// curve gives exactly 1 there. The middle value tells the curves apart: sine in lies below one
// half, sine out above it, and back out has already passed 1.
TEST_P(Curves, StartAtZeroEndAtOneAndBendTheRightWay) {
    const auto& c = GetParam();
    EXPECT_EQ(c.curve(0), 0.0f) << c.what;
    EXPECT_EQ(c.curve(1), 1.0f) << c.what;
    EXPECT_NEAR(c.curve(0.5f), c.atHalf, 1e-4f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Actions, Curves,
                         ::testing::Values(CurveCase{"sine in", easing::sineIn, 0.292893f},
                                           CurveCase{"sine out", easing::sineOut, 0.707107f},
                                           CurveCase{"sine in-out", easing::sineInOut, 0.5f},
                                           CurveCase{"bounce in", easing::bounceIn, 0.234375f},
                                           CurveCase{"bounce out", easing::bounceOut, 0.765625f},
                                           CurveCase{"back out", easing::backOut, 1.0876975f},
                                           CurveCase{"elastic out", elastic, 1.015625f},
                                           CurveCase{"elastic out, slower", elasticSlow,
                                                     0.976061f}));

// `paused` and `parentPaused` stand for pause() on the node or its parent, `actionsPaused` for
// pauseActions() on the node; `runs` is the expected outcome.
struct ActivityCase {
    const char* what;
    bool paused;
    bool onStage;
    bool parentPaused;
    bool actionsPaused;
    bool runs;
};

class Activity : public ActionsTest, public ::testing::WithParamInterface<ActivityCase> {};

// In every case the actions are paused first and, unless the case wants them paused, resumed, so
// the running cases also prove that resuming works. Thirty ticks are half of the one-second move
// by 60, hence x = 30. Pausing the parent alone does not stop its child.
TEST_P(Activity, ActionsRunOnlyOnTheStageAndNotPaused) {
    const auto& c = GetParam();
    auto parent = Node::create();
    auto mover = Node::create();
    parent->addChild(mover);
    if (c.onStage) {
        scene->addChild(parent);
    }
    mover->runAction(MoveBy::create(1, {60, 0}));
    mover->pauseActions();
    if (!c.actionsPaused) {
        mover->resumeActions();
    }
    if (c.paused) {
        mover->pause();
    }
    if (c.parentPaused) {
        parent->pause();
    }
    ticks(30);
    EXPECT_FLOAT_EQ(mover->positionX(), c.runs ? 30 : 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Actions, Activity,
    ::testing::Values(ActivityCase{"running", false, true, false, false, true},
                      ActivityCase{"node paused", true, true, false, false, false},
                      ActivityCase{"off the stage", false, false, false, false, false},
                      ActivityCase{"parent paused", false, true, true, false, true},
                      ActivityCase{"actions paused", false, true, false, true, false}));

// A quarter of the move takes x from 10 to 25. The 100 ticks in between are longer than the whole
// action, so it would have ended if paused time counted. The last 45 ticks complete the second and
// reach exactly 70.
TEST_F(ActionsTest, PausedActionsGoOnWhereTheyStopped) {
    node->runAction(MoveBy::create(1, {60, 0}));
    ticks(15);
    node->pauseActions();
    ticks(100);
    EXPECT_FLOAT_EQ(node->positionX(), 25);
    node->resumeActions();
    ticks(45);
    EXPECT_EQ(node->positionX(), 70);
}

// No tick passes here, so the counts drop through the stop calls alone. Stopping by tag takes both
// actions tagged 2, from four to two. The test keeps only a raw pointer to the first action, which
// is good as long as that action is still running.
TEST_F(ActionsTest, StoppingByTagByPointerAndAll) {
    auto tagged = [](int tag) {
        auto a = DelayTime::create(1);
        a->setTag(tag);
        return a;
    };
    Action* first = node->runAction(tagged(1));
    node->runAction(tagged(2));
    node->runAction(tagged(2));
    node->runAction(tagged(3));
    EXPECT_EQ(node->runningActionCount(), 4);
    node->stopActionByTag(2);
    EXPECT_EQ(node->runningActionCount(), 2);
    node->stopAction(first);
    EXPECT_EQ(node->runningActionCount(), 1);
    node->stopAllActions();
    EXPECT_EQ(node->runningActionCount(), 0);
}

// The second node's request is refused with a null result and a log line while the first still
// runs the action. Ten ticks are more than the 0.1 s it needs, after which it can be run again.
TEST_F(ActionsTest, AnActionRunsOnOneNodeAtATime) {
    auto other = Node::create();
    scene->addChild(other);
    auto move = MoveBy::create(0.1f, {1, 0});
    EXPECT_EQ(node->runAction(move), move.get());
    LogCapture captured;
    EXPECT_EQ(other->runAction(move), nullptr);
    EXPECT_TRUE(captured.contains("already runs"));
    ticks(10);
    EXPECT_EQ(other->runAction(move), move.get());  // finished, so free again
}

TEST_F(ActionsTest, AnimateShowsEachFrameForItsDelayThenRestoresTheOriginal) {
    auto sprite = FrameNode::create();
    scene->addChild(sprite);
    sprite->setSpriteFrame(frameNamed("still"));
    sprite->runAction(
        Animate::create({frameNamed("a"), frameNamed("b"), frameNamed("c")}, 0.1f, true));
    // Only changes are noted, with the tick they were first seen on. At 0.1 s a frame, the next
    // one is due on ticks 6 and 12, and the original comes back on tick 18 when the animation
    // ends.
    std::vector<std::pair<int, std::string>> seen;
    for (int i = 0; i < 20; ++i) {
        ticks(1);
        if (seen.empty() || seen.back().second != sprite->frame->name()) {
            seen.emplace_back(tick, sprite->frame->name());
        }
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{
                        {1, "a"}, {6, "b"}, {12, "c"}, {18, "still"}}));
}

TEST_F(ActionsTest, AnimateForeverCyclesWithoutShowingTheOriginal) {
    auto sprite = FrameNode::create();
    scene->addChild(sprite);
    sprite->setSpriteFrame(frameNamed("still"));
    sprite->runAction(
        RepeatForever::create(Animate::create({frameNamed("a"), frameNamed("b")}, 0.1f, true)));
    // A round lasts 12 ticks, so 30 ticks are two and a half rounds. The log of every call is
    // compared, not the frame left after each tick, since an original restored and replaced within
    // one tick would otherwise go unnoticed. The first entry is the test's own call.
    ticks(30);
    EXPECT_EQ(sprite->shown, (std::vector<std::string>{"still", "a", "b", "a", "b", "a", "b"}));
}

// What an action call-back may do to the actions and the tree while it runs.
struct MutationCase {
    const char* what;
    // Called from `self`'s call-back at 0.1 s; `other` runs a 0.5 s move by (10, 0) from x = 0.
    void (*mutate)(RefPtr<Node>& self, RefPtr<FrameNode>& other, Node* scene);
    // Whether the call-back after self's next 0.1 s came, and where other ended (self steps
    // first, so other stopped at 0.1 s has moved for five ticks).
    bool selfGoesOn;
    float otherX;
};

// The 0.5 s move by 10 takes 30 ticks, so five of them cover about 1.67.
constexpr float kFiveTicks = 10.0f * 5 / 30;

class Mutation : public ActionsTest, public ::testing::WithParamInterface<MutationCase> {};

// `self` gets its action before `other`, which is what makes it step first. The call-backs capture
// the local handles by reference, so a mutation can drop the test's own references, and the
// captures hold no node alive. Forty ticks outlast both the sequence and the move. After all
// handles are reset and the tree is emptied, the live count must be back where it started.
TEST_P(Mutation, CallBacksMayChangeActionsAndTheTree) {
    const auto& c = GetParam();
    long liveBefore = Node::liveCount();
    RefPtr<Node> self = Node::create();
    RefPtr<FrameNode> other = FrameNode::create();
    scene->addChild(self);
    scene->addChild(other);
    bool goesOn = false;
    Node* sc = scene.get();
    self->runAction(Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([&] { c.mutate(self, other, sc); }),
        DelayTime::create(0.1f), CallFunc::create([&] { goesOn = true; })));
    other->runAction(MoveBy::create(0.5f, {10, 0}));
    other->runAction(Animate::create({frameNamed("a"), frameNamed("b")}, 0.1f, true));
    RefPtr<Node> watch = other;  // keeps other readable after the tree lets go of it
    ticks(40);
    EXPECT_EQ(goesOn, c.selfGoesOn) << c.what;
    EXPECT_FLOAT_EQ(watch->positionX(), c.otherX) << c.what;
    self.reset();
    other.reset();
    watch.reset();
    scene->removeAllChildren();
    EXPECT_EQ(Node::liveCount(), liveBefore) << c.what;
    EXPECT_EQ(stage.actions().count(scene.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, Mutation,
    ::testing::Values(MutationCase{"nothing", [](auto&, auto&, Node*) {}, true, 10},
                      MutationCase{"stop its own actions",
                                   [](auto& s, auto&, Node*) { s->stopAllActions(); }, false, 10},
                      MutationCase{"stop its own and run a new one",
                                   [](auto& s, auto&, Node*) {
                                       // The new action goes onto the same node while the stopped
                                       // sequence is still inside its call-back. It must not bring
                                       // the rest of that sequence back.
                                       s->stopAllActions();
                                       s->runAction(MoveBy::create(0.1f, {1, 0}));
                                   },
                                   false, 10},
                      MutationCase{"stop the other's actions",
                                   [](auto&, auto& o, Node*) { o->stopAllActions(); }, true,
                                   kFiveTicks},
                      MutationCase{"remove and release itself",
                                   [](auto& s, auto&, Node*) {
                                       // Both the tree and the test let go of the node while its
                                       // own call-back is running, so the step in progress has to
                                       // cope with the node and its action going away.
                                       s->removeFromParent();
                                       s.reset();
                                   },
                                   false, 10},
                      MutationCase{"release the other while it animates",
                                   [](auto&, auto& o, Node* scene) {
                                       scene->removeChild(o.get());
                                       o.reset();
                                   },
                                   true, kFiveTicks},
                      MutationCase{"drop the whole tree",
                                   [](auto& s, auto& o, Node* scene) {
                                       s.reset();
                                       o.reset();
                                       scene->removeAllChildren();
                                   },
                                   false, kFiveTicks}));

// Once the block ends, only the tree and the running action can hold the node. The last call would
// be due on the same tick as the removal, so `after` staying false shows that the sequence is cut
// off at once and not at the next tick.
TEST_F(ActionsTest, RemoveSelfEndsTheSequenceAndReleasesTheNode) {
    long liveBefore = Node::liveCount();
    bool after = false;
    {
        auto gone = Node::create();
        scene->addChild(gone);
        gone->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                         CallFunc::create([&] { after = true; })));
    }
    ticks(10);
    EXPECT_FALSE(after);
    EXPECT_EQ(Node::liveCount(), liveBefore);
}

TEST_F(ActionsTest, DestroyingAnAnimatedNodeDoesNotCallBackIntoIt) {
    long liveBefore = Node::liveCount();
    {
        auto holder = Node::create();
        auto sprite = FrameNode::create();
        holder->addChild(sprite);
        scene->addChild(holder);
        sprite->setSpriteFrame(frameNamed("still"));
        // The action lasts a second and a single tick is run, so the animation has begun and is
        // far from over when its node is destroyed.
        sprite->runAction(Animate::create({frameNamed("a")}, 1, true));
        ticks(1);
    }
    // Removing the holder cleans up the holder alone; the sprite dies with it, still animating,
    // and must not be asked to restore its frame.
    scene->removeAllChildren();
    EXPECT_EQ(Node::liveCount(), liveBefore);
}

// Hide takes effect on the first tick and not when the action is handed over. The delay ends on
// tick 6, so the seven ticks run here are enough for Show.
TEST_F(ActionsTest, ShowAndHide) {
    node->runAction(Sequence::create(Hide::create(), DelayTime::create(0.1f), Show::create()));
    ticks(1);
    EXPECT_FALSE(node->isVisible());
    ticks(6);
    EXPECT_TRUE(node->isVisible());
}

}  // namespace
}  // namespace qb
