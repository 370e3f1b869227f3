#pragma once
// Vector sprites: layered shapes in the sprite's own pixel space (origin top-left,
// y down, sized at the 1920 x 1080 reference), rasterised with anti-aliasing by
// per-pixel signed distance at whatever scale the screen needs.
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/Image.h"

namespace td {

struct Paint {
    enum Kind { None, Solid, Linear, Radial } kind = Solid;
    Color a = Color::white();  // solid colour; gradient start (linear) or centre (radial)
    Color b = Color::white();  // gradient end (linear) or rim (radial)
    Vec2 p0{0, 0}, p1{0, 0};   // linear: from p0 to p1; radial: centre p0, radius p1.x
};

struct Shape {
    enum Type { Box, Circle, Ellipse, Capsule, Polygon, Polyline } type = Box;
    Vec2 center{0, 0};
    Vec2 half{0, 0};           // box half size, ellipse radii
    float radius = 0;          // circle radius, capsule radius, box corner, polygon rounding
    Vec2 a{0, 0}, b{0, 0};     // capsule ends
    std::vector<Vec2> points;  // polygon (closed) or polyline (open)
    float width = 0;           // polyline stroke width
    float rotation = 0;        // degrees, counter-clockwise as seen, about `center`
    Paint fill;
    float outline = 0;         // drawn inside the shape's edge
    Color outlineColor = Color::black();
    float opacity = 1;
    float grow = 0;            // pushes the edge outward (negative: inward), pixels
    bool cut = false;          // erases what lies below instead of painting

    // Distance in sprite pixels from p to the shape's edge (negative inside).
    float distance(Vec2 p) const;
    // Bounding box in sprite pixels (min, max).
    void bounds(Vec2& lo, Vec2& hi) const;
};

struct VectorArt {
    Vec2 size{0, 0};  // reference pixels
    std::vector<Shape> shapes;

    // Pixels of ceil(size * scale), straight alpha.
    Image rasterise(float scale) const;
};

}  // namespace td
