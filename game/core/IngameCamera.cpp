/*
 * Moves the camera and sets its view size once per physics step, along one of two paths. With
 * propsView on, propsStep frames the live slots and eases toward that frame; otherwise followStep
 * measures the doll's motion, picks a target point and size, and adds shake or kick. The framing
 * functions change no state, while smoothing velocities, the last target and the kick timer carry
 * over between steps. awake must run first, since it records the size that zooming and
 * restartFollow start from.
 */
#include "game/core/IngameCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/core/GameplayScene.h"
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
        .field("resultsShift", &IngameCamera::resultsShift)
        .field("speedZoom", &IngameCamera::speedZoom)
        .field("groundReach", &IngameCamera::groundReach)
        .field("groundMargin", &IngameCamera::groundMargin)
        .field("leadTime", &IngameCamera::leadTime)
        .field("maxLead", &IngameCamera::maxLead)
        .field("growTime", &IngameCamera::growTime)
        .field("shrinkTime", &IngameCamera::shrinkTime)
        .field("maxFlight", &IngameCamera::maxFlight)
        .field("propsFill", &IngameCamera::propsFill);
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
    // An assigned camera wins over one on this object. The size is read after this, or
    // _originOrtho would hold the ownOrtho_ fallback.
    if (!cam) cam.reset(getComponent<Camera>());
    _originOrtho = orthoSize();
}

float IngameCamera::orthoSize() const { return cam ? cam->orthographicSize : ownOrtho_; }
void IngameCamera::setOrthoSize(float s) {
    // A non-finite size is dropped, so one bad step keeps the last good view.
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
    // With margin 3 and factor 0.5, a row of slots from x 0 to 60 gives w = 66 and a size of 66 *
    // 0.85 * 0.5 = 28.05.
    float size = (w > h ? w * 0.85f : h * 1.5f) * factor;
    if (size < 25) size = 20;
    f.size = size;
    f.position = {(xMin + xMax) * centreFactor, (yMin + yMax) * centreFactor, -10};
    return f;
}

// With an origin of 5, zoom 0.2 and factor 0.7, a target 10 units away gives 5 * 3 * 0.7 = 10.5; a
// target already reached gives 3.5. A non-finite result takes the widest view.
float IngameCamera::followSize(float originOrtho, float distance, float zoom, float factor, float maxZoom) {
    const float s = originOrtho * (distance * zoom + 1) * factor;
    const float hi = std::max(maxZoom, 0.0f);
    if (!std::isfinite(s)) return hi;
    return std::clamp(s, 0.0f, hi);
}

