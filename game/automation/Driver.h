#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "game/automation/GameHooks.h"
#include "game/automation/Script.h"
#include "game/automation/Trace.h"

namespace qb {
class Node;
class Scene;
}  // namespace qb

namespace game::automation {

struct DriverOptions {
    qb::Size framePixels{960, 540};
    // The software renderer draws every frame, so shots have pixels; the null one is faster.
    bool softwareRenderer = false;
    // Where the store lives; empty: a fresh temporary folder, removed with the driver.
    std::string dataDir;
    GameHooks hooks = GameHooks::game();
};

// The result of one step of a script: held, or what was expected and what happened instead.
struct Check {
    bool ok = true;
    std::string expected;
    std::string actual;

    static Check pass() { return {}; }
    static Check fail(std::string expected, std::string actual) {
        return {false, std::move(expected), std::move(actual)};
    }
};

// Plays the game on the headless host: fixed 1/60 s ticks, the virtual wall clock, recording
// audio and bridge, a file store, the null or the software renderer. Input goes in by design
// point or node name; expectations look at the running scene, the trace and the store. One
// driver serves the tests and the command line.
//
//   Driver d;
//   d.boot();
//   d.until(sceneIs("MainMenu"), 5);
//   d.tap(Target{"Button_play"});
//
// Every input call queues its events and runs one tick, so they have arrived when it returns.
class Driver {
public:
    explicit Driver(DriverOptions options = {});
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // --- before the game starts ---
    void setFramePixels(qb::Size pixels);
    void presetString(const std::string& key, const std::string& value);
    void presetBool(const std::string& key, bool value);

    // --- starting ---
    // Launches the game as the host would (loading scene first) and runs the first tick, so
    // the first scene is on the stage.
    Check boot();
    // Runs level n straight away, as if its slot had been tapped, and ticks once. Replaces
    // whatever runs.
    Check level(int n);
    // Ends this run of the game (the store is flushed) and boots again over the same data.
    Check restart();
    bool started() const { return host_ != nullptr; }
    bool ended() const;

    // --- time ---
    void frames(int n);
    void wait(double seconds);
    // Ticks until the expectation holds (checked before each tick) or `seconds` have passed.
    Check until(const Expectation& e, double seconds);

    // --- input ---
    // What reached the host in one call, for the recorder.
    struct InputNote {
        enum class Kind { Down, Move, Up, Key, Accel };
        Kind kind = Kind::Down;
        std::vector<std::pair<int, qb::Vec2>> fingers;
        qb::KeyCode key = qb::KeyCode::Unknown;
        double accel[3] = {0, 0, 0};
    };
    using InputListener = std::function<void(const InputNote&)>;
    void setInputListener(InputListener listener) { inputListener_ = std::move(listener); }

    // Where fingers are down now, and where they were lifted in the last few ticks (the demo
    // draws them).
    struct FingerMark {
        qb::Vec2 at;
        bool down = false;
    };
    std::vector<FingerMark> fingerMarks() const;

    Check tap(const Target& t);
    // Several fingers in one event.
    Check touch(InputNote::Kind phase, const std::vector<FingerAt>& fingers);
    Check down(int id, const Target& t);
    Check move(int id, const Target& t);
    Check up(int id, const Target& t);
    Check drag(const Target& from, const Target& to, double seconds);
    Check swipe(const Target& from, qb::Vec2 by, double seconds);
    Check hold(const Target& t, double seconds);
    Check twoFinger(const Target& a, const Target& b, qb::Vec2 by, double seconds);
    void key(qb::KeyCode key);
    void accel(double x, double y, double z, double seconds);

    // --- expectations ---
    // Looks without consuming anything.
    Check check(const Expectation& e) const;
    // As check(), and a message, sound or log line that matched is used up, so the next
    // expectation of that name looks only at what comes after it.
    Check expect(const Expectation& e);

    // --- looking ---
    // The class name of the screen on top: the running scene's, or for a plain scene that wraps
    // a screen (the exit dialog, the loading scene) the screen's.
    std::string screenName() const;
    // 1, 2 or 3 when an overlay on top shows that outcome, else 0.
    int overlayOutcome() const;
    // Where a target is now, in design units; nothing (with `why`) when no visible node has
    // that name.
    std::optional<qb::Vec2> locate(const Target& t, std::string* why = nullptr) const;
    // The front-most visible node of that name in the running scene; else the front-most of that
    // name at all; else null.
    qb::Node* findNode(const std::string& name) const;
    // Saves what the window shows as a PNG (software renderer only).
    Check shot(const std::string& path);

    const Trace& trace() const { return trace_; }
    Trace& trace() { return trace_; }
    qb::HeadlessHost* host() { return host_.get(); }
    uint64_t frame() const { return frame_; }
    double time() const { return static_cast<double>(frame_) * kStep; }
    const std::string& dataDir() const { return dataDir_; }
    qb::Size framePixels() const { return options_.framePixels; }

    // Called after every tick (the demo window and the recorder watch with it).
    void setTickListener(std::function<void()> listener) { tickListener_ = std::move(listener); }

    static constexpr double kStep = 1.0 / 60;

private:
    struct Finger {
        int id;
        qb::Vec2 at;
    };
    Check start();
    void stop();
    void tick();
    void observe();
    void record(std::string type, nlohmann::json fields);
    int ticksFor(double seconds) const;
    void send(const InputNote& note);
    Check locateAll(std::initializer_list<const Target*> targets, std::vector<qb::Vec2>& out);
    qb::Scene* topScene() const;
    // Index of the first trace event after the last matched one of that kind and name.
    size_t& cursor(const Expectation& e);
    std::optional<size_t> findSince(const Expectation& e) const;

    DriverOptions options_;
    std::string dataDir_;
    bool ownsDataDir_ = false;
    std::vector<std::pair<std::string, std::string>> presetStrings_;
    std::vector<std::pair<std::string, bool>> presetBools_;
    std::unique_ptr<qb::HeadlessHost> host_;
    std::unique_ptr<qb::Application> app_;
    Trace trace_;
    uint64_t frame_ = 0;
    std::string lastScreen_;
    int lastOutcome_ = 0;
    std::map<std::string, size_t> cursors_;
    qb::log::Sink previousSink_;
    std::function<void()> tickListener_;
    InputListener inputListener_;
    struct FingerState {
        qb::Vec2 at;
        bool down = false;
        uint64_t liftedAt = 0;
    };
    std::map<int, FingerState> fingers_;
};

// Shorthands for tests.
Expectation sceneIs(std::string name);
Expectation outcomeIs(int outcome);
Expectation messageSent(std::string name, std::string json = {});
Expectation storeHas(std::string key, std::string value);
Target node(std::string name, qb::Vec2 offset = {});
Target point(float x, float y);

}  // namespace game::automation
