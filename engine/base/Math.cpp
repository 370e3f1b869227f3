/*
 * Turns input of wide range into bounded results: colours from text, doubles into integers, angles
 * into one turn, and positions eased toward a target. The functions share no state; smoothing
 * keeps its memory in the velocity that the caller passes back on the next call. Input that cannot
 * be used gives a defined result instead of an exception, such as false for malformed text or 0
 * when rounding a non-finite double.
 */
#include "engine/base/Math.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace td {

Color lerp(const Color& a, const Color& b, float t) {
    // Holding t to 0..1 rules out extrapolation: t = 1.5 gives the same colour as t = 1.
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool parseHexColor(const char* text, Color& out) {
    if (!text || text[0] != '#') return false;
    size_t n = std::strlen(text + 1);
    if (n != 6 && n != 8) return false;
    // Alpha starts at 255, so six digits give an opaque colour: "#ff8000" ends as 255, 128, 0,
    // 255.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        unsigned byte = 0;
        for (int k = 0; k < 2; ++k) {
            char c = text[1 + i * 2 + k];
            unsigned d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            byte = byte * 16 + d;
        }
        v[i] = byte;
    }
    // Written only once all digits have passed, so a bad last digit cannot leave a half-changed
    // colour.
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

int64_t roundHalfEven(double v) {
    if (!std::isfinite(v)) return 0;
    double r = std::nearbyint(v);  // default rounding mode is to-nearest-even
    // Casting a double outside the int64 range is undefined. The limit sits just below 2^63 (about
    // 9.223e18), so results from 9.2e18 up saturate before the cast.
    if (r >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

int64_t truncateTowardZero(double v) {
    if (!std::isfinite(v)) return 0;
    double r = std::trunc(v);
    if (r >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

Quat rotationZ(float degrees) { return glm::angleAxis(degrees * kDeg2Rad, Vec3(0, 0, 1)); }

float eulerZ(const Quat& q) {
    // Angle of the rotated x axis in the plane.
    Vec3 x = q * Vec3(1, 0, 0);
    float deg = std::atan2(x.y, x.x) * kRad2Deg;
    if (deg < 0) deg += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in float; this brings it back to 0.
    if (deg >= 360.0f) deg -= 360.0f;
    return deg;
}

float wrapAngle180(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    // fmod keeps the sign and stays within one turn, so a single correction is enough: 270 becomes
    // -90, and -180 becomes 180.
    if (a <= -180.0f) a += 360.0f;
    if (a > 180.0f) a -= 360.0f;
    return a;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
    if (!(dt > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) without calling exp. With smoothTime 0.5 and dt 0.1, omega is 4, x is
    // 0.4 and e is about 0.670.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    // Aims at a point no farther than maxChange away, which limits the speed; originalTo keeps the
    // real target for the overshoot test.
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    if ((originalTo - current > 0) == (out > originalTo)) {
        out = originalTo;
        velocity = (out - originalTo) / dt;
    }
    if (!std::isfinite(out) || !std::isfinite(velocity)) {
        velocity = 0;
        return std::isfinite(originalTo) ? originalTo : current;
    }
    return out;
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float dt) {
    if (!(dt > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    const Vec3 originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    const float len = glm::length(change);
    // Scales the whole vector rather than each axis, so the speed limit does not bend the
    // direction.
    if (std::isfinite(maxChange) && len > maxChange && len > 0) change *= maxChange / len;
    target = current - change;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    Vec3 out = target + (change + temp) * e;
    // A positive dot product means the step went beyond the target as seen from the start, so it
    // lands there and the motion stops.
    if (glm::dot(originalTo - current, out - originalTo) > 0) {
        out = originalTo;
        velocity = (out - originalTo) / dt;
    }
    if (!isFinite(out) || !isFinite(velocity)) {
        velocity = Vec3(0);
        return isFinite(originalTo) ? originalTo : current;
    }
    return out;
}

}  // namespace td
