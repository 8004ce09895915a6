#pragma once

#include <cstdint>

namespace qb {

struct Color3 {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3&) const = default;

    // Tints multiply as they cascade down the tree.
    constexpr Color3 operator*(Color3 o) const {
        return {static_cast<uint8_t>(r * o.r / 255), static_cast<uint8_t>(g * o.g / 255),
                static_cast<uint8_t>(b * o.b / 255)};
    }

    static constexpr Color3 white() { return {255, 255, 255}; }
    static constexpr Color3 black() { return {0, 0, 0}; }
    // The grey the overlays lay over a frozen picture of the screen.
    static constexpr Color3 grey() { return {166, 166, 166}; }
};

struct Color4 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4() = default;
    constexpr Color4(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4(Color3 c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4&) const = default;
};

}  // namespace qb
