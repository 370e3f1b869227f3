#pragma once
// From the screen into the world: which colliders lie under a screen point, as a camera sees
// them. The gameplay scene chooses prop slots with it; the map editor picks its items the same
// way.
#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/physics/Physics.h"

namespace td {

class Camera;
class Collider;

// The colliders under `screenPoint` (pixels, origin top-left), seen by `cam`. A pick along the
// depth axis (`forward` with no x or y) lists everything under the point, nearest the camera
// first; a tilted `forward` casts across the plane from the point instead, `length` units,
// nearest first. Nothing for a point that is not finite.
std::vector<Collider*> pickColliders(const Camera& cam, Vec2 screenPoint, Vec3 forward = Vec3(0, 0, 1),
                                     uint32_t mask = Physics::kDefaultRaycastLayers,
                                     QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                                     float length = 100);

// The first picked collider whose object carries a T, and that T; nullptr when none does.
template <class T>
T* pickComponent(const Camera& cam, Vec2 screenPoint, Vec3 forward = Vec3(0, 0, 1),
                 uint32_t mask = Physics::kDefaultRaycastLayers,
                 QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal, float length = 100) {
    for (Collider* c : pickColliders(cam, screenPoint, forward, mask, q, length))
        if (T* t = c->gameObject()->getComponent<T>()) return t;
    return nullptr;
}

}  // namespace td
