/*
 * Draws a list of shapes into an antialiased image. Each shape reports a signed distance, negative
 * inside, which is turned into pixel coverage; shapes are then blended in list order over a
 * premultiplied canvas, or erase what earlier ones left there. The bounds limit which pixels are
 * visited, so they have to enclose all that the distance counts as inside, rotation included.
 */
#include "engine/render/VectorArt.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float len2 = glm::dot(ba, ba);
    // Clamping keeps the nearest point on the segment; a zero-length segment is treated as the
    // point a.
    const float h = len2 > 0 ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(pa - ba * h);
}

// Signed distance to a closed polygon (even-odd inside test).
float polygonDistance(Vec2 p, const std::vector<Vec2>& v) {
    const size_t n = v.size();
    // Too few points for an area: far outside, so nothing is drawn.
    if (n < 3) return 1e9f;
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    // j trails i and starts at the last vertex, so the closing edge is included. d stays squared
    // until the return.
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const float len2 = glm::dot(e, e);
        const Vec2 q = w - e * (len2 > 0 ? std::clamp(glm::dot(w, e) / len2, 0.0f, 1.0f) : 0.0f);
        d = std::min(d, glm::dot(q, q));
        // Detects whether the edge crosses the horizontal line through p on one given side; each
        // crossing flips the sign. Pairing >= with < counts a vertex shared by two edges once.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// p is in art units and is not turned with the shape, so a gradient keeps its direction when the
// shape rotates.
Color paintAt(const Paint& paint, Vec2 p) {
    switch (paint.kind) {
        case Paint::None: return Color::clear();
        case Paint::Solid: return paint.a;
        case Paint::Linear: {
            const Vec2 d = paint.p1 - paint.p0;
            const float len2 = glm::dot(d, d);
            // Position along the line from p0 to p1: from (0,0) to (10,0), a point at x = 2.5
            // gives 0.25. Coinciding ends give colour a.
            const float t = len2 > 0 ? std::clamp(glm::dot(p - paint.p0, d) / len2, 0.0f, 1.0f) : 0.0f;
            return lerp(paint.a, paint.b, t);
        }
        case Paint::Radial: {
            // For radial paint p1.x holds the radius, and p0 is the centre.
            const float r = paint.p1.x;
            const float t = r > 0 ? std::clamp(glm::length(p - paint.p0) / r, 0.0f, 1.0f) : 0.0f;
            return lerp(paint.a, paint.b, t);
        }
    }
    return paint.a;
}

// A ramp one pixel wide centred on the edge: -0.25 gives 0.75, 0 gives a half, and 0.5 or more
// gives nothing.
inline float coverage(float distPx) { return std::clamp(0.5f - distPx, 0.0f, 1.0f); }

}  // namespace

float Shape::distance(Vec2 p) const {
    if (rotation != 0) {
        // Undo the shape's rotation (y down, so a visual counter-clockwise turn is negative here).
        const float r = rotation * kDeg2Rad, c = std::cos(r), s = std::sin(r);
        const Vec2 d = p - center;
        p = center + Vec2(c * d.x - s * d.y, s * d.x + c * d.y);
    }
    switch (type) {
        case Box: {
            // The corner radius cannot exceed the shorter half side, so a large value gives a pill
            // shape.
            const float r = std::min(radius, std::min(half.x, half.y));
            const Vec2 q = glm::abs(p - center) - (half - Vec2(r));
            // The first term measures outside the box shrunk by r, the second inside it. With half
            // (10,5), r = 2 and p 12 to the right, q is (4,-3) and the result is 4 - 2 = 2.
            return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
        }
        case Circle: return glm::length(p - center) - radius;
        case Ellipse: {
            const Vec2 ab = glm::max(half, Vec2(1e-3f));
            const Vec2 q = p - center;
            const float k0 = glm::length(q / ab);
            const float k1 = glm::length(q / (ab * ab));
            if (k1 <= 0) return -std::min(ab.x, ab.y);
            // An approximation that is exactly zero on the outline. For half (10,10) and a point
            // 12 away, k0 = 1.2 and k1 = 0.12 give 2. The centre, where k1 is 0, is handled above.
            return k0 * (k0 - 1) / k1;
        }
        case Capsule: return segmentDistance(p, a, b) - radius;
        // Subtracting the radius pushes the edge outwards and rounds the corners.
        case Polygon: return polygonDistance(p, points) - radius;
        case Polyline: {
            float d = 1e9f;
            for (size_t i = 1; i < points.size(); ++i) d = std::min(d, segmentDistance(p, points[i - 1], points[i]));
            // A single point has no segment and is drawn as a dot of diameter width.
            if (points.size() == 1) d = glm::length(p - points[0]);
            return d - width * 0.5f;
        }
    }
    return 1e9f;
}

