/*
 * Pixel checks for rendered frames, returned as gtest assertion results so that a failure explains
 * itself. Whole images and single colors are judged by the same measure, the largest difference in
 * one channel. When two images fail to match, both are saved as PNG files for comparison by eye.
 */
#include "tests/support/ImageCompare.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace qb::test {

namespace {
// Alpha counts like the colors, and differences are not summed: (10, 20, 30, 255) against (12, 20,
// 25, 255) gives 5.
int channelDelta(Color4 a, Color4 b) {
    return std::max(
        {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

std::string describe(Color4 c) {
    std::ostringstream s;
    s << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
    return s.str();
}
}  // namespace

testing::AssertionResult imagesMatch(std::string_view name, const Image& expected,
                                     const Image& actual, int tolerance, int allowedPixels) {
    std::ostringstream why;
    if (expected.width() != actual.width() || expected.height() != actual.height()) {
        why << "sizes differ: expected " << expected.width() << " x " << expected.height()
            << ", got " << actual.width() << " x " << actual.height();
    } else {
        int bad = 0, worst = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                int d = channelDelta(expected.at(x, y), actual.at(x, y));
                worst = std::max(worst, d);
                // The count rises only for pixels beyond the tolerance, so it is still 0 just once
                // and the first such pixel in row order is kept.
                if (d > tolerance && bad++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
        // With 10 allowed pixels, 10 bad ones pass and 11 fail. An allowance of zero or more also
        // guarantees that firstX and firstY are set below.
        if (bad <= allowedPixels) {
            return testing::AssertionSuccess();
        }
        why << bad << " pixels differ by more than " << tolerance << " (worst " << worst
            << "); first at (" << firstX << ", " << firstY << "): expected "
            << describe(expected.at(firstX, firstY)) << ", got "
            << describe(actual.at(firstX, firstY));
    }
    std::filesystem::path dir = std::filesystem::path(QB_BINARY_DIR) / "test-output";
    std::error_code ec;
    // The error code keeps a folder that cannot be made from throwing, so the reason for the
    // mismatch is still reported.
    std::filesystem::create_directories(dir, ec);
    std::string base = (dir / std::string(name)).string();
    expected.savePng(base + ".expected.png");
    actual.savePng(base + ".actual.png");
    why << "\n  written: " << base << ".expected.png and " << base << ".actual.png";
    return testing::AssertionFailure() << why.str();
}

testing::AssertionResult colorNear(Color4 actual, Color4 expected, int tolerance) {
    if (channelDelta(actual, expected) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "got " << describe(actual) << ", expected " << describe(expected);
}

// Design y grows upward while image rows count from the top, so y is flipped: in a 540-row frame y
// = 0.5 reads row 539 and y = 539.5 row 0. Nothing is scaled, so one design unit must equal one
// pixel.
Color4 atDesign(const Image& frame, float x, float y) {
    return frame.at(static_cast<int>(std::floor(x)),
                    frame.height() - 1 - static_cast<int>(std::floor(y)));
}

}  // namespace qb::test
