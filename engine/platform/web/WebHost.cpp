#include "engine/platform/web/WebHost.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <map>

#include "engine/audio/SdlMixerAudio.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/platform/MemoryPolicy.h"
#include "engine/platform/sdl/TiltTip.h"
#include "engine/platform/sdl/Viewport.h"
#include "engine/platform/sdl/WindowInput.h"
#include "engine/platform/web/IdleAudio.h"
#include "engine/platform/web/WebBridge.h"
#include "engine/platform/web/WebStore.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace qb {

namespace {

constexpr double kStep = 1.0 / 60;
// A display's frames come a little early or late; within this much a frame still counts as
// one step, so a 60 Hz display gets exactly one step a frame rather than 0, 2, 1, ...
constexpr double kSlack = 0.002;
// At most this many steps in one frame: after a stall the game skips ahead instead of racing.
constexpr int kMaxStepsPerFrame = 4;

WebHost* g_host = nullptr;

void hostLog(LogLevel level, const std::string& line) {
    log::write(level, "host", line);
}

// The page's own part of the host (site/host.js) hears of the first frame drawn and of the end.
EM_JS(void, qb_page_first_frame, (), {
    if (Module.qbFirstFrame)
        Module.qbFirstFrame();
});
EM_JS(void, qb_page_ended, (), {
    if (Module.qbEnded)
        Module.qbEnded();
});

}  // namespace

struct WebHost::Impl {
    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    SdlRenderer* renderer = nullptr;  // owned by the stage
    IdleAudio* audio = nullptr;       // owned by the stage
    std::unique_ptr<Stage> stage;
    std::unique_ptr<Viewport> viewport;
    Application* app = nullptr;
    WindowInput windowInput;
    TiltTip tiltTip;
    bool inBackground = false;
    bool firstFrameTold = false;
    bool finished = false;
    double lastTime = 0;
    double behind = 0;
    bool motionSeen = false;
    Acceleration lastMotion;

    Size windowPixels() const { return qb::windowPixels(window); }
};

WebHost::WebHost(WebHostOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
    g_host = this;
}

WebHost::~WebHost() {
    if (g_host == this) {
        g_host = nullptr;
    }
    impl_->stage.reset();
    if (impl_->window) {
        SDL_DestroyWindow(impl_->window);
    }
    if (impl_->sdlStarted) {
        SDL_Quit();
    }
}

WebHost* WebHost::current() {
    return g_host;
}

Stage& WebHost::stage() {
    return *impl_->stage;
}

bool WebHost::open() {
    auto& m = *impl_;
    memory::keepLargeBlocks();
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        hostLog(LogLevel::Error, std::string("cannot start the video system: ") + SDL_GetError());
        return false;
    }
    m.sdlStarted = true;

    // The canvas fills the page (its style says so); the window takes the size the page gives
    // it. Phones play sideways: an upright page still gets the design of its sideways shape.
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    int w = std::max(16, static_cast<int>(cssW));
    int h = std::max(16, static_cast<int>(cssH));
    m.window =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m.window) {
        hostLog(LogLevel::Error, std::string("cannot open the canvas: ") + SDL_GetError());
        return false;
    }
    auto renderer = SdlRenderer::createForWindow(m.window);
    if (!renderer) {
        return false;
    }
    m.renderer = renderer.get();

    Size pixels = m.windowPixels();
    Size landscape = pixels.height > pixels.width ? Size{pixels.height, pixels.width} : pixels;
    m.stage = std::make_unique<Stage>(landscape);
    m.viewport = std::make_unique<Viewport>(m.stage->winSize(), pixels);
    m.windowInput.attach(m.window, m.viewport.get());
    m.stage->setRenderer(std::move(renderer));
    auto audio = std::make_unique<IdleAudio>(std::make_unique<SdlMixerAudio>());
    m.audio = audio.get();
    m.stage->setAudio(std::move(audio));
    m.stage->setBridge(std::make_unique<WebBridge>());
    m.stage->setStore(std::make_unique<WebStore>(options_.saveFolder));

    m.stage->setForeground([&m](Renderer& r, Size win) {
        if (!m.motionSeen && m.stage->input().accelerometerEnabled()) {
            m.tiltTip.draw(r, win);
        }
    });
    return true;
}

