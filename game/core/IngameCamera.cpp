#include "game/core/IngameCamera.h"

#include <algorithm>
#include <cmath>

#include "game/core/GameController.h"

namespace td {

TD_REGISTER_COMPONENT(IngameCamera)

void IngameCamera::reflect(TypeBuilder<IngameCamera>& t) {
    t.field("_time", &IngameCamera::_time)
        .field("_zoom", &IngameCamera::_zoom)
        .field("CameraSmoothTime", &IngameCamera::CameraSmoothTime)
        .field("maxZoom", &IngameCamera::maxZoom);
}

PropsFrame IngameCamera::framePlacers(const std::vector<Vec3>& placers, float margin, float factor,
                                      float centreFactor) {
    PropsFrame f;
    if (placers.empty()) return f;
    float xMin = placers[0].x, xMax = placers[0].x, yMin = placers[0].y, yMax = placers[0].y;
    for (const Vec3& p : placers) {
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    xMin -= margin;
    xMax += margin;
    yMin -= margin;
    yMax += margin;
    const float w = xMax - xMin, h = yMax - yMin;
    float size = (w > h ? w * 0.85f : h * 1.5f) * factor;
    if (size < 25) size = 20;
    f.size = size;
    f.position = {(xMin + xMax) * centreFactor, (yMin + yMax) * centreFactor, -10};
    return f;
}

float IngameCamera::followSize(float originOrtho, float distance, float zoom, float factor, float maxZoom) {
    const float s = originOrtho * (distance * zoom + 1) * factor;
    if (!std::isfinite(s)) return maxZoom > 0 ? maxZoom : 0;
    return std::clamp(s, 0.0f, std::max(maxZoom, 0.0f));
}

Routine IngameCamera::shakeRoutine(float duration, float strength) {
    _shakeStrength = strength;
    co_await seconds(duration);
    _shakeStrength = 0;
}

void IngameCamera::Shake(float duration, float strength) { startRoutine(shakeRoutine(duration, strength)); }

}  // namespace td
