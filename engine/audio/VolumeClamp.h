#pragma once

#include <cmath>

namespace qb {

// Volumes and gains live in 0..1; NaN counts as silence.
inline float clampVolume(float v) {
    if (std::isnan(v) || v < 0) {
        return 0;
    }
    return v > 1 ? 1 : v;
}

}  // namespace qb
