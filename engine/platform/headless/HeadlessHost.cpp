#include "engine/platform/headless/HeadlessHost.h"

#include <cmath>
#include <typeinfo>

#include "engine/audio/RecordingAudio.h"
#include "engine/bridge/RecordingBridge.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/MemoryPolicy.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Stage.h"
#include "engine/storage/KeyValueStore.h"

namespace qb {

namespace {
// Below this a step would make advance() spin for ever.
constexpr double kMinStep = 1e-4;

// The backend as a T when it is exactly one. Asked every frame: comparing the type costs a few
// instructions where a dynamic_cast costs some fifty, a tenth of an empty frame.
template <class T, class Backend>
T* exactly(Backend& backend) {
    return typeid(backend) == typeid(T) ? static_cast<T*>(&backend) : nullptr;
}
// The process's memory is set up before the first stage loads anything.
std::unique_ptr<Stage> firstStage(Size framePixels) {
    memory::keepLargeBlocks();
    return std::make_unique<Stage>(framePixels);
}

}  // namespace

HeadlessHost::HeadlessHost(HeadlessOptions options)
    : stage_(firstStage(options.framePixels)), step_(options.step), wallClock_(options.wallClock) {
    if (!(step_ >= kMinStep)) {
        log::error("headless host: the step must be at least 0.0001 s; using 1/60 s");
        step_ = 1.0 / 60;
    }
    if (!options.audio) {
        options.audio = std::make_unique<RecordingAudio>();
    }
    if (!options.bridge) {
        options.bridge = std::make_unique<RecordingBridge>();
    }
    if (!options.renderer) {
        options.renderer = std::make_unique<NullRenderer>(stage_->framePixels());
    }
    if (!options.store) {
        options.store = std::make_unique<KeyValueStore>();
    }
    stage_->setRenderer(std::move(options.renderer));
    stage_->setAudio(std::move(options.audio));
    stage_->setStore(std::move(options.store));
    stage_->setBridge(std::move(options.bridge));
}

// The application may already be gone (it is often made after the host), so it is not told.
HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::end() {
    stage_->end();
}

bool HeadlessHost::hasEnded() const {
    return launchFailed_ || stage_->hasEnded();
}

RecordingAudio* HeadlessHost::recordingAudio() const {
    return exactly<RecordingAudio>(stage_->audio());
}

RecordingBridge* HeadlessHost::recordingBridge() const {
    return exactly<RecordingBridge>(stage_->bridge());
}

bool HeadlessHost::launch(Application& app) {
    app_ = &app;
    app.attachHost(this);
    bool ok = app.applicationDidFinishLaunching();
    if (!ok) {
        log::error("headless host: the application did not finish launching");
        launchFailed_ = true;
    }
    return ok;
}

void HeadlessHost::enterBackground() {
    if (app_) {
        app_->applicationDidEnterBackground();
    }
}

void HeadlessHost::enterForeground() {
    if (app_) {
        app_->applicationWillEnterForeground();
    }
}

void HeadlessHost::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        ++frames_;
        wallClock_ += step_;
        // Sound goes on while the frame loop is stopped, as it does on a device.
        if (RecordingAudio* audio = recordingAudio()) {
            audio->advance(step_);
        }
        if (animating_ && !hasEnded()) {
            stage_->tick(static_cast<float>(step_));
        }
    }
}

void HeadlessHost::advance(double seconds) {
    if (seconds > 0) {
        step(static_cast<int>(std::lround(seconds / step_)));
    }
}

std::vector<Touch> HeadlessHost::toTouches(const std::vector<Finger>& fingers) {
    std::vector<Touch> out;
    out.reserve(fingers.size());
    for (const Finger& f : fingers) {
        Touch t;
        t.id = f.id;
        t.location = t.previous = t.start = f.at;
        out.push_back(t);
    }
    return out;
}

void HeadlessHost::touchesDown(const std::vector<Finger>& fingers) {
    stage_->input().touchesBegan(toTouches(fingers));
}
void HeadlessHost::touchesMove(const std::vector<Finger>& fingers) {
    stage_->input().touchesMoved(toTouches(fingers));
}
void HeadlessHost::touchesUp(const std::vector<Finger>& fingers) {
    stage_->input().touchesEnded(toTouches(fingers));
}
void HeadlessHost::touchesCancel(const std::vector<Finger>& fingers) {
    stage_->input().touchesCancelled(toTouches(fingers));
}
void HeadlessHost::keyDown(KeyCode key) {
    stage_->input().keyPressed(key);
}
void HeadlessHost::keyUp(KeyCode key) {
    stage_->input().keyReleased(key);
}
void HeadlessHost::keyTap(KeyCode key) {
    keyDown(key);
    keyUp(key);
}
void HeadlessHost::accelerate(double x, double y, double z) {
    Acceleration a;
    a.x = x;
    a.y = y;
    a.z = z;
    a.timestamp = wallClock_;
    stage_->input().acceleration(a);
}

}  // namespace qb
