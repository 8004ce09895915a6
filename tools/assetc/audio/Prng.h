#pragma once

#include <cstdint>

namespace assetc {

// A tiny seeded generator (xorshift32) so that noise is the same on every build.
class Prng {
public:
    explicit Prng(std::uint32_t seed) : state(seed != 0 ? seed : 0x9e3779b9u) {}

    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // Uniform in [-1, 1).
    double bipolar() { return static_cast<double>(next()) / 2147483648.0 - 1.0; }

private:
    std::uint32_t state;
};

}  // namespace assetc
