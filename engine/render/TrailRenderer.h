#pragma once
// A ribbon left behind by a moving object (a missile's exhaust): points are dropped
// as the object moves and fade out over `time` seconds of game time.
#include <vector>
#include <string>

#include "engine/render/Drawable.h"

namespace td {

class TrailRenderer : public Drawable {
    TD_COMPONENT(TrailRenderer, Drawable)
public:
    float time = 0.5f;               // seconds a point lasts
    float startWidth = 0.3f;         // world units at the head
    float endWidth = 0;              // at the tail
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;  // world units between points
    bool emitting = true;
    std::string sprite;              // picture along the ribbon; plain colour when empty
    bool additive = false;

    static void reflect(TypeBuilder<TrailRenderer>& t) {
        t.field("time", &TrailRenderer::time)
            .field("startWidth", &TrailRenderer::startWidth)
            .field("endWidth", &TrailRenderer::endWidth)
            .field("startColor", &TrailRenderer::startColor)
            .field("endColor", &TrailRenderer::endColor)
            .field("minVertexDistance", &TrailRenderer::minVertexDistance)
            .field("emitting", &TrailRenderer::emitting)
            .field("sprite", &TrailRenderer::sprite)
            .field("additive", &TrailRenderer::additive);
    }

    void clear() { points_.clear(); }
    int pointCount() const { return static_cast<int>(points_.size()); }

    void onEnable() override;
    void lateUpdate() override;
    void draw(RenderContext& ctx) override;
    bool worldBounds(Vec2& lo, Vec2& hi) const override;

private:
    struct Point {
        Vec2 pos;
        double born;
    };
    void expire(double now);
    // Oldest first; a vector, not a deque, so a trail that keeps moving keeps its storage.
    std::vector<Point> points_;
};

}  // namespace td
