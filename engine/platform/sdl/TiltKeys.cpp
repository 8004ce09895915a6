/*
 * Turns held keys and a shake timer into one accelerometer reading per step.
 */
#include "engine/platform/sdl/TiltKeys.h"

namespace qb {

void TiltKeys::set(Key key, bool held) {
    held_[static_cast<int>(key)] = held;
}

Acceleration TiltKeys::step(double dt) {
    time_ += dt;
    auto on = [this](Key k) { return held_[static_cast<int>(k)] ? kTilt : 0.0; };
    Acceleration a;
    a.x = on(Key::Right) - on(Key::Left);
    a.y = on(Key::Up) - on(Key::Down);
    a.z = -1;
    a.timestamp = time_;
    if (shakeLeft_ > 0) {
        shakeLeft_ -= dt;
        // Successive readings swing opposite ways: with Right held, x goes 2.5, -1.5, 2.5.
        a.x += (shakeFrame_++ % 2 == 0) ? kShakeG : -kShakeG;
    } else {
        shakeFrame_ = 0;
    }
    return a;
}

}  // namespace qb
