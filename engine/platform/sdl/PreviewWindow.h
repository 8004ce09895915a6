#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Image.h"

namespace qb {

// A plain window that shows pictures drawn elsewhere (the headless host's software frames) and
// reports the mouse and the back key, for tools that drive the stage themselves: the demo and
// the session recorder. It has no stage of its own.
class PreviewWindow {
public:
    struct Event {
        enum class Kind { Press, Move, Release, Key, Quit };
        Kind kind = Kind::Quit;
        // Mouse events: where, as fractions of the window, origin top-left.
        Vec2 at;
        KeyCode key = KeyCode::Unknown;
    };

    PreviewWindow();
    ~PreviewWindow();
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    // False (with one logged line) when no window can be had.
    bool open(const std::string& title, Size pixels);
    void show(const Image& image);
    std::vector<Event> poll();
    // Sleeps so that successive calls are `seconds` apart (real speed).
    void pace(double seconds);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qb