PropsFrame IngameCamera::fitPlacers(const std::vector<Vec3>& placers, float aspect, float fill, float minSize) {
    PropsFrame f;
    if (placers.empty()) return f;
    float xMin = placers[0].x, xMax = placers[0].x, yMin = placers[0].y, yMax = placers[0].y;
    for (const Vec3& p : placers) {
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    // A prop stands about 3 units wide and tall around its slot's centre, its slot's mark
    // above it: the margin keeps them whole in the frame.
    constexpr float kMargin = 3;
    // The negated comparisons also catch NaN, so a bad aspect or fill takes its default instead of
    // spreading into the size.
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 16.0f / 9.0f;
    if (!(fill > 0.1f) || !std::isfinite(fill)) fill = 0.9f;
    fill = std::min(fill, 1.0f);
    // Across, the slots fill `fill` of the width; up and down they keep out of the bands
    // the score and coins (top) and the Clear props and Ready buttons (bottom) cover.
    const float halfX = ((xMax - xMin) / 2 + kMargin) / (aspect * fill);
    const float halfY = ((yMax - yMin) / 2 + kMargin) / (1 - 2 * kPropsHudBand);
    // Slots 40 wide and 4 tall at 16:9 with fill 0.92 give halfX = 23 / 1.636 = 14.06 and halfY =
    // 5 / 0.72 = 6.94, so the width decides.
    f.size = std::max(std::max(halfX, halfY), minSize);
    f.position = {(xMin + xMax) / 2, (yMin + yMax) / 2, -10};
    return f;
}

PropsFrame IngameCamera::propsFrame(const std::vector<Vec3>& placers) const {
    return fitPlacers(placers, cam ? cam->aspect() : 16.0f / 9.0f, propsFill, 9);
}

PropsFrame IngameCameraEditorMode::propsFrame(const std::vector<Vec3>& placers) const {
    return framePlacers(placers, prefix, 0.5f, camOffset);
}

// The speed lives in _velocity between calls, so this is meant to run once per step.
Vec3 IngameCamera::followPosition(Vec3 from, Vec3 to, float dt) {
    return smoothDamp(from, to, _velocity, _time, std::numeric_limits<float>::infinity(), dt);
}

Vec3 IngameCameraEditorMode::followPosition(Vec3 from, Vec3 to, float dt) {
    const Vec3 d = to - from;
    const float len = glm::length(d);
    const float step = moveForwardVal * dt;
    // Lands exactly on the target once the remaining way fits in one step, so it does not
    // overshoot. At 5 units per second and a 0.02 s step it moves 0.1.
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
    // With no live slot the camera holds still; the default frame would pull it to the origin.
    if (placers.empty()) return;
    const float smooth = CameraSmoothTime * Time::timeScale();
    // Both velocities start from zero on every call, so no momentum carries from one step to the
    // next.
    Vec3 vel(0);
    float orthoVel = 0;
    Vec3 targetPos;
    float targetSize;
    {
        const PropsFrame f = propsFrame(placers);
        targetPos = f.position;
        targetSize = f.size;
    }
    Transform* t = transform();
    t->setPosition(smoothDamp(t->position(), targetPos, vel, smooth, 600, dt));
    setOrthoSize(smoothDamp(orthoSize(), targetSize, orthoVel, smooth, 300, dt));
}

float IngameCamera::groundBelow(Vec2 at) const {
    // Level geometry and hazards only: not the doll, its vehicle, their trim or the slots.
    const uint32_t mask = Physics::kDefaultRaycastLayers &
                          ~((1u << layers::Doll) | (1u << layers::Vehicle) | (1u << layers::VehicleTrim) |
                            (1u << layers::PropSlot));
    RaycastHit hit;
    // A reach that is zero, negative or NaN skips the cast. No ground must be -1, because
    // flightFrame takes 0 as ground right under the doll.
    if (!(groundReach > 0) || !Physics::rayCast(at, Vec2(0, -1), hit, groundReach, mask, QueryTriggerInteraction::Ignore))
        return -1;
    return std::isfinite(hit.distance) ? hit.distance : -1;
}

IngameCamera::FlightFrame IngameCamera::flightFrame(Vec2 doll, Vec2 velocity, float ground, float aspect) const {
    FlightFrame f;
    if (!isFinite(Vec3(velocity, 0))) velocity = {0, 0};
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 16.0f / 9.0f;
    const float top = std::max(std::min(maxZoom, maxFlight), 1.0f);
    // Faster flights see farther.
    float size = _originOrtho + std::max(speedZoom, 0.0f) * glm::length(velocity);
    float cy = doll.y;
    // High above the ground, the view takes in both the doll and the ground under it:
    // the ground along the bottom edge (with the margin), the doll at most half way from
    // the centre to the top.
    float drop = 0;
    if (ground >= 0) {
        // With the default limit of 26 and margin of 3.5, ground 20 below gives need = 23.5 and a
        // size of at least 15.67. At that size the centre drops 7.83, which puts the bottom edge
        // 23.5 below the doll. Ground deeper than 35.5 is cut to what the widest view can hold.
        const float need = std::min(ground, 1.5f * top - groundMargin) + groundMargin;
        size = std::max(size, need / 1.5f);
        drop = need;
    }
    // The lower bound is itself limited to top, since clamp needs its bounds in order even when
    // the starting size exceeds the flight's limit.
    size = std::clamp(size, std::min(_originOrtho, top), top);
    cy = doll.y - std::clamp(drop - size, 0.0f, 0.5f * size);
    // Lead along the flight, so what the doll flies into is in view before it arrives.
    float cx = doll.x + std::clamp(velocity.x * std::max(leadTime, 0.0f), -maxLead, maxLead);
    // Whatever the lead, the doll itself stays well inside the frame, clear of the HUD
    // along its edges.
    const float roomX = size * aspect * 0.6f, roomY = size * 0.5f;
    // At size 10 and 16:9, roomX is 10.67, so a lead of 12 is cut to that and the doll stays 60%
    // of the way to the side edge.
    cx = std::clamp(cx, doll.x - roomX, doll.x + roomX);
    cy = std::clamp(cy, doll.y - roomY, doll.y + roomY);
    f.centre = {cx, cy};
    f.size = size;
    return f;
}

// Strength must not be negative, as the distribution needs its bounds in order. Each call advances
// shakeRandom_, so extra calls change later shakes.
float IngameCamera::jitter(float strength) {
    std::uniform_real_distribution<float> d(-strength, strength);
    return d(shakeRandom_);
}

float IngameCamera::kickStrength() const {
    // Fades in a straight line: a kick of 1 lasting 0.5 s with 0.2 s left gives 0.4. The timer can
    // step below zero, hence the floor.
    return kickDuration_ > 0 ? kickStrength_ * std::max(kickLeft_ / kickDuration_, 0.0f) : 0.0f;
}

void IngameCamera::Kick(float strength, float duration) {
    if (!std::isfinite(strength) || !std::isfinite(duration) || strength <= 0 || duration <= 0) return;
    // The comparison uses the faded strength, so a kick of 2 that is half spent gives way to a new
    // one of 1.2.
    if (strength < kickStrength()) return;
    kickStrength_ = std::min(strength, 2.0f);
    kickDuration_ = kickLeft_ = std::min(duration, 1.0f);
}

void IngameCamera::followStep(float dt) {
    Transform* target = dollTarget();
    if (!target) return;
    Transform* t = transform();
    Vec3 targetPos = target->position();
    if (!isFinite(targetPos)) return;
    // The doll's motion from its steps, smoothed a little (a landing must not jolt the view).
    const Vec2 now(targetPos);
    // The first step after a restart has no earlier position to measure from, so it only stores
    // one.
    if (haveLastTarget_ && dt > 0) {
        Vec2 v = (now - lastTarget_) / dt;
        // A jump faster than 200 units per second keeps the old estimate, so a repositioned doll
        // does not throw the view ahead.
        if (!isFinite(Vec3(v, 0)) || glm::length(v) > 200) v = targetVelocity_;
        // A 0.02 s step takes in one sixth of the difference; the cap of 1 keeps a long step from
        // overshooting.
        targetVelocity_ += (v - targetVelocity_) * std::min(dt / 0.12f, 1.0f);
    }
    lastTarget_ = now;
    haveLastTarget_ = true;
    Camera* camera = cam ? cam.get() : getComponent<Camera>();
    const float aspect = camera ? camera->aspect() : 16.0f / 9.0f;
    const bool flying = flightView;
    float needSize = 0;
    if (flying) {
        const FlightFrame f = flightFrame(now, targetVelocity_, groundBelow(now), aspect);
        targetPos.x = f.centre.x;
        targetPos.y = f.centre.y;
        needSize = f.size;
    } else if (resultsView && std::isfinite(resultsShift)) {
        // The view is 2 * size * aspect wide: 17.78 at size 5 and 16:9, so a share of 0.22 moves
        // the target 3.91 to the right.
        targetPos.x += resultsShift * 2 * orthoSize() * aspect;
    }
    const Vec3 p = followPosition(t->position(), targetPos, dt);
    _newPosition = Vec3(p.x, p.y, t->position().z);
    // Read before the timer runs down, so a new kick's first step has its full strength.
    const float kick = kickStrength();
    if (kickLeft_ > 0) kickLeft_ -= dt;
    const float shake = std::max(_shakeStrength, kick);
    if (shake > 0 && Time::timeScale() > 0) {
        _newPosition.x += jitter(shake);
        _newPosition.y += jitter(shake);
    }
    t->setPosition(_newPosition);
    // Measured after the shake, so jitter also feeds slightly into the size.
    const float d = glm::length(Vec2(targetPos) - Vec2(_newPosition));
    _newOrtho = std::max(followSize(_originOrtho, d, _zoom, zoomFactor(), maxZoom), needSize);
    if (flying) {
        // A growing need is met quickly, a shrinking one let go of slowly.
        const float cur = orthoSize();
        const float smooth = _newOrtho > cur ? growTime : shrinkTime;
        setOrthoSize(smoothDamp(cur, _newOrtho, flightVelocity_, std::max(smooth, 0.01f),
                                std::numeric_limits<float>::infinity(), dt));
        // Hands the current speed to the other branch, so the size keeps its motion when a flight
        // ends.
        _orthoVelocity = flightVelocity_;
    } else {
        flightVelocity_ = 0;
        setOrthoSize(smoothDamp(orthoSize(), _newOrtho, _orthoVelocity, _time, std::numeric_limits<float>::infinity(), dt));
    }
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

void IngameCamera::restartFollow() {
    // A shake still waiting would otherwise resume in the new game and zero the shake strength
    // then.
    stopAllRoutines();
    propsView = false;
    _shakeStrength = 0;
    kickStrength_ = kickLeft_ = kickDuration_ = 0;
    _velocity = Vec3(0);
    _orthoVelocity = 0;
    flightVelocity_ = 0;
    targetVelocity_ = Vec2(0);
    lastTarget_ = Vec2(0);
    haveLastTarget_ = false;
    shakeRandom_.seed(20250);
    setOrthoSize(_originOrtho);
    // Snaps instead of gliding. The new doll must already be assigned, or the camera keeps its old
    // place.
    if (Transform* target = dollTarget()) {
        const Vec3 at = target->position();
        if (isFinite(at)) transform()->setPosition({at.x, at.y, transform()->position().z});
    }
}

void IngameCamera::Shake(float duration, float strength) {
    if (!std::isfinite(strength)) return;
    startRoutine(shakeRoutine(duration, strength));
}

}  // namespace td
