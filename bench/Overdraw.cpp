/*
 * Walks a frame's recorded calls once, in order, and adds up the area each one writes. Two boxes
 * carry the state between calls: the surface being drawn to and the part of it the clip leaves
 * open. Target and clip calls change them and drawing calls are measured against them, so the list
 * must be complete and in its recorded order. It is taken to begin on the window with no clip.
 * Areas that overlap are counted each time, which is what makes the sum a measure of overdraw.
 */
#include "bench/Overdraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qb::bench {

namespace {

// Edges rather than a size. Boxes that do not meet intersect to an inverted one: x 0 to 10 with x
// 20 to 30 gives x0 = 20 and x1 = 10. area() tests both sides because two negative sides would
// multiply to a positive area.
struct Box {
    double x0, y0, x1, y1;
    double area() const { return x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) : 0; }
};

Box intersect(Box a, Box b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The destination as SDL's software renderer rounds it: each field cut towards zero.
Box sdlBox(const SDL_FRect& r) {
    // The width is cut on its own, not the right edge: x = 10.7 and w = 5.6 give 10 to 15, where
    // cutting the sum 16.3 would give 16.
    int x = static_cast<int>(r.x), y = static_cast<int>(r.y);
    return {double(x), double(y), double(x + static_cast<int>(r.w)),
            double(y + static_cast<int>(r.h))};
}

struct Point {
    double x, y;
};

// Area of a triangle inside `bounds` (the triangle clipped edge by edge, then the shoelace sum).
double clippedTriangleArea(Point a, Point b, Point c, Box bounds) {
    std::vector<Point> poly = {a, b, c};
    // Keeps the part of the polygon on one side of a line and stores it back, so the four calls
    // below narrow it in turn. An empty polygon skips the loop and stays empty.
    auto clip = [&poly](auto inside, auto cross) {
        std::vector<Point> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            Point p = poly[i], q = poly[(i + 1) % poly.size()];
            bool pin = inside(p), qin = inside(q);
            if (pin) {
                out.push_back(p);
            }
            // The crossing is computed only when the two ends lie on different sides, so the
            // divisors in atX and atY cannot be zero.
            if (pin != qin) {
                out.push_back(cross(p, q));
            }
        }
        poly = std::move(out);
    };
    auto atX = [](double x) {
        return [x](Point p, Point q) {
            // From (0, 0) to (10, 20), the crossing at x = 4 is (4, 8).
            return Point{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)};
        };
    };
    auto atY = [](double y) {
        return [y](Point p, Point q) {
            return Point{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y};
        };
    };
    clip([&](Point p) { return p.x >= bounds.x0; }, atX(bounds.x0));
    clip([&](Point p) { return p.x <= bounds.x1; }, atX(bounds.x1));
    clip([&](Point p) { return p.y >= bounds.y0; }, atY(bounds.y0));
    clip([&](Point p) { return p.y <= bounds.y1; }, atY(bounds.y1));
    double twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Point& p = poly[i];
        const Point& q = poly[(i + 1) % poly.size()];
        // The sign depends on which way round the corners run, hence the fabs. (0, 0), (10, 0),
        // (0, 10) sums to 100, an area of 50.
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice) / 2;
}

}  // namespace

double windowFills(const std::vector<SdlCallRecorder::Call>& calls, int windowWidth,
                   int windowHeight) {
    using Op = SdlCallRecorder::Call::Op;
    const auto& textures = SdlCallRecorder::textures();
    Box surface{0, 0, double(windowWidth), double(windowHeight)};
    Box bounds = surface;
    double pixels = 0;
    for (const auto& c : calls) {
        switch (c.op) {
            case Op::SetTarget: {
                // No texture means the window; one missing from the table is also counted at the
                // window's size. The old clip is dropped with the old target.
                surface = {0, 0, double(windowWidth), double(windowHeight)};
                if (c.texture) {
                    auto it = textures.find(c.texture);
                    if (it != textures.end()) {
                        surface = {0, 0, double(it->second.width), double(it->second.height)};
                    }
                }
                bounds = surface;
                break;
            }
            case Op::ClipRect:
                // Cut against the surface and not the previous bounds, so each clip replaces the
                // last one instead of narrowing it.
                bounds = c.hasRect ? intersect(surface, {double(c.rect.x), double(c.rect.y),
                                                         double(c.rect.x + c.rect.w),
                                                         double(c.rect.y + c.rect.h)})
                                   : surface;
                break;
            case Op::Clear:
                pixels += surface.area();
                break;
            case Op::Copy:
            case Op::FillRect:
            case Op::Blend:
            case Op::FrameCopy:
                // A call without a destination covers the whole target, so it counts all that the
                // clip leaves open.
                pixels += c.hasDst ? intersect(sdlBox(c.dst), bounds).area() : bounds.area();
                break;
            case Op::CopyEx: {
                Box box = c.hasDst ? sdlBox(c.dst) : surface;
                double w = box.x1 - box.x0, h = box.y1 - box.y0;
                double rad = c.angle * std::numbers::pi / 180;
                // Width and height of the upright box around the turned one, about the same
                // centre. A 100 x 20 copy turned by 45 degrees needs about 84.9 each way, some
                // 7200 pixels for a picture of 2000.
                double bw = std::fabs(w * std::cos(rad)) + std::fabs(h * std::sin(rad));
                double bh = std::fabs(w * std::sin(rad)) + std::fabs(h * std::cos(rad));
                double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
                pixels +=
                    intersect({cx - bw / 2, cy - bh / 2, cx + bw / 2, cy + bh / 2}, bounds).area();
                break;
            }
            case Op::Geometry: {
                // With indices, triangles share corners: a quad is 4 vertices and 6 indices, read
                // as two triples. The loop test leaves out an incomplete last triple and copes
                // with an empty list.
                size_t n = c.indices.empty() ? c.vertices.size() : c.indices.size();
                auto at = [&c](size_t i) {
                    const SDL_Vertex& v = c.vertices[c.indices.empty() ? i : c.indices[i]];
                    return Point{v.position.x, v.position.y};
                };
                for (size_t i = 0; i + 2 < n; i += 3) {
                    pixels += clippedTriangleArea(at(i), at(i + 1), at(i + 2), bounds);
                }
                break;
            }
            // These write no pixels. They are listed without a default, so a compiler can warn
            // when a new op is not handled here.
            case Op::DrawColor:
            case Op::ColorMod:
            case Op::AlphaMod:
            case Op::Flush:
                break;
        }
    }
    // One clear and one full copy of an 854 x 480 window give 2.0. Both dimensions must be above
    // zero.
    return pixels / (double(windowWidth) * windowHeight);
}

}  // namespace qb::bench
