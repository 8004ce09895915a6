#include "engine/platform/sdl/SdlHost.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>

#include "engine/audio/SdlMixerAudio.h"
#include "engine/bridge/DesktopBridge.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/platform/MemoryPolicy.h"
#include "engine/platform/sdl/MouseTouches.h"
#include "engine/platform/sdl/SdlKeyCode.h"
#include "engine/platform/sdl/TiltKeys.h"
#include "engine/platform/sdl/TiltTip.h"
#include "engine/platform/sdl/Viewport.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Stage.h"
#include "engine/storage/FileStore.h"

namespace qb {

namespace {

constexpr double kStep = 1.0 / 60;

void hostLog(LogLevel level, const std::string& line) {
    log::write(level, "host", line);
}

constexpr const char* kNoDisplay =
    "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set): run it on a desktop, or "
    "with --headless";

bool driverAsked() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && *driver;
}

// Without a display SDL would fall back to a window that nobody sees; say so instead. A video
// driver named on purpose (the tests' dummy one) is taken as it is.
bool displayLikely() {
#if defined(__linux__)
    if (driverAsked()) {
        return true;
    }
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            return true;
        }
    }
    return false;
#else
    return true;
#endif
}

// The driver SDL fell back to draws nowhere a player could see.
bool invisibleDriver() {
    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    return !driverAsked() && (driver == "offscreen" || driver == "dummy");
}

}  // namespace

struct SdlHost::Impl {
    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    SDL_Sensor* accelSensor = nullptr;
    SdlRenderer* renderer = nullptr;  // owned by the stage
    std::unique_ptr<Stage> stage;
    std::unique_ptr<Viewport> viewport;
    MouseTouches mouse;
    TiltKeys tilt;
    TiltTip tiltTip;
    // SDL's finger ids -> the small ids the game sees, lowest free first.
    std::map<SDL_FingerID, int> fingers;
    bool inBackground = false;
    uint64_t frames = 0;

    Vec2 pixelOfPoint(float x, float y) const {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetWindowSizeInPixels(window, &pw, &ph);
        return {ww > 0 ? x * pw / ww : x, wh > 0 ? y * ph / wh : y};
    }

    Size windowPixels() const {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }

    int fingerId(SDL_FingerID f) {
        if (auto it = fingers.find(f); it != fingers.end()) {
            return it->second;
        }
        int id = 0;
        while (std::any_of(fingers.begin(), fingers.end(),
                           [id](const auto& kv) { return kv.second == id; })) {
            ++id;
        }
        fingers[f] = id;
        return id;
    }
};

SdlHost::SdlHost(SdlHostOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {}

SdlHost::~SdlHost() {
    // The stage's backends (renderer, mixer) go before the window and SDL itself.
    impl_->stage.reset();
    if (impl_->accelSensor) {
        SDL_SensorClose(impl_->accelSensor);
    }
    if (impl_->window) {
        SDL_DestroyWindow(impl_->window);
    }
    if (impl_->sdlStarted) {
        SDL_Quit();
    }
}

Stage& SdlHost::stage() {
    return *impl_->stage;
}

std::string SdlHost::executableFolder() {
    char* base = SDL_GetBasePath();
    std::string folder = base ? base : "";
    SDL_free(base);
    return folder;
}

bool SdlHost::open() {
    auto& m = *impl_;
    // Before SDL makes anything, so its pictures come from the large blocks too.
    memory::keepLargeBlocks();
    // Mouse and touch stay apart: the host makes its own touches from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    if (!displayLikely()) {
        hostLog(LogLevel::Error, kNoDisplay);
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        hostLog(LogLevel::Error, std::string("cannot start the video system: ") + SDL_GetError());
        return false;
    }
    m.sdlStarted = true;
    if (invisibleDriver()) {
        hostLog(LogLevel::Error, kNoDisplay);
        return false;
    }
    m.window = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, static_cast<int>(options_.windowSize.width),
                                static_cast<int>(options_.windowSize.height),
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m.window) {
        hostLog(LogLevel::Error, std::string("cannot open the window: ") + SDL_GetError());
        return false;
    }
    auto renderer = SdlRenderer::createForWindow(m.window);
    if (!renderer) {
        return false;  // the renderer has said why
    }
    m.renderer = renderer.get();

    // The design width is fixed here, from the window's first aspect; later resizes scale it.
    Size pixels = m.windowPixels();
    m.stage = std::make_unique<Stage>(pixels);
    m.viewport = std::make_unique<Viewport>(m.stage->winSize(), pixels);
    m.stage->setRenderer(std::move(renderer));
    m.stage->setAudio(std::make_unique<SdlMixerAudio>());
    m.stage->setBridge(std::make_unique<DesktopBridge>());

    std::string dataDir = options_.dataDir;
    if (dataDir.empty() && !options_.saveFolder.empty()) {
        if (char* pref =
                SDL_GetPrefPath(options_.organisation.c_str(), options_.saveFolder.c_str())) {
            dataDir = pref;
            SDL_free(pref);
        }
    }
    if (dataDir.empty()) {
        hostLog(LogLevel::Warning, std::string("no folder for the saved settings (") +
                                       SDL_GetError() + "); they last until the game ends");
        m.stage->setStore(std::make_unique<KeyValueStore>());
    } else {
        m.stage->setStore(std::make_unique<FileStore>(dataDir));
    }

    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        for (int i = 0; i < SDL_NumSensors() && !m.accelSensor; ++i) {
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                m.accelSensor = SDL_SensorOpen(i);
            }
        }
    }
    // Without a sensor the keys stand in for it; the player is told so while a screen listens.
    m.stage->setForeground([&m](Renderer& r, Size win) {
        if (!m.accelSensor && m.stage->input().accelerometerEnabled()) {
            m.tiltTip.draw(r, win);
        }
    });
    return true;
}

