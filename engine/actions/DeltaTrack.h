#pragma once

namespace qb {

// The value a "by" action (move by, rotate by) writes: its start plus delta * t. Whatever others
// changed since our last write shifts the start, so several such actions on one value add up;
// when nobody interferes the action lands exactly on start + delta.
template <typename T>
class DeltaTrack {
public:
    void start(T current) { start_ = last_ = current; }
    T at(T current, T delta, float t) {
        start_ = start_ + (current - last_);
        last_ = t == 1.0f ? start_ + delta : start_ + delta * t;
        return last_;
    }

private:
    T start_{};
    T last_{};
};

}  // namespace qb