bool WebHost::start(Application& app) {
    auto& m = *impl_;
    // The loop first: SDL sets its timing while it makes the renderer, and the browser wants a
    // loop to set it on. Nothing runs in it until this function has returned.
    emscripten_set_main_loop_arg(&WebHost::frameThunk, this, 0, 0);
    if (!open()) {
        emscripten_cancel_main_loop();
        return false;
    }
    m.app = &app;
    app.attachHost(this);
    if (!app.applicationDidFinishLaunching()) {
        hostLog(LogLevel::Error, "the application did not finish launching");
        emscripten_cancel_main_loop();
        return false;
    }
    m.lastTime = emscripten_get_now() / 1000.0;
    return true;
}

void WebHost::frameThunk(void* host) {
    static_cast<WebHost*>(host)->frame();
}

void WebHost::motion(double x, double y, double z) {
    auto& m = *impl_;
    m.motionSeen = true;
    m.lastMotion.x = x;
    m.lastMotion.y = y;
    m.lastMotion.z = z;
}

void WebHost::frame() {
    auto& m = *impl_;
    if (!m.stage || !m.app) {
        return;
    }
    EventDispatcher& input = m.stage->input();
    auto toBackground = [&] {
        if (!m.inBackground) {
            m.inBackground = true;
            m.stage->store().flush();
            m.app->applicationDidEnterBackground();
        }
    };
    auto toForeground = [&] {
        if (m.inBackground) {
            m.inBackground = false;
            m.app->applicationWillEnterForeground();
        }
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_HIDDEN:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        toBackground();
                        break;
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                        toForeground();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        m.viewport->resize(m.windowPixels());
                        break;
                    default:
                        break;
                }
                break;
            default:
                m.windowInput.handle(e, input, !m.motionSeen);
                break;
        }
    }
    for (; backPresses_ > 0; --backPresses_) {
        input.keyPressed(KeyCode::Back);
        input.keyReleased(KeyCode::Back);
    }

    double now = emscripten_get_now() / 1000.0;
    if (!animating_ || m.inBackground) {
        m.lastTime = now;
        m.behind = 0;
        return;
    }
    m.behind = std::min(m.behind + (now - m.lastTime), kStep * kMaxStepsPerFrame);
    m.lastTime = now;
    for (int steps = 0; m.behind >= kStep - kSlack && steps < kMaxStepsPerFrame; ++steps) {
        m.behind -= kStep;
        if (input.accelerometerEnabled()) {
            if (m.motionSeen) {
                Acceleration a = m.lastMotion;
                a.timestamp = m.stage->time();
                input.acceleration(a);
            } else {
                input.acceleration(m.windowInput.tiltStep(kStep));
            }
        }
        m.stage->tick(static_cast<float>(kStep));
        if (!m.firstFrameTold) {
            m.firstFrameTold = true;
            qb_page_first_frame();
        }
        if (ended_ || m.stage->hasEnded()) {
            finish();
            return;
        }
    }
    // The effects' preloads, one a frame once the first is shown: the browser's idle time.
    if (m.firstFrameTold) {
        m.audio->idle();
    }
}

void WebHost::finish() {
    auto& m = *impl_;
    if (m.finished) {
        return;
    }
    m.finished = true;
    m.stage->store().flush();
    emscripten_cancel_main_loop();
    hostLog(LogLevel::Info, "the game has ended");
    qb_page_ended();
}

