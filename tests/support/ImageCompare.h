#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "engine/render/Image.h"

namespace qb::test {

// Passes when the images have one size and at most `allowedPixels` pixels differ by more than
// `tolerance` in some channel. On failure both pictures are written as
// <build>/test-output/<name>.expected.png and .actual.png, and the message gives the paths.
testing::AssertionResult imagesMatch(std::string_view name, const Image& expected,
                                     const Image& actual, int tolerance = 8, int allowedPixels = 0);

// Whether every channel of `actual` is within `tolerance` of `expected`.
testing::AssertionResult colorNear(Color4 actual, Color4 expected, int tolerance = 8);

// The pixel under a design point of a frame drawn one design unit per pixel (y up).
Color4 atDesign(const Image& frame, float x, float y);

}  // namespace qb::test
