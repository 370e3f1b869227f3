/*
 * Keeps a list of timed positions behind a moving object and draws them as a textured ribbon. Once
 * a frame lateUpdate drops points that have outlived `time` and adds the current position if it is
 * far enough from the newest one. Drawing leaves that list alone: it copies the points into
 * scratch arrays, adds the object's present position as the head while emitting, and submits one
 * triangle strip's worth of indexed triangles. Age, not place in the list, sets width and colour,
 * so the tail goes on fading when the object stands still.
 */
#include "engine/render/TrailRenderer.h"

#include <SDL.h>

#include <algorithm>

#include "engine/base/Time.h"

namespace td {

TD_REGISTER_COMPONENT(TrailRenderer)

void TrailRenderer::onEnable() {
    Drawable::onEnable();
    points_.clear();
    // Room for a point a frame over the trail's life at up to 90 frames a second, made once;
    // the life is game time, so slow motion (a tenth) keeps points ten times as many frames.
    const size_t want = static_cast<size_t>(std::clamp(finiteOr(time, 0) * 900.0f + 8.0f, 8.0f, 4097.0f));
    // A life of 0.5 s asks for 0.5 * 900 + 8 = 458 points. The upper bound is 4097 because
    // lateUpdate pushes a point before trimming back to 4096.
    if (points_.capacity() < want) points_.reserve(want);
}

// Points are stored oldest first, so the expired ones form a run at the front and go in one erase.
// A negative or non-finite `time` counts as zero.
void TrailRenderer::expire(double now) {
    const double life = std::max(0.0f, finiteOr(time, 0));
    size_t gone = 0;
    while (gone < points_.size() && now - points_[gone].born > life) ++gone;
    points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(gone));
}

void TrailRenderer::lateUpdate() {
    const double now = Time::time();
    expire(now);
    if (!emitting) return;
    const Vec2 head(transform()->position());
    if (!isFinite(head)) return;
    const float minD = std::max(0.0f, finiteOr(minVertexDistance, 0));
    // With a minimum distance of zero a point is added each frame, even at rest. One push per call
    // means one erase is enough to hold the cap.
    if (points_.empty() || glm::length(head - points_.back().pos) >= minD) points_.push_back({head, now});
    if (points_.size() > 4096) points_.erase(points_.begin());
}

// With no points and emission off, lo stays greater than hi; Renderer::renderObject passes over
// such a box.
bool TrailRenderer::worldBounds(Vec2& lo, Vec2& hi) const {
    lo = Vec2(1e30f);
    hi = Vec2(-1e30f);
    for (const Point& p : points_) {
        lo = glm::min(lo, p.pos);
        hi = glm::max(hi, p.pos);
    }
    if (emitting) {
        const Vec2 head(transform()->position());
        lo = glm::min(lo, head);
        hi = glm::max(hi, head);
    }
    const float pad = std::max(std::abs(finiteOr(startWidth, 0)), std::abs(finiteOr(endWidth, 0)));
    lo -= Vec2(pad);
    hi += Vec2(pad);
    return true;
}

void TrailRenderer::draw(RenderContext& ctx) {
    const double now = Time::time();
    const float life = std::max(1e-4f, finiteOr(time, 0));
    // The points, oldest first, and the object itself as the head.
    // Scratch kept between draws, so a steady frame allocates nothing.
    static std::vector<Vec2> pts;
    static std::vector<float> age;  // 0 at the head, 1 at the end of life
    pts.clear();
    age.clear();
    for (const Point& p : points_) {
        pts.push_back(p.pos);
        age.push_back(std::clamp(static_cast<float>((now - p.born) / life), 0.0f, 1.0f));
    }
    if (emitting) {
        const Vec2 head(transform()->position());
        // A head that coincides with the newest point would add a segment without a direction, so
        // it is left out.
        if (pts.empty() || glm::length(head - pts.back()) > 1e-4f) {
            pts.push_back(head);
            age.push_back(0);
        }
    }
    // Two points are the least that make a ribbon, and this also keeps n - 1 below from being
    // zero.
    if (pts.size() < 2) return;
    const SpriteFrame f = sprite.empty() ? ctx.renderer.whiteFrame() : ctx.renderer.spriteFrame(sprite, 1);
    if (!f) return;

    static std::vector<SDL_Vertex> v;
    static std::vector<int> idx;
    v.clear();
    idx.clear();
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point runs between its neighbours, which smooths the bends; an end
        // point stands in for its own missing neighbour.
        const Vec2 prev = pts[i > 0 ? i - 1 : i], next = pts[i + 1 < n ? i + 1 : i];
        Vec2 d = next - prev;
        if (glm::length(d) < 1e-6f) d = Vec2(1, 0);
        d = glm::normalize(d);
        const Vec2 normal(-d.y, d.x);
        // Half the width, as it is laid off on both sides: widths 0.3 to 0 at age 0.5 give 0.075
        // each way.
        const float w = (startWidth + (endWidth - startWidth) * age[i]) * 0.5f;
        const Color c = lerp(startColor, endColor, age[i]);
        const SDL_Color col{static_cast<Uint8>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255)),
                            static_cast<Uint8>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255)),
                            static_cast<Uint8>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255)),
                            static_cast<Uint8>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255))};
        // The picture is spread by point index, not by distance along the trail.
        const float u = f.uv0.x + (f.uv1.x - f.uv0.x) * static_cast<float>(i) / static_cast<float>(n - 1);
        const Vec2 a = ctx.worldToScreen.apply(pts[i] + normal * w);
        const Vec2 b = ctx.worldToScreen.apply(pts[i] - normal * w);
        v.push_back({{a.x, a.y}, col, {u, f.uv0.y}});
        v.push_back({{b.x, b.y}, col, {u, f.uv1.y}});
        if (i + 1 < n) {
            const int k = static_cast<int>(2 * i);
            // Even vertices lie on one edge and odd ones on the other; for i = 0 the triangles are
            // 0 1 2 and 1 3 2.
            for (int j : {k, k + 1, k + 2, k + 1, k + 3, k + 2}) idx.push_back(j);
        }
    }
    ctx.renderer.submit(f.texture, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()),
                        additive ? BlendMode::Additive : BlendMode::Alpha);
}

}  // namespace td
