#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/bridge/PlatformBridge.h"
#include "engine/core/Geometry.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Host.h"
#include "engine/render/Renderer.h"
#include "engine/storage/KeyValueStore.h"

namespace qb {

class Application;
class RecordingAudio;
class RecordingBridge;
class Stage;

struct HeadlessOptions {
    // The window in pixels; the design size follows (480 high).
    Size framePixels{960, 540};
    // Seconds per tick.
    double step = 1.0 / 60;
    // The virtual wall clock at start, in seconds since the epoch.
    double wallClock = 1'700'000'000;
    // Backends; a null one gets the default: the null renderer (draws nothing, gives blank
    // targets of the right size), recording audio, the in-memory store, the recording bridge.
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<PlatformBridge> bridge;
};

// Runs the stage with a fixed step and a virtual wall clock, and takes scripted input, so that
// a run is the same every time. Input is given in design units and reaches the listeners at the
// next tick, as the platform's would.
class HeadlessHost : public Host {
public:
    explicit HeadlessHost(HeadlessOptions options = {});
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    Stage& stage() override { return *stage_; }
    void stopAnimation() override { animating_ = false; }
    void startAnimation() override { animating_ = true; }
    bool isAnimating() const override { return animating_; }
    void end() override;
    // The stage has ended its main loop, or launch failed.
    bool hasEnded() const;

    // --- the application's callbacks ---
    // Attaches the host and reports launch finished; returns what the application answered.
    bool launch(Application& app);
    void enterBackground();
    void enterForeground();

    // --- time ---
    // Each frame moves the wall clock by one step and, while the animation runs and the stage
    // has not ended, ticks the stage.
    void step(int frames = 1);
    // As many whole frames as fit in `seconds` (rounded to the nearest).
    void advance(double seconds);
    double stepSeconds() const { return step_; }
    double wallClock() const { return wallClock_; }
    void setWallClock(double secondsSinceEpoch) { wallClock_ = secondsSinceEpoch; }
    // Frames stepped so far, ticked or not.
    uint64_t framesStepped() const { return frames_; }

    // --- input, in design units ---
    struct Finger {
        int id = 0;
        Vec2 at;
    };
    void touchDown(int id, Vec2 at) { touchesDown({{id, at}}); }
    void touchMove(int id, Vec2 at) { touchesMove({{id, at}}); }
    void touchUp(int id, Vec2 at) { touchesUp({{id, at}}); }
    // Several fingers in one event, in this order.
    void touchesDown(const std::vector<Finger>& fingers);
    void touchesMove(const std::vector<Finger>& fingers);
    void touchesUp(const std::vector<Finger>& fingers);
    void touchesCancel(const std::vector<Finger>& fingers);
    void keyDown(KeyCode key);
    void keyUp(KeyCode key);
    // Pressed and released in the same tick.
    void keyTap(KeyCode key);
    // Dropped unless the game has enabled the accelerometer.
    void accelerate(double x, double y, double z);

    // The stage's audio and bridge when they are a RecordingAudio and a RecordingBridge (the
    // defaults are), else null.
    // Looked up each time: a backend replaced on the stage is gone.
    RecordingAudio* recordingAudio() const;
    RecordingBridge* recordingBridge() const;

private:
    static std::vector<Touch> toTouches(const std::vector<Finger>& fingers);

    std::unique_ptr<Stage> stage_;
    Application* app_ = nullptr;
    double step_;
    double wallClock_;
    uint64_t frames_ = 0;
    bool animating_ = true;
    bool launchFailed_ = false;
};

}  // namespace qb