int SdlHost::run(Application& app) {
    auto& m = *impl_;
    if (!m.stage) {
        return 1;
    }
    EventDispatcher& input = m.stage->input();
    app.attachHost(this);
    if (!app.applicationDidFinishLaunching()) {
        hostLog(LogLevel::Error, "the application did not finish launching");
        return 1;
    }

    auto toBackground = [&] {
        if (!m.inBackground) {
            m.inBackground = true;
            m.stage->store().flush();
            app.applicationDidEnterBackground();
        }
    };
    auto toForeground = [&] {
        if (m.inBackground) {
            m.inBackground = false;
            app.applicationWillEnterForeground();
        }
    };
    auto design = [&](float x, float y) { return m.viewport->toDesign(m.pixelOfPoint(x, y)); };
    auto tiltKey = [&](SDL_Keycode k, bool held) {
        switch (k) {
            case SDLK_LEFT:
                m.tilt.set(TiltKeys::Key::Left, held);
                break;
            case SDLK_RIGHT:
                m.tilt.set(TiltKeys::Key::Right, held);
                break;
            case SDLK_UP:
                m.tilt.set(TiltKeys::Key::Up, held);
                break;
            case SDLK_DOWN:
                m.tilt.set(TiltKeys::Key::Down, held);
                break;
            case SDLK_s:
                if (held) {
                    m.tilt.shake();
                }
                break;
            default:
                break;
        }
    };

    auto handle = [&](const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                ended_ = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                toBackground();
                break;
            case SDL_APP_WILLENTERFOREGROUND:
                toForeground();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        toBackground();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        toForeground();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        m.viewport->resize(m.windowPixels());
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool down = e.type == SDL_KEYDOWN;
                SDL_Keycode k = e.key.keysym.sym;
                if (k == SDLK_F11) {
                    if (down && !e.key.repeat) {
                        bool full = SDL_GetWindowFlags(m.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                        SDL_SetWindowFullscreen(m.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    }
                    break;
                }
                if (!m.accelSensor) {
                    tiltKey(k, down);
                }
                if (e.key.repeat) {
                    break;
                }
                if (down) {
                    input.keyPressed(keyCodeOf(k));
                } else {
                    input.keyReleased(keyCodeOf(k));
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
                    auto t = m.mouse.press(design(e.button.x, e.button.y), ctrl);
                    if (!t.empty()) {
                        input.touchesBegan(std::move(t));
                    }
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && m.mouse.pressed()) {
                    input.touchesMoved(m.mouse.move(design(e.motion.x, e.motion.y)));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    auto t = m.mouse.release(design(e.button.x, e.button.y));
                    if (!t.empty()) {
                        input.touchesEnded(std::move(t));
                    }
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                Size px = m.windowPixels();
                Touch t;
                t.id = m.fingerId(e.tfinger.fingerId);
                t.location =
                    m.viewport->toDesign({e.tfinger.x * px.width, e.tfinger.y * px.height});
                if (e.type == SDL_FINGERDOWN) {
                    input.touchesBegan({t});
                } else if (e.type == SDL_FINGERMOTION) {
                    input.touchesMoved({t});
                } else {
                    m.fingers.erase(e.tfinger.fingerId);
                    input.touchesEnded({t});
                }
                break;
            }
            case SDL_SENSORUPDATE:
                if (m.accelSensor && input.accelerometerEnabled()) {
                    Acceleration a;
                    a.x = e.sensor.data[0] / SDL_STANDARD_GRAVITY;
                    a.y = e.sensor.data[1] / SDL_STANDARD_GRAVITY;
                    a.z = e.sensor.data[2] / SDL_STANDARD_GRAVITY;
                    a.timestamp = m.stage->time();
                    input.acceleration(a);
                }
                break;
            default:
                break;
        }
    };

    const Uint64 perSecond = SDL_GetPerformanceFrequency();
    Uint64 nextFrame = SDL_GetPerformanceCounter();
    while (!ended_ && !m.stage->hasEnded()) {
        SDL_Event e;
        if (!animating_ && SDL_WaitEventTimeout(&e, 100)) {
            handle(e);
        }
        while (SDL_PollEvent(&e)) {
            handle(e);
        }
        if (ended_ || !animating_) {
            nextFrame = SDL_GetPerformanceCounter();
            continue;
        }
        if (!m.accelSensor && input.accelerometerEnabled()) {
            input.acceleration(m.tilt.step(kStep));
        }
        m.stage->tick(static_cast<float>(kStep));
        ++m.frames;
        if (options_.screenshotAfter != 0 && m.frames == options_.screenshotAfter) {
            if (m.renderer->readPixels().savePng(options_.screenshotFile)) {
                hostLog(LogLevel::Info, "screenshot saved to " + options_.screenshotFile);
            } else {
                hostLog(LogLevel::Error, "cannot save the screenshot " + options_.screenshotFile);
            }
        }
        if (options_.maxFrames != 0 && m.frames >= options_.maxFrames) {
            break;
        }
        // Vsync usually holds the loop to the display; this keeps 60 a second without it.
        nextFrame += static_cast<Uint64>(kStep * static_cast<double>(perSecond));
        Uint64 now = SDL_GetPerformanceCounter();
        if (now < nextFrame) {
            SDL_Delay(static_cast<Uint32>((nextFrame - now) * 1000 / perSecond));
        } else if (now - nextFrame > perSecond / 4) {
            nextFrame = now;  // far behind (a debugger, a stall): do not race to catch up
        }
    }
    m.stage->store().flush();
    return 0;
}

}  // namespace qb
