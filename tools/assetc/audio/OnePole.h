#pragma once

#include <cmath>
#include <numbers>

namespace assetc {

// A one-pole low-pass section; its complement gives the high-pass.
class OnePole {
public:
    double lowpass(double x, double cutoff, double rate) {
        double a = 1.0 - std::exp(-2.0 * std::numbers::pi * cutoff / rate);
        y += a * (x - y);
        return y;
    }
    double highpass(double x, double cutoff, double rate) { return x - lowpass(x, cutoff, rate); }

private:
    double y = 0.0;
};

}  // namespace assetc
