/*
 * Runs a stage in a desktop window. open starts SDL and builds the window, renderer, stage,
 * viewport and backends in the order they depend on each other; run then launches the application
 * and loops over events, one fixed tick and a wait until the next frame is due. Impl owns what
 * both share, and the destructor takes it down, including whatever a failed open left behind. The
 * accelerometer has two sources: a real sensor if one opened, else the tilt that WindowInput
 * derives. run needs an open that succeeded and returns 1 if there is no stage.
 */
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
#include "engine/platform/sdl/TiltTip.h"
#include "engine/platform/sdl/Viewport.h"
#include "engine/platform/sdl/WindowInput.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Stage.h"
#include "engine/storage/FileStore.h"

namespace qb {

namespace {

// Every tick gets this much game time whatever the real time was, so a slow machine slows the game
// down and does not make its steps longer.
constexpr double kStep = 1.0 / 60;

void hostLog(LogLevel level, const std::string& line) {
    log::write(level, "host", line);
}

constexpr const char* kNoDisplay =
    "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set): run it on a desktop, or "
    "with --headless";

// An empty variable counts as not set.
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
    // SDL gives null when no video driver is running, and a string_view must not be made from
    // null.
    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    return !driverAsked() && (driver == "offscreen" || driver == "dummy");
}

}  // namespace

struct SdlHost::Impl {
    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    // Null means no sensor was opened, and the keyboard then stands in for it.
    SDL_Sensor* accelSensor = nullptr;
    SdlRenderer* renderer = nullptr;  // owned by the stage
    std::unique_ptr<Stage> stage;
    std::unique_ptr<Viewport> viewport;
    WindowInput windowInput;
    TiltTip tiltTip;
    // Lets each change through once, as hiding or minimising a window can send several events for
    // the same change.
    bool inBackground = false;
    uint64_t frames = 0;

    Size windowPixels() const { return qb::windowPixels(window); }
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
    // Set only after SDL_Init succeeded. SDL_Quit closes all the subsystems, so the sensor one
    // needs no call of its own.
    if (impl_->sdlStarted) {
        SDL_Quit();
    }
}

// Valid only once open has made the stage; before that there is nothing to refer to.
Stage& SdlHost::stage() {
    return *impl_->stage;
}

std::string SdlHost::executableFolder() {
    // SDL allows this call before SDL_Init, which lets runDesktop use it before any host exists.
    // The string belongs to the caller, hence the SDL_free. If SDL cannot tell the folder, the
    // result is empty and a path built on it is relative to the working directory.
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
    // SDL reads this hint when a renderer is created, so it has to be set before createForWindow.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    if (!displayLikely()) {
        hostLog(LogLevel::Error, kNoDisplay);
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        hostLog(LogLevel::Error, std::string("cannot start the video system: ") + SDL_GetError());
        return false;
    }
    // Set before the next check, so that the destructor shuts SDL down even when open gives up
    // there.
    m.sdlStarted = true;
    // This can only be asked after SDL_Init, which is what picks the driver; displayLikely catches
    // the plain case before it.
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
    // Kept for the screenshots in run, and taken here because ownership moves to the stage below.
    m.renderer = renderer.get();

    // The design width is fixed here, from the window's first aspect; later resizes scale it.
    Size pixels = m.windowPixels();
    m.stage = std::make_unique<Stage>(pixels);
    m.viewport = std::make_unique<Viewport>(m.stage->winSize(), pixels);
    m.windowInput.attach(m.window, m.viewport.get());
    m.stage->setRenderer(std::move(renderer));
    m.stage->setAudio(std::make_unique<SdlMixerAudio>());
    m.stage->setBridge(std::make_unique<DesktopBridge>());

    // A folder given in the options wins, then the user's own folder from SDL, and failing both a
    // store that lives in memory only.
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

    // A failure here is no error: the sensor stays null and the keys are used. The loop stops at
    // the first accelerometer that opens and passes over one that does not.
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
    // The host is attached before the launch callback, so the application can already reach the
    // stage from there.
    app.attachHost(this);
    if (!app.applicationDidFinishLaunching()) {
        hostLog(LogLevel::Error, "the application did not finish launching");
        return 1;
    }

    // Going to the background does not stop the ticks by itself: the loop below looks at
    // animating_, not at inBackground.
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

    auto handle = [&](const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                // Only marks the end. The events still queued are handled, then the loop leaves
                // without another tick.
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
                        // SDL sends this event for resizes by the player and by the program alike,
                        // so the F11 switch below also brings the viewport up to date.
                        m.viewport->resize(m.windowPixels());
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // F11 is the window's own: full screen and back.
                if (e.key.keysym.sym != SDLK_F11) {
                    m.windowInput.handle(e, input, !m.accelSensor);
                } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                    bool full = SDL_GetWindowFlags(m.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                    SDL_SetWindowFullscreen(m.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
                break;
            case SDL_SENSORUPDATE:
                if (m.accelSensor && input.accelerometerEnabled()) {
                    Acceleration a;
                    // SDL reports metres per second squared and the game gets units of gravity: a
                    // reading of 9.80665 becomes 1.
                    a.x = e.sensor.data[0] / SDL_STANDARD_GRAVITY;
                    a.y = e.sensor.data[1] / SDL_STANDARD_GRAVITY;
                    a.z = e.sensor.data[2] / SDL_STANDARD_GRAVITY;
                    a.timestamp = m.stage->time();
                    input.acceleration(a);
                }
                break;
            default:
                m.windowInput.handle(e, input, !m.accelSensor);
                break;
        }
    };

    const Uint64 perSecond = SDL_GetPerformanceFrequency();
    Uint64 nextFrame = SDL_GetPerformanceCounter();
    while (!ended_ && !m.stage->hasEnded()) {
        SDL_Event e;
        // While the animation is stopped, this waits for an event instead of spinning. The timeout
        // brings the loop round at least every 100 ms to look at its end conditions. The event it
        // returns is already off the queue, so it must be handled here; the loop below takes the
        // rest.
        if (!animating_ && SDL_WaitEventTimeout(&e, 100)) {
            handle(e);
        }
        while (SDL_PollEvent(&e)) {
            handle(e);
        }
        if (ended_ || !animating_) {
            // Moves the due time along during the stop, so that the pause does not count as lag
            // when the animation resumes.
            nextFrame = SDL_GetPerformanceCounter();
            continue;
        }
        if (!m.accelSensor && input.accelerometerEnabled()) {
            input.acceleration(m.windowInput.tiltStep(kStep));
        }
        m.stage->tick(static_cast<float>(kStep));
        ++m.frames;
        // The count was raised just above, so 1 means the picture of the first tick. Unlike the
        // headless run, a failed save is logged and the game goes on.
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
    // Reached by every way out of the loop: a quit, the stage's own end and the frame limit.
    m.stage->store().flush();
    return 0;
}

}  // namespace qb
