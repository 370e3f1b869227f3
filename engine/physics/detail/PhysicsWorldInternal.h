#pragma once
// Helpers shared by the files of PhysicsWorld (engine use only; not part of the physics API).
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/base/Transform.h"
#include "engine/physics/Collider.h"

namespace td::physics_detail {

// Nothing moves faster than this in one step; keeps every product the solver forms finite.
constexpr float kMaxSpeed = 1.0e4f;

inline Collider* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

inline bool finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

inline int depthOf(const Transform* t) {
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
    return d;
}

inline void eraseOne(std::vector<Collider*>& v, const Collider* c) {
    auto it = std::find(v.begin(), v.end(), c);
    if (it != v.end()) v.erase(it);
}

inline std::string pathOf(const Component* c) { return c->gameObject() ? c->gameObject()->path() : std::string("?"); }

}  // namespace td::physics_detail