bool WebHost::locate(const std::string& name, double& x, double& y) const {
    const auto& m = *impl_;
    Scene* top = m.stage ? m.stage->runningScene() : nullptr;
    if (!top) {
        return false;
    }
    Node* found = top->frontMostVisible(name);
    if (!found) {
        return false;
    }
    Rect box = found->worldBox();
    x = box.midX();
    y = box.midY();
    return true;
}

void WebHost::toPage(double& x, double& y) const {
    const auto& m = *impl_;
    if (!m.viewport) {
        return;
    }
    // Design units (y up) -> canvas pixels -> CSS pixels.
    float scale = m.viewport->scale();
    Vec2 off = m.viewport->offset();
    double px = off.x + x * scale;
    double py = off.y + (m.viewport->design().height - y) * scale;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(m.window, &ww, &wh);
    Size pixels = m.windowPixels();
    x = pixels.width > 0 ? px * ww / pixels.width : px;
    y = pixels.height > 0 ? py * wh / pixels.height : py;
}

std::string WebHost::sceneName() const {
    const auto& m = *impl_;
    Scene* top = m.stage ? m.stage->runningScene() : nullptr;
    // As the automation reads it: no screen is on top while one slides over another.
    if (!top || m.stage->inTransition()) {
        return {};
    }
    std::string name(top->className());
    if (name != "Scene") {
        return name;
    }
    // A plain scene that wraps a screen (the exit dialog, the first screen) is named by it.
    const auto& kids = top->sortedChildren();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        Node* k = it->get();
        bool screen = dynamic_cast<Scene*>(k) || dynamic_cast<Layer*>(k);
        if (screen && k->className() != "Scene" && k->className() != "Layer") {
            return std::string(k->className());
        }
    }
    return name;
}

int WebHost::fingersDown() const {
    return impl_->windowInput.fingersDown();
}

double WebHost::gameSeconds() const {
    return impl_->stage ? impl_->stage->time() : 0;
}

std::string WebHost::storeValue(const std::string& key) const {
    const auto& m = *impl_;
    if (!m.stage || !m.stage->store().has(key)) {
        return {};
    }
    return m.stage->store().getString(key);
}

}  // namespace qb

// The page's calls into the host (site/host.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void qb_web_back() {
    if (auto* h = qb::WebHost::current()) {
        h->backPressed();
    }
}

EMSCRIPTEN_KEEPALIVE void qb_web_motion(double x, double y, double z) {
    if (auto* h = qb::WebHost::current()) {
        h->motion(x, y, z);
    }
}

// "x,y" in design units, or "" when no visible node has that name.
EMSCRIPTEN_KEEPALIVE const char* qb_web_locate(const char* name) {
    static std::string out;
    out.clear();
    double x = 0, y = 0;
    if (auto* h = qb::WebHost::current(); h && name && h->locate(name, x, y)) {
        out = std::to_string(x) + "," + std::to_string(y);
    }
    return out.c_str();
}

// A design point as "x,y" in CSS pixels of the page.
EMSCRIPTEN_KEEPALIVE const char* qb_web_to_page(double x, double y) {
    static std::string out;
    out.clear();
    if (auto* h = qb::WebHost::current()) {
        h->toPage(x, y);
        out = std::to_string(x) + "," + std::to_string(y);
    }
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* qb_web_scene() {
    static std::string out;
    auto* h = qb::WebHost::current();
    out = h ? h->sceneName() : "";
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE int qb_web_fingers() {
    auto* h = qb::WebHost::current();
    return h ? h->fingersDown() : 0;
}

EMSCRIPTEN_KEEPALIVE double qb_web_time() {
    auto* h = qb::WebHost::current();
    return h ? h->gameSeconds() : 0;
}

EMSCRIPTEN_KEEPALIVE const char* qb_web_store(const char* key) {
    static std::string out;
    auto* h = qb::WebHost::current();
    out = h && key ? h->storeValue(key) : "";
    return out.c_str();
}
}
