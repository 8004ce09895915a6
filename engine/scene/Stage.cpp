/*
 * Keeps a stack of scenes, drives one frame per tick and holds the services the scenes use. Stack
 * changes are not made when asked for: ask() queues them, and applyPending() carries them out near
 * the start of a tick, before input, actions, updates and timers. An animated replacement puts the
 * incoming scene on the stack at once and keeps the outgoing one beside it until
 * finishTransition(); meanwhile draw() mixes the two by the share of the duration that has
 * elapsed. Other code finds the stage through gStage.
 */
#include "engine/scene/Stage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/audio/NullAudio.h"
#include "engine/bridge/RecordingBridge.h"
#include "engine/core/DesignSize.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/schedule/Scheduler.h"
#include "engine/schedule/TimeTolerance.h"
#include "engine/storage/KeyValueStore.h"

namespace qb {

namespace {
Stage* gStage = nullptr;

// One bad side replaces the whole size: 800 x 0 becomes 960 x 540, not 800 x 540. The design width
// follows the aspect, which a zero height would leave undefined.
Size usableFrame(Size pixels) {
    if (pixels.width > 0 && pixels.height > 0) {
        return pixels;
    }
    log::error("stage: the frame size must be positive; using 960 x 540");
    return {960, 540};
}

// Only a running scene gets onExit, so one that already left when it was covered does not hear it
// a second time.
void leave(Scene* s) {
    if (s && s->isRunning()) {
        s->onExit();
    }
}
}  // namespace

struct Stage::StackImpl {
    enum class Op { Replace, ReplaceAll, Push, Pop, End };
    struct Pending {
        Op op;
        RefPtr<Scene> scene;
        Transition transition;
    };
    // The incoming scene of a transition is already the top of `scenes`.
    struct Running {
        RefPtr<Scene> outgoing;  // null when the stack was empty
        Transition transition;
        double elapsed = 0;
    };
    std::vector<RefPtr<Scene>> scenes;
    std::vector<Pending> pending;
    std::optional<Running> transition;
    bool ended = false;

