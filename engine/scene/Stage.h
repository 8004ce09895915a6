#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"

namespace qb {

class ActionManager;
class Audio;
class EventDispatcher;
class KeyValueStore;
class PlatformBridge;
class Renderer;
class Scheduler;
class SpriteFrameCache;
class TextureCache;

struct Transition {
    enum class Kind { None, Fade, SlideInLeft };
    Kind kind = Kind::None;
    float duration = 0;

    static Transition none() { return {}; }
    // Out to black and in again, `seconds` in all.
    static Transition fade(float seconds) { return {Kind::Fade, seconds}; }
    static Transition slideInLeft(float seconds) { return {Kind::SlideInLeft, seconds}; }
};

// The scene stack and the one place that owns the engine's services. There is one stage at a
// time (the host makes it); the game reaches the services through Stage::get().
//
// A tick: apply a pending stage change -> deliver queued input -> step actions -> per-frame
// updates -> timers -> draw.
class Stage {
public:
    // frameSize: the window in pixels. The design height is 480 and the width follows the aspect.
    explicit Stage(Size framePixels);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    static Stage& get();
    static Stage* current();

    // --- the design resolution ---
    // The window in design units: H = 480, W = 480 * aspect.
    Size winSize() const { return winSize_; }
    Size framePixels() const { return framePixels_; }
    // Design units -> pixels.
    float contentScale() const { return framePixels_.height / winSize_.height; }

    // --- the scene stack; every change takes effect at the start of the next tick ---
    //
    // A covered scene is off the stage (onExit) until a pop brings it back (onEnter); the stage
    // releases every scene it takes off for good. Null scenes, and scenes the stage already
    // holds, are refused with one log line. A change asked for during a transition first ends
    // the transition.
    void run(RefPtr<Scene> scene);
    // Swaps the top scene; the ones it covers stay where they are.
    void replace(RefPtr<Scene> scene, Transition t = Transition::none());
    // Swaps the whole stack: the covered scenes are released too (leaving an overlay for a new
    // screen, when the covered level will never be shown again).
    void replaceAll(RefPtr<Scene> scene, Transition t = Transition::none());
    void push(RefPtr<Scene> scene);
    // Refused when no scene lies below the top one.
    void pop();
    // Ends the main loop.
    void end();
    bool hasEnded() const;
    // The top scene; during a transition, the incoming one.
    Scene* runningScene() const;
    // The stack, bottom first (tests and the trace).
    std::vector<Scene*> scenes() const;
    // During a transition, the scene on its way out; otherwise null.
    Scene* outgoingScene() const;
    // Scenes the stage holds: the stack and, during a transition, the outgoing scene.
    int sceneCount() const;
    bool inTransition() const;

    // One frame of `dt` seconds.
    void tick(float dt);
    uint64_t frame() const { return frame_; }
    // Game time in seconds (the sum of every tick's dt).
    double time() const { return time_; }

    // --- services ---
    Scheduler& scheduler() { return *scheduler_; }
    ActionManager& actions() { return *actions_; }
    EventDispatcher& input() { return *input_; }
    TextureCache& textures();
    SpriteFrameCache& frames();
    Renderer& renderer();
    Audio& audio();
    KeyValueStore& store();
    PlatformBridge& bridge();
    bool hasRenderer() const { return renderer_ != nullptr; }

    // The host installs the backends; the renderer learns the design size here.
    void setRenderer(std::unique_ptr<Renderer> r);
    void setAudio(std::unique_ptr<Audio> a);
    void setStore(std::unique_ptr<KeyValueStore> s);
    void setBridge(std::unique_ptr<PlatformBridge> b);

    // Draws the running scene, or both scenes of a transition, with the installed renderer.
    void draw();
    // Drawn over the scenes every frame, in design units (a host's own tip); never part of a
    // snapshot. Empty: nothing.
    using Foreground = std::function<void(Renderer&, Size win)>;
    void setForeground(Foreground draw) { foreground_ = std::move(draw); }

private:
    struct StackImpl;
    void applyPending();
    void finishTransition();
    // The foreground, then the end of the frame.
    void drawForeground(Renderer& r);

    Size framePixels_;
    Size winSize_;
    uint64_t frame_ = 0;
    double time_ = 0;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> input_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SpriteFrameCache> frames_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<PlatformBridge> bridge_;
    std::unique_ptr<StackImpl> stack_;
    Foreground foreground_;
};

}  // namespace qb
