#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/platform/Host.h"

namespace qb {

class Application;

struct SdlHostOptions {
    std::string title;
    // The window's first size, in screen points; resizable afterwards.
    Size windowSize{960, 540};
    // Where the saved settings live; empty: the user's folder for the program, named by
    // organisation and saveFolder (none when both are empty).
    std::string dataDir;
    std::string organisation;
    std::string saveFolder;
    // Stop after this many frames (0: run until the game or the player ends it).
    uint64_t maxFrames = 0;
    // After this many frames, save what the window shows as a PNG (0: never).
    uint64_t screenshotAfter = 0;
    std::string screenshotFile;
};

// The desktop host: a window, its event pump and the frame loop at 60 frames a second (vsync,
// fixed step of 1/60 s). It owns the stage and installs the desktop backends: the SDL renderer,
// SDL_mixer audio, the file store and the logging bridge.
//
// Input: the mouse is touch 0 (with Ctrl, two fingers mirrored about the press point); touch
// screens give their fingers; Escape, Backspace and the Android back button are the back key;
// F11 toggles full screen. The accelerometer is a real sensor when there is one, else the arrow
// keys (tilt) and S (shake), and reaches the game only while it has enabled it. A minimised or
// hidden window sends the application to the background.
class SdlHost : public Host {
public:
    explicit SdlHost(SdlHostOptions options = {});
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Opens the window and makes the stage; false (with one logged line) when it cannot.
    bool open();
    // Launches the application and runs the frame loop until the end. Returns the process's
    // exit code.
    int run(Application& app);

    Stage& stage() override;
    void stopAnimation() override { animating_ = false; }
    void startAnimation() override { animating_ = true; }
    bool isAnimating() const override { return animating_; }
    void end() override { ended_ = true; }

    // The folder the executable lives in (with a trailing slash), or "" when unknown.
    static std::string executableFolder();

private:
    struct Impl;

    SdlHostOptions options_;
    std::unique_ptr<Impl> impl_;
    bool animating_ = true;
    bool ended_ = false;
};

}  // namespace qb
