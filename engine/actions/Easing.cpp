#include "engine/actions/Easing.h"

#include <cmath>
#include <numbers>

namespace qb::easing {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// The ends are pinned: trigonometry in floats misses them by a few ulps.
bool atEnd(float t) {
    return t == 0.0f || t == 1.0f;
}
}  // namespace

float sineIn(float t) {
    return atEnd(t) ? t : 1.0f - std::cos(t * kPi / 2);
}

float sineOut(float t) {
    return atEnd(t) ? t : std::sin(t * kPi / 2);
}

float sineInOut(float t) {
    return atEnd(t) ? t : -0.5f * (std::cos(kPi * t) - 1.0f);
}

float bounceOut(float t) {
    if (atEnd(t)) {
        return t;
    }
    // Four parabolic hops, each lower than the last.
    constexpr float k = 7.5625f;
    if (t < 1 / 2.75f) {
        return k * t * t;
    }
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

float bounceIn(float t) {
    return atEnd(t) ? t : 1.0f - bounceOut(1.0f - t);
}

float backOut(float t) {
    if (atEnd(t)) {
        return t;
    }
    // The classic overshoot of about 10 %.
    constexpr float s = 1.70158f;
    t -= 1.0f;
    return t * t * ((s + 1) * t + s) + 1.0f;
}

float elasticOut(float t, float period) {
    if (atEnd(t) || period <= 0) {
        return t;
    }
    float shift = period / 4;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * 2 * kPi / period) + 1.0f;
}

}  // namespace qb::easing