void Shape::bounds(Vec2& lo, Vec2& hi) const {
    switch (type) {
        case Box:
        case Ellipse: lo = center - half; hi = center + half; break;
        case Circle: lo = center - Vec2(radius); hi = center + Vec2(radius); break;
        case Capsule: lo = glm::min(a, b) - Vec2(radius); hi = glm::max(a, b) + Vec2(radius); break;
        case Polygon:
        case Polyline: {
            lo = Vec2(1e9f);
            hi = Vec2(-1e9f);
            for (const Vec2& v : points) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            const float grow = type == Polygon ? std::max(radius, 0.0f) : width * 0.5f;
            lo -= Vec2(grow);
            hi += Vec2(grow);
            // Without points the box would still be inside out, so it collapses to the centre.
            if (points.empty()) lo = hi = center;
            break;
        }
    }
    if (rotation != 0) {
        // Rotated: the box around the rotated corners of the unrotated box.
        const float r = rotation * kDeg2Rad, c = std::cos(r), s = std::sin(r);
        Vec2 nlo(1e9f), nhi(-1e9f);
        for (Vec2 corner : {lo, Vec2(hi.x, lo.y), hi, Vec2(lo.x, hi.y)}) {
            const Vec2 d = corner - center;
            // The opposite turn to the one in distance(); the two have to stay inverses or rotated
            // shapes would be clipped.
            const Vec2 q = center + Vec2(c * d.x + s * d.y, -s * d.x + c * d.y);
            nlo = glm::min(nlo, q);
            nhi = glm::max(nhi, q);
        }
        lo = nlo;
        hi = nhi;
    }
}

Image VectorArt::rasterise(float scale) const {
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    // The small subtraction stops rounding noise from adding a pixel: 10.0002 stays 10.
    const int w = std::max(1, static_cast<int>(std::ceil(size.x * scale - 1e-3f)));
    const int h = std::max(1, static_cast<int>(std::ceil(size.y * scale - 1e-3f)));
    // Premultiplied float canvas; converted to straight 8-bit at the end.
    std::vector<Vec4> canvas(static_cast<size_t>(w) * h, Vec4(0));
    // Fully transparent pixels keep the colour of the outermost edge so filtered edges do not darken.
    Color edge = Color::white();
    for (const Shape& s : shapes)
        if (!s.cut) {
            edge = s.outline > 0 ? s.outlineColor : s.fill.a;
            break;
        }

    const float inv = 1.0f / scale;
    for (const Shape& s : shapes) {
        Vec2 lo, hi;
        s.bounds(lo, hi);
        // Only a positive grow widens the box; a negative one shrinks the shape inside it.
        lo -= Vec2(std::max(0.0f, s.grow));
        hi += Vec2(std::max(0.0f, s.grow));
        // One extra pixel on each side leaves room for the soft edge.
        const int x0 = std::max(0, static_cast<int>(std::floor(lo.x * scale)) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(lo.y * scale)) - 1);
        const int x1 = std::min(w, static_cast<int>(std::ceil(hi.x * scale)) + 1);
        const int y1 = std::min(h, static_cast<int>(std::ceil(hi.y * scale)) + 1);
        const float opacity = std::clamp(s.opacity, 0.0f, 1.0f);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // Samples at the pixel centre, converted back to art units.
                const Vec2 p((x + 0.5f) * inv, (y + 0.5f) * inv);
                const float d = s.distance(p) - s.grow;
                const float outer = coverage(d * scale);
                if (outer <= 0) continue;
                Vec4& dst = canvas[static_cast<size_t>(y) * w + x];
                if (s.cut) {
                    // Scales colour and alpha together, which is correct because the canvas is
                    // premultiplied. Shapes later in the list are not affected.
                    dst *= 1.0f - outer * opacity;
                    continue;
                }
                // The fill sits inside the outline band; the band shows where the fill does not.
                Vec4 src(0);
                // The outline grows inwards from the edge. At scale 1 with outline 2, a pixel at d
                // = -1 has outer 1 and inner 0, so it shows only the band.
                const float inner = s.outline > 0 ? coverage((d + s.outline) * scale) : outer;
                const bool filled = s.fill.kind != Paint::None;
                if (s.outline > 0) {
                    // Without a fill the band is a ring: the inside stays clear.
                    const Color& oc = s.outlineColor;
                    src = Vec4(oc.r * oc.a, oc.g * oc.a, oc.b * oc.a, oc.a) * (filled ? outer : outer * (1.0f - inner));
                }
                if (inner > 0 && filled) {
                    const Color fc = paintAt(s.fill, p);
                    const Vec4 f = Vec4(fc.r * fc.a, fc.g * fc.a, fc.b * fc.a, fc.a) * inner;
                    // The fill goes over the band, so their soft border blends without a gap.
                    src = f + src * (1.0f - f.a);
                }
                src *= opacity;
                dst = src + dst * (1.0f - src.a);
            }
        }
    }

    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Vec4& c = canvas[static_cast<size_t>(y) * w + x];
            uint8_t* o = img.at(x, y);
            const float a = std::clamp(c.a, 0.0f, 1.0f);
            // Alpha this low rounds to 0 in 8 bits anyway, and skipping it avoids dividing by
            // almost nothing below.
            if (a <= 1.0f / 512) {
                o[0] = static_cast<uint8_t>(std::lround(std::clamp(edge.r, 0.0f, 1.0f) * 255));
                o[1] = static_cast<uint8_t>(std::lround(std::clamp(edge.g, 0.0f, 1.0f) * 255));
                o[2] = static_cast<uint8_t>(std::lround(std::clamp(edge.b, 0.0f, 1.0f) * 255));
                o[3] = 0;
                continue;
            }
            // Dividing by alpha undoes the premultiplication.
            for (int k = 0; k < 3; ++k) o[k] = static_cast<uint8_t>(std::lround(std::clamp(c[k] / a, 0.0f, 1.0f) * 255));
            o[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    }
    return img;
}

}  // namespace td
