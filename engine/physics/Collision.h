#pragma once
// What a contact report carries to a component: the other collider and its body, the
// contact points with their normals, and the relative velocity at the contact.
#include <span>

#include "engine/base/Math.h"

namespace td {

class Collider;
class Rigidbody;
class GameObject;
class Transform;
namespace physics_detail {
struct ContactEvent;
}

struct ContactPoint {
    Vec3 point{0, 0, 0};
    // Unit normal pointing from the other collider toward this one (a body landing on the
    // ground sees it point up).
    Vec3 normal{0, 0, 0};
    // Negative while the shapes overlap.
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Valid during the report it is handed to; a copy keeps its values.
struct Collision {
    // The other collider, its body (nullptr for a static collider) and this side's collider.
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Collider* thisCollider = nullptr;

    // The other side's body object when it has a body, else the other collider's object,
    // as established engines report it.
    GameObject* gameObject() const;
    Transform* transform() const;

    // Velocity of this side relative to the other at the first contact point. On enter it is
    // the velocity before the impact is solved, which is what damage is measured by.
    Vec3 relativeVelocity() const;
    int contactCount() const;
    // Out-of-range indexes read an empty contact.
    const ContactPoint& getContact(int index) const;
    std::span<const ContactPoint> contacts() const;

    Collision() = default;
    Collision(const Collision& o);
    Collision& operator=(const Collision& o);

private:
    friend class PhysicsWorld;
    void resolve() const;

    // Stay reports read their contact only when asked, so a step with many resting
    // contacts costs little when nobody looks.
    const physics_detail::ContactEvent* event_ = nullptr;
    bool flip_ = false;
    mutable bool resolved_ = true;
    mutable int count_ = 0;
    mutable Vec3 relativeVelocity_{0, 0, 0};
    mutable ContactPoint points_[2];
};

}  // namespace td
