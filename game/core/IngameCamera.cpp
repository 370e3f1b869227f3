#include "game/core/IngameCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/render/Camera.h"
#include "game/shared/Doll.h"

namespace td {

TD_REGISTER_COMPONENT(IngameCamera)
TD_REGISTER_COMPONENT(IngameCameraEditorMode)

void IngameCamera::reflect(TypeBuilder<IngameCamera>& t) {
    t.field("_time", &IngameCamera::_time)
        .field("_zoom", &IngameCamera::_zoom)
        .field("cam", &IngameCamera::cam)
        .field("CameraSmoothTime", &IngameCamera::CameraSmoothTime)
        .field("maxZoom", &IngameCamera::maxZoom)
        .field("resultsShift", &IngameCamera::resultsShift);
}

void IngameCameraEditorMode::reflect(TypeBuilder<IngameCameraEditorMode>& t) {
    t.field("camOffset", &IngameCameraEditorMode::camOffset)
        .field("prefix", &IngameCameraEditorMode::prefix)
        .field("zoomVal", &IngameCameraEditorMode::zoomVal)
        .field("moveForwardVal", &IngameCameraEditorMode::moveForwardVal)
        .field("ropeTargetPoint", &IngameCameraEditorMode::ropeTargetPoint)
        .field("batManTargetPoint", &IngameCameraEditorMode::batManTargetPoint);
}

void IngameCamera::awake() {
    propsView = false;
    _transform.reset(gameObject());
    if (!cam) cam.reset(getComponent<Camera>());
    _originOrtho = orthoSize();
}

float IngameCamera::orthoSize() const { return cam ? cam->orthographicSize : ownOrtho_; }
void IngameCamera::setOrthoSize(float s) {
    if (!std::isfinite(s)) return;
    if (cam) cam->orthographicSize = s;
    ownOrtho_ = s;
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
    const float hi = std::max(maxZoom, 0.0f);
    if (!std::isfinite(s)) return hi;
    return std::clamp(s, 0.0f, hi);
}

PropsFrame IngameCamera::propsFrame(const std::vector<Vec3>& placers) const {
    return framePlacers(placers, 3, 0.65f, 0.5f);
}

PropsFrame IngameCameraEditorMode::propsFrame(const std::vector<Vec3>& placers) const {
    return framePlacers(placers, prefix, 0.5f, camOffset);
}

Vec3 IngameCamera::followPosition(Vec3 from, Vec3 to, float dt) {
    return smoothDamp(from, to, _velocity, _time, std::numeric_limits<float>::infinity(), dt);
}

Vec3 IngameCameraEditorMode::followPosition(Vec3 from, Vec3 to, float dt) {
    const Vec3 d = to - from;
    const float len = glm::length(d);
    const float step = moveForwardVal * dt;
    if (!(len > step) || len == 0) return to;
    return from + d * (step / len);
}

Transform* IngameCamera::dollTarget() const {
    return doll ? doll->transformToFollow() : nullptr;
}

void IngameCamera::propsStep(float dt) {
    std::vector<Vec3> placers;
    for (auto& p : loadedPropPlacers)
        if (p) placers.push_back(p->transform()->position());
    if (placers.empty()) return;
    const float smooth = CameraSmoothTime * Time::timeScale();
    Vec3 vel(0);
    float orthoVel = 0;
    Vec3 targetPos;
    float targetSize;
    if (placers.size() == 1) {
        targetPos = placers[0] + Vec3(0, 0, -10);
        targetSize = 50;
    } else {
        const PropsFrame f = propsFrame(placers);
        targetPos = f.position;
        targetSize = f.size;
    }
    Transform* t = transform();
    t->setPosition(smoothDamp(t->position(), targetPos, vel, smooth, 600, dt));
    setOrthoSize(smoothDamp(orthoSize(), targetSize, orthoVel, smooth, 300, dt));
}

void IngameCamera::followStep(float dt) {
    Transform* target = dollTarget();
    if (!target) return;
    Transform* t = transform();
    Vec3 targetPos = target->position();
    if (!isFinite(targetPos)) return;
    if (resultsView)
        if (auto* cam = getComponent<Camera>(); cam && std::isfinite(resultsShift))
            targetPos.x += resultsShift * 2 * orthoSize() * cam->aspect();
    const Vec3 p = followPosition(t->position(), targetPos, dt);
    _newPosition = Vec3(p.x, p.y, t->position().z);
    if (_shakeStrength > 0 && Time::timeScale() > 0) {
        _newPosition.x += Random::range(-_shakeStrength, _shakeStrength);
        _newPosition.y += Random::range(-_shakeStrength, _shakeStrength);
    }
    t->setPosition(_newPosition);
    const float d = glm::length(Vec2(targetPos) - Vec2(_newPosition));
    _newOrtho = followSize(_originOrtho, d, _zoom, zoomFactor(), maxZoom);
    setOrthoSize(smoothDamp(orthoSize(), _newOrtho, _orthoVelocity, _time, std::numeric_limits<float>::infinity(), dt));
}

void IngameCamera::fixedUpdate() {
    const float dt = Time::fixedDeltaTime();
    if (propsView) propsStep(dt);
    else followStep(dt);
}

Routine IngameCamera::shakeRoutine(float duration, float strength) {
    _shakeStrength = strength;
    co_await seconds(duration);
    _shakeStrength = 0;
}

void IngameCamera::Shake(float duration, float strength) {
    if (!std::isfinite(strength)) return;
    startRoutine(shakeRoutine(duration, strength));
}

}  // namespace td
