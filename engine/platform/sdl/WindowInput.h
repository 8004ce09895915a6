#pragma once

#include <SDL.h>

#include <map>

#include "engine/core/Geometry.h"
#include "engine/platform/sdl/MouseTouches.h"
#include "engine/platform/sdl/TiltKeys.h"

namespace qb {

class EventDispatcher;
class Viewport;

// The window's size in pixels (more than its points on a high-density display).
Size windowPixels(SDL_Window* window);

// What the player does in a window, as the game hears it: keys, the mouse as a finger (two with
// Ctrl held), the fingers of a touch screen under the small ids the game sees, and, on a device
// without a sensor, the arrow keys and S as a tilt. The desktop and the browser hosts share it;
// what differs between them (window events, the sensor, full screen) stays theirs.
class WindowInput {
public:
    // The window and the viewport that maps its pixels to the design's points; both outlive this.
    void attach(SDL_Window* window, Viewport* viewport);

    // Hands a key, mouse or finger event on to `input`; false when `e` is none of those. With
    // `keysTilt` the arrow keys and S also move the tilt.
    bool handle(const SDL_Event& e, EventDispatcher& input, bool keysTilt);

    int fingersDown() const { return static_cast<int>(fingers_.size()); }
    // The reading the tilt keys give after `dt` more seconds.
    Acceleration tiltStep(double dt) { return tilt_.step(dt); }

private:
    Vec2 designOf(float x, float y) const;
    int fingerId(SDL_FingerID f);
    void tiltKey(SDL_Keycode k, bool held);

    SDL_Window* window_ = nullptr;
    Viewport* viewport_ = nullptr;
    MouseTouches mouse_;
    TiltKeys tilt_;
    // SDL's finger ids -> the small ids the game sees, lowest free first.
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace qb
