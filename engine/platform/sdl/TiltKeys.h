#pragma once

#include "engine/input/EventDispatcher.h"

namespace qb {

// An accelerometer for machines without one: arrow keys tilt the device by 0.5 g while held and
// a shake key gives a short burst of strong alternating readings. At rest the device lies flat,
// face up (z = -1 g).
class TiltKeys {
public:
    enum class Key { Left, Right, Up, Down };

    static constexpr double kTilt = 0.5;
    static constexpr double kShakeSeconds = 0.4;
    static constexpr double kShakeG = 2.0;

    void set(Key key, bool held);
    void shake() { shakeLeft_ = kShakeSeconds; }
    // The reading after `dt` more seconds.
    Acceleration step(double dt);

private:
    bool held_[4] = {false, false, false, false};
    double shakeLeft_ = 0;
    double time_ = 0;
    int shakeFrame_ = 0;
};

}  // namespace qb
