#include "engine/ui/WorldPick.h"

#include "engine/render/Camera.h"

namespace td {

std::vector<Collider*> pickColliders(const Camera& cam, Vec2 screenPoint, Vec3 forward, uint32_t mask,
                                     QueryTriggerInteraction q, float length) {
    if (!isFinite(screenPoint) || !isFinite(forward)) return {};
    const Vec2 origin = cam.screenToWorld(screenPoint);
    const Vec2 across(forward.x, forward.y);
    // Looking straight into the plane, the ray crosses whatever lies under the point; a tilted
    // view casts across the plane instead.
    if (glm::length(across) < 1e-3f) return Physics::pointQuery(origin, mask, q);
    std::vector<Collider*> out;
    for (const RaycastHit& h : Physics::rayCastAll(origin, glm::normalize(across), length, mask, q))
        out.push_back(h.collider);
    return out;
}

}  // namespace td
