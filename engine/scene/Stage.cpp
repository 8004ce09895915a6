#include "engine/scene/Stage.h"

#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/audio/Audio.h"
#include "engine/bridge/PlatformBridge.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/schedule/Scheduler.h"
#include "engine/storage/KeyValueStore.h"

namespace qb {

namespace {
Stage* gStage = nullptr;
}

// The scene stack. Changes are queued and applied at the start of the next tick.
struct Stage::StackImpl {
    enum class Op { Run, Replace, Push, Pop, End };
    struct Pending {
        Op op;
        RefPtr<Scene> scene;
        Transition transition;
    };
    std::vector<RefPtr<Scene>> scenes;
    std::vector<Pending> pending;
    bool ended = false;
};

Stage::Stage(Size framePixels)
    : framePixels_(framePixels),
      winSize_(480.0f * framePixels.width / framePixels.height, 480.0f),
      scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      input_(std::make_unique<EventDispatcher>()),
      textures_(std::make_unique<TextureCache>()),
      frames_(std::make_unique<SpriteFrameCache>()),
      stack_(std::make_unique<StackImpl>()) {
    if (gStage) {
        log::error("a second stage was made; the first stays current");
    } else {
        gStage = this;
    }
}

Stage::~Stage() {
    // Scenes go first, while the services their nodes unregister from still exist.
    while (!stack_->scenes.empty()) {
        RefPtr<Scene> top = stack_->scenes.back();
        stack_->scenes.pop_back();
        if (top->isRunning()) {
            top->onExit();
        }
    }
    stack_->pending.clear();
    frames_.reset();
    textures_.reset();
    if (gStage == this) {
        gStage = nullptr;
    }
}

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

void Stage::setRenderer(std::unique_ptr<Renderer> r) {
    renderer_ = std::move(r);
}
void Stage::setAudio(std::unique_ptr<Audio> a) {
    audio_ = std::move(a);
}
void Stage::setStore(std::unique_ptr<KeyValueStore> s) {
    store_ = std::move(s);
}
void Stage::setBridge(std::unique_ptr<PlatformBridge> b) {
    bridge_ = std::move(b);
}

void Stage::run(RefPtr<Scene> scene) {
    replace(std::move(scene));
}

void Stage::replace(RefPtr<Scene> scene, Transition t) {
    if (!scene) {
        log::error("replace: null scene refused");
        return;
    }
    stack_->pending.push_back({StackImpl::Op::Replace, std::move(scene), t});
}

void Stage::push(RefPtr<Scene> scene) {
    if (!scene) {
        log::error("push: null scene refused");
        return;
    }
    stack_->pending.push_back({StackImpl::Op::Push, std::move(scene), {}});
}

void Stage::pop() {
    stack_->pending.push_back({StackImpl::Op::Pop, nullptr, {}});
}
void Stage::end() {
    stack_->pending.push_back({StackImpl::Op::End, nullptr, {}});
}
bool Stage::hasEnded() const {
    return stack_->ended;
}

Scene* Stage::runningScene() const {
    return stack_->scenes.empty() ? nullptr : stack_->scenes.back().get();
}

int Stage::sceneCount() const {
    return static_cast<int>(stack_->scenes.size());
}
bool Stage::inTransition() const {
    return false;
}

void Stage::tick(float dt) {
    auto& st = *stack_;
    auto pending = std::move(st.pending);
    st.pending.clear();
    for (auto& p : pending) {
        switch (p.op) {
            case StackImpl::Op::Run:
            case StackImpl::Op::Replace:
                if (!st.scenes.empty()) {
                    RefPtr<Scene> out = st.scenes.back();
                    st.scenes.pop_back();
                    out->onExit();
                }
                st.scenes.push_back(p.scene);
                p.scene->onEnter();
                break;
            case StackImpl::Op::Push:
                if (!st.scenes.empty()) {
                    st.scenes.back()->onExit();
                }
                st.scenes.push_back(p.scene);
                p.scene->onEnter();
                break;
            case StackImpl::Op::Pop:
                if (st.scenes.size() > 1) {
                    RefPtr<Scene> out = st.scenes.back();
                    st.scenes.pop_back();
                    out->onExit();
                    st.scenes.back()->onEnter();
                }
                break;
            case StackImpl::Op::End:
                st.ended = true;
                break;
        }
    }
    ++frame_;
    time_ += dt;
    input_->dispatch(runningScene(), inTransition());
    actions_->update(dt);
    scheduler_->runUpdates(dt);
    scheduler_->runTimers(dt);
    draw();
}

void Stage::draw() {
    if (!renderer_) {
        return;
    }
    renderer_->beginFrame({0, 0, 0, 255});
    if (Scene* s = runningScene()) {
        s->visit(*renderer_, Affine::identity(), Color4{255, 255, 255, 255});
    }
    renderer_->endFrame();
}

}  // namespace qb