    bool holds(const Scene* s) const {
        return std::any_of(scenes.begin(), scenes.end(),
                           [s](const RefPtr<Scene>& x) { return x.get() == s; }) ||
               (transition && transition->outgoing.get() == s);
    }
    // Pop and End carry no scene, so null is refused only for the three kinds that put one on the
    // stack.
    void ask(Op op, RefPtr<Scene> scene, Transition t, const char* what) {
        if ((op == Op::Replace || op == Op::ReplaceAll || op == Op::Push) && !scene) {
            log::error(std::string(what) + ": null scene refused");
            return;
        }
        pending.push_back({op, std::move(scene), t});
    }
};

// winSize_ is computed from framePixels_, so the header must keep declaring framePixels_ first:
// members are initialised in declaration order.
Stage::Stage(Size framePixels)
    : framePixels_(usableFrame(framePixels)),
      winSize_(designSizeFor(framePixels_)),
      scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      input_(std::make_unique<EventDispatcher>()),
      textures_(std::make_unique<TextureCache>()),
      frames_(std::make_unique<SpriteFrameCache>()),
      audio_(std::make_unique<NullAudio>()),
      store_(std::make_unique<KeyValueStore>()),
      bridge_(std::make_unique<RecordingBridge>()),
      stack_(std::make_unique<StackImpl>()) {
    if (gStage) {
        log::error("a second stage was made; the first stays current");
    } else {
        gStage = this;
    }
}

Stage::~Stage() {
    // Scenes go first, while the services their nodes unregister from still exist.
    auto& st = *stack_;
    st.pending.clear();
    if (st.transition) {
        leave(st.transition->outgoing.get());
        st.transition.reset();
    }
    while (!st.scenes.empty()) {
        // `top` keeps the scene alive through its onExit, while runningScene() already names the
        // one below.
        RefPtr<Scene> top = std::move(st.scenes.back());
        st.scenes.pop_back();
        leave(top.get());
    }
    frames_.reset();
    textures_.reset();
    // Nodes that outlive the stage (held by the game) then find no stage to unregister from.
    if (gStage == this) {
        gStage = nullptr;
    }
}

// Needs a current stage; where there may be none, use current(), which returns null then.
Stage& Stage::get() {
    return *gStage;
}
Stage* Stage::current() {
    return gStage;
}

TextureCache& Stage::textures() {
    return *textures_;
}
SpriteFrameCache& Stage::frames() {
    return *frames_;
}
Renderer& Stage::renderer() {
    return *renderer_;
}
Audio& Stage::audio() {
    return *audio_;
}
KeyValueStore& Stage::store() {
    return *store_;
}
PlatformBridge& Stage::bridge() {
    return *bridge_;
}

// Null is accepted and takes the renderer away, after which draw() does nothing. The other setters
// ignore null and keep the service they have.
void Stage::setRenderer(std::unique_ptr<Renderer> r) {
    if (r) {
        r->setDesignSize(winSize_);
    }
    renderer_ = std::move(r);
}
void Stage::setAudio(std::unique_ptr<Audio> a) {
    if (a) {
        audio_ = std::move(a);
    }
}
void Stage::setStore(std::unique_ptr<KeyValueStore> s) {
    if (s) {
        store_ = std::move(s);
    }
}
void Stage::setBridge(std::unique_ptr<PlatformBridge> b) {
    if (b) {
        bridge_ = std::move(b);
    }
}

// Queued as a plain Replace: on an empty stack it brings the first scene, later it swaps the top
// one.
void Stage::run(RefPtr<Scene> scene) {
    stack_->ask(StackImpl::Op::Replace, std::move(scene), Transition::none(), "run");
}
void Stage::replace(RefPtr<Scene> scene, Transition t) {
    stack_->ask(StackImpl::Op::Replace, std::move(scene), t, "replace");
}
void Stage::replaceAll(RefPtr<Scene> scene, Transition t) {
    stack_->ask(StackImpl::Op::ReplaceAll, std::move(scene), t, "replaceAll");
}
void Stage::push(RefPtr<Scene> scene) {
    stack_->ask(StackImpl::Op::Push, std::move(scene), Transition::none(), "push");
}
void Stage::pop() {
    stack_->ask(StackImpl::Op::Pop, nullptr, Transition::none(), "pop");
}
void Stage::end() {
    stack_->ask(StackImpl::Op::End, nullptr, Transition::none(), "end");
}
bool Stage::hasEnded() const {
    return stack_->ended;
}

Scene* Stage::runningScene() const {
    return stack_->scenes.empty() ? nullptr : stack_->scenes.back().get();
}

std::vector<Scene*> Stage::scenes() const {
    std::vector<Scene*> out;
    for (auto& s : stack_->scenes) {
        out.push_back(s.get());
    }
    return out;
}

Scene* Stage::outgoingScene() const {
    return stack_->transition ? stack_->transition->outgoing.get() : nullptr;
}

// Replacing one scene by a fade counts 2 until the fade ends; fading into an empty stack counts 1,
// as there is no outgoing scene.
int Stage::sceneCount() const {
    return static_cast<int>(stack_->scenes.size()) + (outgoingScene() ? 1 : 0);
}

bool Stage::inTransition() const {
    return stack_->transition.has_value();
}

void Stage::finishTransition() {
    auto& st = *stack_;
    if (!st.transition) {
        return;
    }
    // The transition is cleared before onExit runs, so code called from there sees inTransition()
    // as false, and `out` keeps the scene alive until it has left.
    RefPtr<Scene> out = std::move(st.transition->outgoing);
    st.transition.reset();
    leave(out.get());
}

void Stage::applyPending() {
    auto& st = *stack_;
    if (st.pending.empty()) {
        return;
    }
    // Taken out first: onEnter and onExit may ask for further changes, which wait a tick.
    auto pending = std::move(st.pending);
    st.pending.clear();
    // Touches in progress end while their scenes are still on the stage to hear it.
    input_->cancelTouches(runningScene());
    for (auto& p : pending) {
        using Op = StackImpl::Op;
        // Requests queued after End are dropped with the local list. The scenes stay as they are
        // and get their onExit from the destructor.
        if (p.op == Op::End) {
            st.ended = true;
            return;
        }
        // Done before the check below, so the scene that was on its way out has left and may be
        // asked for again. A request that is then refused has still ended the transition.
        finishTransition();
        if (p.scene && st.holds(p.scene.get())) {
            log::error("stage: the scene is already on the stack; refused");
            continue;
        }
        // Requests run in order within one tick: replace(A) followed by push(B) gives A onEnter,
        // then onExit, then B onEnter.
        switch (p.op) {
            case Op::Replace:
            case Op::ReplaceAll: {
                RefPtr<Scene> out;
                if (!st.scenes.empty()) {
                    out = std::move(st.scenes.back());
                    st.scenes.pop_back();
                }
                if (p.op == Op::ReplaceAll) {
                    // Covered scenes are off the stage already; dropping them releases them.
                    st.scenes.clear();
                }
                st.scenes.push_back(p.scene);
                // A zero duration must count as not animated, because draw() divides by it.
                bool animated =
                    p.transition.kind != Transition::Kind::None && p.transition.duration > 0;
                if (animated) {
                    // The outgoing scene gets no onExit yet; it goes on running until
                    // finishTransition().
                    st.transition = StackImpl::Running{std::move(out), p.transition, 0};
                } else {
                    leave(out.get());
                }
                p.scene->onEnter();
                break;
            }
            case Op::Push:
                if (!st.scenes.empty()) {
                    leave(st.scenes.back().get());
                }
                st.scenes.push_back(p.scene);
                p.scene->onEnter();
                break;
            case Op::Pop: {
                if (st.scenes.size() < 2) {
                    log::error("pop: no scene below the top one; refused");
                    break;
                }
                RefPtr<Scene> out = std::move(st.scenes.back());
                st.scenes.pop_back();
                leave(out.get());
                // Lets go of the popped scene before the one below enters, so if nothing else
                // holds it, it is destroyed first.
                out.reset();
                st.scenes.back()->onEnter();
                break;
            }
            case Op::End:
                break;
        }
    }
}

void Stage::tick(float dt) {
    auto& st = *stack_;
    if (st.ended) {
        return;
    }
    // The clock moves before new changes are applied, so a transition begun in this tick is first
    // drawn at elapsed 0.
    if (st.transition) {
        st.transition->elapsed += dt;
        // Float steps of 1/60 s do not add up to 0.4 exactly: the shared tolerance decides.
        if (timeReached(st.transition->elapsed, st.transition->transition.duration)) {
            finishTransition();
        }
    }
    applyPending();
    if (st.ended) {
        return;
    }
    ++frame_;
    time_ += dt;
    // The predicate reads the queue afresh at each call, so a change asked for by an input handler
    // shows up while dispatch is still going on.
    input_->dispatch(runningScene(), inTransition(), [&st] { return !st.pending.empty(); });
    actions_->update(dt);
    scheduler_->runUpdates(dt);
    scheduler_->runTimers(dt);
    // Runs after the callbacks, so textures they released in this tick can go before drawing.
    textures_->dropUnheld();
    draw();
}

void Stage::draw() {
    if (!renderer_) {
        return;
    }
    Renderer& r = *renderer_;
    const Color4 white{255, 255, 255, 255};
    r.beginFrame({0, 0, 0, 255});
    Scene* top = runningScene();
    if (!stack_->transition) {
        if (top) {
            top->visit(r, Affine::identity(), white);
        }
        drawForeground(r);
        return;
    }
    const auto& tr = *stack_->transition;
    float p = std::clamp(static_cast<float>(tr.elapsed / tr.transition.duration), 0.0f, 1.0f);
    Scene* out = tr.outgoing.get();
    if (tr.transition.kind == Transition::Kind::Fade) {
        // Out to black with the old scene over the first half, in from black with the new one.
        Scene* shown = p < 0.5f ? out : top;
        // Black rises from 0 to 1 and falls back: in a 0.4 s fade, 0.1 s gives p = 0.25 and black
        // = 0.5 (alpha 128) over the old scene, and 0.3 s gives the same over the new one.
        float black = p < 0.5f ? p * 2 : (1 - p) * 2;
        if (shown) {
            shown->visit(r, Affine::identity(), white);
        }
        r.fillQuad(winSize_, Affine::identity(),
                   {0, 0, 0, static_cast<uint8_t>(std::lround(black * 255))});
    } else {
        if (out) {
            out->visit(r, Affine::identity(), white);
        }
        Affine shift = Affine::identity();
        // The incoming scene starts one full width to the left and ends at 0, drawn over the
        // outgoing one, which stands still. At width 800 and p = 0.25 it sits at -600.
        shift.tx = -winSize_.width * (1 - p);
        if (top) {
            top->visit(r, shift, white);
        }
    }
    drawForeground(r);
}

// Both ways through draw() after beginFrame end here, which is what pairs it with endFrame.
void Stage::drawForeground(Renderer& r) {
    if (foreground_) {
        foreground_(r, winSize_);
    }
    r.endFrame();
}

}  // namespace qb
