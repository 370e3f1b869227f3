#pragma once
// The physics layer: settings, layers and queries, plus the component headers. The game is
// planar: bodies move in x and y and turn about z; 1 unit is 1 metre. See docs/physics.md.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"

namespace td {

class Collider;
class Rigidbody;
class Transform;

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

class Physics {
public:
    // ---- settings (restored to these defaults by World::reset) ----
    // Twice the Earth's: a doll is about 2 units tall, and at 9.81 its falls read as slow.
    static inline Vec3 gravity{0, -20, 0};
    static inline int velocityIterations = 8;
    static inline int positionIterations = 3;
    // Full depth along z given to the bounds of colliders that have none of their own.
    static inline float boundsDepth = 1.0f;
    // A body farther than this from the origin on either axis is taken out of the simulation.
    static inline float worldLimit = 100000.0f;
    static inline bool queriesHitTriggers = true;
    // Queries first bring bodies and colliders up to date with transforms moved by code.
    static inline bool autoSyncTransforms = true;
    // Impacts slower than this (units per second) do not bounce.
    static inline float bounceThreshold = 1.0f;

    static void resetSettings();
    // Applies transforms moved by code to bodies and colliders now (queries do it themselves).
    static void syncTransforms();

    // ---- layers: 32 named layers and which pairs collide ----
    static constexpr uint32_t kAllLayers = 0xffffffffu;
    static constexpr int kIgnoreRaycastLayer = 2;
    // Every layer but "Ignore Raycast".
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
    static const std::string& layerName(int layer);
    static void setLayerName(int layer, std::string_view name);
    // -1 when no layer has that name.
    static int nameToLayer(std::string_view name);
    // Unknown names add nothing.
    static uint32_t getMask(std::initializer_list<std::string_view> names);
    static void setLayerCollision(int a, int b, bool collide);
    static bool layersCollide(int a, int b);
    // The pair never collides (nor overlaps as triggers) until told otherwise.
    static void ignoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool isCollisionIgnored(const Collider* a, const Collider* b);

    // ---- queries (disabled colliders and inactive objects never appear) ----
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Colliders touching the circle, in a stable order (creation order).
    static std::vector<Collider*> overlapCircle(Vec2 centre, float radius, uint32_t mask = kDefaultRaycastLayers,
                                                QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> overlapCircle(const Vec3& centre, float radius, uint32_t mask = kDefaultRaycastLayers,
                                                QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        return overlapCircle(Vec2(centre), radius, mask, q);
    }
    // The same into `out` (emptied first), so a caller asking every step reuses one buffer.
    static void overlapCircle(Vec2 centre, float radius, std::vector<Collider*>& out,
                              uint32_t mask = kDefaultRaycastLayers,
                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // The nearest trigger along the ray, solid colliders ignored (whatever
    // queriesHitTriggers says). Only triggers' bounds are tested against the ray, so it
    // costs little where few triggers are near.
    static bool rayCastTriggers(Vec2 origin, Vec2 direction, RaycastHit& hit, float maxDistance,
                                uint32_t mask = kDefaultRaycastLayers);
    // Nearest hit along the ray; a ray starting inside a collider does not hit that collider.
    static bool rayCast(Vec2 origin, Vec2 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t mask = kDefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool rayCast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t mask = kDefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        return rayCast(Vec2(origin), Vec2(direction), hit, maxDistance, mask, q);
    }
    // Every collider the ray crosses (once each, at its nearest crossing), nearest first.
    static std::vector<RaycastHit> rayCastAll(Vec2 origin, Vec2 direction, float maxDistance = kInfinity,
                                              uint32_t mask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> rayCastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = kInfinity, uint32_t mask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        return rayCastAll(Vec2(origin), Vec2(direction), maxDistance, mask, q);
    }
    // The same into `out` (emptied first), so a caller casting often reuses one buffer.
    static void rayCastAll(Vec2 origin, Vec2 direction, std::vector<RaycastHit>& out, float maxDistance = kInfinity,
                           uint32_t mask = kDefaultRaycastLayers,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // A ray along the depth axis: every collider under the point, nearest the camera first
    // (smallest z), then in creation order. This is what a tap on the screen casts.
    static std::vector<Collider*> pointQuery(Vec2 point, uint32_t mask = kDefaultRaycastLayers,
                                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> pointQuery(const Vec3& point, uint32_t mask = kDefaultRaycastLayers,
                                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        return pointQuery(Vec2(point), mask, q);
    }

    // Every other collider whose shape overlaps `collider`'s shape as it stands now (its
    // transform moved by code counts at once), in creation order. Colliders of the same
    // body are parts of one thing and never listed; nor is anything when `collider` is
    // disabled or its object inactive. The map editor asks this of an item being placed.
    static std::vector<Collider*> overlapCollider(const Collider* collider, uint32_t mask = kDefaultRaycastLayers,
                                                  QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    // Delivers a trigger-enter report for `other` to the trigger's object (and its body's
    // object), as the step would; for code that detects an entry itself.
    static void sendTriggerEnter(Collider* trigger, Collider* other);
};

}  // namespace td

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
