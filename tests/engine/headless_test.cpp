/*
 * Runs the engine without a window and checks how HeadlessHost turns launches, steps and stretches
 * of time into stage ticks. A test makes a host, sometimes launches the small App on it, then
 * calls step or advance, and reads the outcome from the stage or from the recording backends
 * installed there. Scene changes and touches take effect at a tick, so the tests step the host
 * before they look for them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/NullAudio.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/bridge/RecordingBridge.h"
#include "engine/platform/Application.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace qb {
namespace {

// Behaves as the game does: runs a scene at launch, stops the frame loop in the background.
class App : public Application {
public:
    bool answer = true;
    // Owns nothing: it is usable while the stage holds the scene that was passed to run.
    Scene* first = nullptr;

    bool applicationDidFinishLaunching() override {
        auto s = Scene::create();
        first = s.get();
        host().stage().run(s);
        // The scene has been handed to the stage by now, whatever the answer, so a refused launch
        // must be stopped by the host and not by a lack of scene.
        return answer;
    }
    void applicationDidEnterBackground() override { host().stopAnimation(); }
    void applicationWillEnterForeground() override { host().startAnimation(); }
};

TEST(HeadlessHost, LaunchRunsTheFirstSceneAtTheNextTick) {
    HeadlessHost host;
    App app;
    EXPECT_TRUE(host.launch(app));
    EXPECT_EQ(&app.host(), &host);
    host.step();
    EXPECT_EQ(host.stage().runningScene(), app.first);
    EXPECT_FALSE(host.hasEnded());
}

TEST(HeadlessHost, AFailedLaunchEndsTheRun) {
    HeadlessHost host;
    App app;
    app.answer = false;
    EXPECT_FALSE(host.launch(app));
    EXPECT_TRUE(host.hasEnded());
    // Steps asked for after the end are ignored, so the stage stays at frame 0.
    host.step(3);
    EXPECT_EQ(host.stage().frame(), 0u);
}

TEST(HeadlessHost, TheBackgroundStopsTicksButNotTheWallClock) {
    HeadlessOptions o;
    o.wallClock = 1000;
    HeadlessHost host(std::move(o));
    App app;
    host.launch(app);
    host.advance(1);
    EXPECT_EQ(host.stage().frame(), 60u);
    int ticksOfTimer = 0;
    app.first->schedule("t", 0.5f, [&](float) { ++ticksOfTimer; });

    host.enterBackground();
    EXPECT_FALSE(host.isAnimating());
    // These two seconds reach the wall clock (1000 + 1 + 2 = 1003), but the frame count stays at
    // 60 and the timer hears nothing of them.
    host.advance(2);
    EXPECT_EQ(host.stage().frame(), 60u);
    EXPECT_EQ(ticksOfTimer, 0);
    EXPECT_NEAR(host.wallClock(), 1003, 1e-6);

    host.enterForeground();
    // Half a second is 30 ticks of 1/60, taking the frame from 60 to 90 and the 0.5 s timer to its
    // first call. The time spent in the background is not made up.
    host.advance(0.5);
    EXPECT_EQ(host.stage().frame(), 90u);
    EXPECT_EQ(ticksOfTimer, 1);
}

TEST(HeadlessHost, StepsAreFixedAndAdvanceCountsWholeFrames) {
    struct Case {
        double step;
        double seconds;
        uint64_t frames;
    };
    // Only whole frames are stepped: 0.4 s at 1/60 gives 24, while 0.001 s is 0.06 of a frame and
    // gives none, as does a negative time.
    const Case cases[] = {{1.0 / 60, 1, 60},
                          {1.0 / 60, 0.4, 24},
                          {1.0 / 30, 1, 30},
                          {1.0 / 60, 0.001, 0},
                          {1.0 / 60, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " s steps for " << c.seconds << " s");
        HeadlessOptions o;
        o.step = c.step;
        HeadlessHost host(std::move(o));
        host.advance(c.seconds);
        EXPECT_EQ(host.framesStepped(), c.frames);
        EXPECT_NEAR(host.stage().time(), c.frames * c.step, 1e-4);
    }
}

TEST(HeadlessHost, TheFrameSizeSetsTheDesignWidth) {
    struct Case {
        Size pixels;
        float width;
    };
    // The design height stays 480 and the width follows the frame's shape: 480 * 960 / 540 =
    // 853.333, and 480 * 1024 / 768 = 640.
    const Case cases[] = {{{960, 540}, 853.333f}, {{800, 480}, 800}, {{1024, 768}, 640}};
    for (const Case& c : cases) {
        HeadlessOptions o;
        o.framePixels = c.pixels;
        HeadlessHost host(std::move(o));
        EXPECT_NEAR(host.stage().winSize().width, c.width, 1e-3);
        EXPECT_EQ(host.stage().winSize().height, 480);
    }
}

TEST(HeadlessHost, BadOptionsFallBackToSaneOnes) {
    // A step of 0 would never use up any time and an empty frame has no shape to take a width
    // from, so both are replaced by defaults.
    HeadlessOptions o;
    o.step = 0;
    o.framePixels = {0, 0};
    HeadlessHost host(std::move(o));
    EXPECT_DOUBLE_EQ(host.stepSeconds(), 1.0 / 60);
    EXPECT_EQ(host.stage().framePixels(), Size(960, 540));
    host.advance(1);
    EXPECT_EQ(host.stage().frame(), 60u);
}

TEST(HeadlessHost, InstallsRecordingBackendsUnlessGivenOthers) {
    HeadlessHost plain;
    ASSERT_NE(plain.recordingAudio(), nullptr);
    ASSERT_NE(plain.recordingBridge(), nullptr);
    EXPECT_EQ(&plain.stage().audio(), plain.recordingAudio());
    EXPECT_TRUE(plain.stage().hasRenderer());
    plain.stage().bridge().send("level", Value(1));
    EXPECT_EQ(plain.recordingBridge()->count("level"), 1);
}

// The host finds its recording backends on the stage each time, so replacing them there (as the
// benchmarks and some tests do) leaves it no pointer to a freed one.
TEST(HeadlessHost, BackendsReplacedOnTheStageAreTheOnesItUses) {
    HeadlessHost host;
    auto audio = std::make_unique<RecordingAudio>();
    RecordingAudio* replacement = audio.get();
    // At half a second the effect is over within the one second advanced below, which shows that
    // the host drives this replacement's clock.
    replacement->setEffectDuration("sounds/btn.mp3", 0.5);
    host.stage().setAudio(std::move(audio));
    auto bridge = std::make_unique<RecordingBridge>();
    RecordingBridge* newBridge = bridge.get();
    host.stage().setBridge(std::move(bridge));
    EXPECT_EQ(host.recordingAudio(), replacement);
    EXPECT_EQ(host.recordingBridge(), newBridge);

    int handle = replacement->playEffect("sounds/btn.mp3");
    host.advance(1);
    EXPECT_FALSE(replacement->isEffectPlaying(handle));

    // The stage lets go of the recorder here, so the raw pointer to it must not be used from now
    // on. The host reports null for a backend of another kind and still steps: 60 + 1 = 61.
    host.stage().setAudio(std::make_unique<NullAudio>());
    EXPECT_EQ(host.recordingAudio(), nullptr);
    host.step();
    EXPECT_EQ(host.framesStepped(), 61u);
}

TEST(HeadlessHost, InjectedTouchesArriveInDesignUnitsAtTheNextTick) {
    HeadlessHost host;
    auto scene = Scene::create();
    host.stage().run(scene);
    host.step();
    std::vector<Vec2> at;
    auto l = TouchListener::create();
    l->onBegan = [&](const Touch& t) {
        at.push_back(t.location);
        return true;
    };
    l->onEnded = [&](const Touch& t) { at.push_back(t.location); };
    scene->addListener(l);
    // The touch waits for the next tick, so the listener has heard nothing when it is checked
    // straight after.
    host.touchDown(3, {853, 479});
    EXPECT_TRUE(at.empty());
    host.step();
    host.touchUp(3, {0, 0});
    host.step();
    EXPECT_EQ(at, (std::vector<Vec2>{{853, 479}, {0, 0}}));
}

}  // namespace
}  // namespace qb
