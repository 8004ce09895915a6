#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/platform/Host.h"

namespace qb {

class Application;

struct WebHostOptions {
    std::string title;
    // The store's folder: the page mounts the browser's persistent storage there before the
    // program starts (see site/host.js).
    std::string saveFolder = "/save";
};

// The browser host: the canvas, SDL's event pump and one step per animation frame (no loop of
// its own: the browser calls frame()), with the same fixed 60-a-second game step as the desktop.
// It owns the stage and installs the browser backends: the WebGL renderer, SDL_mixer audio on
// Web Audio, a file store that writes through to the browser's persistent storage, and a bridge
// whose messages reach the page as DOM events.
//
// Input: touches with their fingers, the mouse as touch 0, the device's motion sensor once the
// page reports one (else the arrow keys and S, as on the desktop), Escape and the browser's back
// button (or the phone's back gesture) as the back key. A hidden page sends the application to
// the background.
class WebHost : public Host {
public:
    explicit WebHost(WebHostOptions options = {});
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Opens the canvas and makes the stage, launches the application and hands the frame loop
    // to the browser; returns at once. False (with one logged line) when it cannot start.
    bool start(Application& app);

    Stage& stage() override;
    void stopAnimation() override { animating_ = false; }
    void startAnimation() override { animating_ = true; }
    bool isAnimating() const override { return animating_; }
    void end() override { ended_ = true; }

    // The one host of the page, for the calls the page makes (back button, motion, hooks).
    static WebHost* current();

    // --- from the page ---
    void backPressed() { ++backPresses_; }
    // The device's motion in g, already turned to the screen's axes.
    void motion(double x, double y, double z);
    // Where the centre of the front-most visible node of that name is, in design units.
    bool locate(const std::string& name, double& x, double& y) const;
    // A design point -> CSS pixels of the page (the canvas fills it).
    void toPage(double& x, double& y) const;
    std::string sceneName() const;
    // Fingers on the touch screen now, as the game sees them.
    int fingersDown() const;
    // The game's own clock: seconds of steps taken (behind the wall's when the page lags).
    double gameSeconds() const;
    std::string storeValue(const std::string& key) const;

private:
    struct Impl;
    static void frameThunk(void* host);
    bool open();
    void frame();
    void finish();

    WebHostOptions options_;
    std::unique_ptr<Impl> impl_;
    bool animating_ = true;
    bool ended_ = false;
    int backPresses_ = 0;
};

}  // namespace qb
