#pragma once

#include <cmath>

namespace qb {

// Frame times arrive as floats (1/60 s is not exact), so a sum of ticks can fall a hair short of
// a mark it nominally reaches: three ticks of 0.1 s add up to less than 0.3 s. Marks count as
// reached within this margin, far below one frame, so timers and actions end on the tick a
// person would expect.
inline constexpr double kTimeTolerance = 1e-4;

inline bool timeReached(double elapsed, double mark) {
    return elapsed >= mark - kTimeTolerance;
}

// What is left of `elapsed` after a mark was passed; a rounding residue becomes zero so that
// it cannot drift over many periods.
inline double timeAfter(double elapsed, double mark) {
    double rest = elapsed - mark;
    return std::fabs(rest) < kTimeTolerance ? 0.0 : rest;
}

}  // namespace qb
