#pragma once
// Vector types and the game's numeric conventions.
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace td {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    bool operator==(const Color&) const = default;
};
Color lerp(const Color& a, const Color& b, float t);
// "#rrggbb" or "#rrggbbaa"; returns false and leaves `out` alone when malformed.
bool parseHexColor(const char* text, Color& out);

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int64_t roundHalfEven(double v);
// Truncates toward zero (-2.7 -> -2).
int64_t truncateTowardZero(double v);
// Clamped conversions to the game's 32-bit coin amounts.
int32_t clampToInt32(int64_t v);

// Non-finite values become `fallback`; used wherever outside data reaches the simulation.
inline float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
inline bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool isFinite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Rotation about the z axis, in degrees, as a quaternion (the game is planar).
Quat rotationZ(float degrees);
// The z Euler angle in degrees, in [0, 360).
float eulerZ(const Quat& q);
// Wraps an angle in degrees to (-180, 180].
float wrapAngle180(float degrees);
float moveTowards(float current, float target, float maxDelta);

// Critically damped smoothing toward a target, as established engines offer it: a
// spring that arrives in about `smoothTime` seconds, never faster than `maxSpeed`
// (infinity: no limit) and never past the target. `velocity` carries the motion from
// call to call. A step of dt <= 0 changes nothing; a non-finite result lands on the
// target (or stays put when the target itself is not finite).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float dt);

}  // namespace td
