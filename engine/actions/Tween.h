#pragma once

namespace qb {

// The value between `from` and `to` at t; exactly `to` at t == 1, so that an action lands on its
// end value without rounding. t outside [0, 1] (overshooting easings) extrapolates.
template <typename T>
T tween(T from, T to, float t) {
    return t == 1.0f ? to : from + (to - from) * t;
}

}  // namespace qb
