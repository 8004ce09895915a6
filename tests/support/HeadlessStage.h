#pragma once

#include <utility>

#include "engine/audio/RecordingAudio.h"
#include "engine/bridge/RecordingBridge.h"
#include "engine/core/Geometry.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace qb::test {

// A headless host for one test: a 960 x 540 frame (853.33 x 480 design units), ticks of 1/60 s,
// the null renderer, recording audio and bridge, an in-memory store.
//
//   HeadlessStage hs;
//   auto* menu = hs.run(MainMenu::create());   // on the stage after one tick
//   hs.tap({400, 240});                         // down, a tick, up, a tick
//   hs.seconds(1.2);
//   EXPECT_EQ(hs.bridge().count("mainMenu"), 1);
//
// Input reaches the listeners at the next tick, so every input helper but press/drag/release
// ticks once after it.
class HeadlessStage {
public:
    explicit HeadlessStage(HeadlessOptions options = {}) : host_(std::move(options)) {}

    HeadlessHost& host() { return host_; }
    Stage& stage() { return host_.stage(); }
    Size win() { return stage().winSize(); }
    RecordingAudio& audio() { return *host_.recordingAudio(); }
    RecordingBridge& bridge() { return *host_.recordingBridge(); }

    // Runs `scene` and ticks once so that it is on the stage; returns it.
    template <typename T>
    T* run(RefPtr<T> scene) {
        T* raw = scene.get();
        stage().run(std::move(scene));
        ticks(1);
        return raw;
    }

    void ticks(int n = 1) { host_.step(n); }
    void seconds(double s) { host_.advance(s); }

    // A whole tap: down, a tick, up, a tick.
    void tap(Vec2 at, int id = 0) {
        press(at, id);
        release(at, id);
    }
    // Each ticks once.
    void press(Vec2 at, int id = 0) {
        host_.touchDown(id, at);
        ticks(1);
    }
    void drag(Vec2 to, int id = 0) {
        host_.touchMove(id, to);
        ticks(1);
    }
    void release(Vec2 at, int id = 0) {
        host_.touchUp(id, at);
        ticks(1);
    }
    // Press and release of a key, then a tick.
    void key(KeyCode k) {
        host_.keyTap(k);
        ticks(1);
    }

private:
    HeadlessHost host_;
};

}  // namespace qb::test
