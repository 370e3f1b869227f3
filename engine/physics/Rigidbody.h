#pragma once
// A rigid body: a Box2D body whose fixtures are the colliders on its object and on child
// objects without a body of their own. Dynamic bodies write their pose back to the
// transform after each step; kinematic bodies follow their transform.
#include <vector>

#include "engine/base/Reflect.h"

class b2Body;

namespace td {

class Collider;
class Joint;

// How a push is applied, by the names (and values) established engines use.
enum class ForceMode {
    Force = 0,           // over one step, scaled by mass
    Impulse = 1,         // at once, scaled by mass
    VelocityChange = 2,  // at once, ignoring mass
    Acceleration = 5,    // over one step, ignoring mass
};

// Bit flags as established engines number them. Movement along z and turning about x and y
// are always locked (the game is planar); the other three are optional.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool hasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

// Accepted for templates; poses are drawn as simulated.
enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };
// Continuous modes make the body a Box2D bullet (swept against other moving bodies too).
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

class Rigidbody : public Component {
    TD_COMPONENT(Rigidbody, Component)
public:
    ~Rigidbody() override;
    static void reflect(TypeBuilder<Rigidbody>& t);

    // ---- settings (template fields) ----
    float mass() const { return mass_; }
    void setMass(float m);
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool isKinematic() const { return kinematic_; }
    // A body switched to dynamic keeps its pose and starts at rest; one switched to
    // kinematic stops.
    void setKinematic(bool on);
    RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints c);
    bool freezeRotation() const { return hasFlag(constraints_, RigidbodyConstraints::FreezeRotationZ); }
    void setFreezeRotation(bool on);
    // Radians per second.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float w);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void setInterpolation(RigidbodyInterpolation i) { interpolation_ = i; }
    CollisionDetectionMode collisionDetectionMode() const { return detection_; }
    void setCollisionDetectionMode(CollisionDetectionMode m);

    // ---- state ----
    // z is always 0.
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    // About z, radians per second, counter-clockwise positive.
    float angularVelocity() const;
    void setAngularVelocity(float radiansPerSecond);
    // The body's origin (the object's position); z is the transform's.
    Vec3 position() const;
    Quat rotation() const;
    // Teleports body and transform (z stays the transform's); velocity is kept.
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    // A kinematic body travels there during the next step, pushing what it meets; a dynamic
    // body is teleported.
    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);
    Vec3 worldCenterOfMass() const;
    // Rotational inertia about the centre of mass.
    float inertia() const;
    Vec3 getPointVelocity(const Vec3& worldPoint) const;

    // ---- pushes (ignored on kinematic bodies and bodies outside the simulation) ----
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(float torque, ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void sleep();
    void wakeUp();
    // Whether the body takes part in the simulation now (active, enabled and not removed for
    // leaving the world).
    bool isSimulated() const { return body_ != nullptr; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend class Joint;
    friend class HingeJoint;

    // settings
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7;
    bool useGravity_ = true;
    bool kinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;

    // velocity asked for while the body was outside the simulation
    Vec2 heldVelocity_{0, 0};
    float heldAngularVelocity_ = 0;

    // simulation state, kept by PhysicsWorld
    b2Body* body_ = nullptr;
    bool registered_ = false;  // between onEnable and onDisable
    bool watching_ = false;    // its transform is watched for moves (see Transform::watch)
    bool removed_ = false;     // taken out for leaving the world or going non-finite
    size_t index_ = 0;
    std::vector<Collider*> colliders_;  // attached, in attachment order
    uint64_t seenVersion_ = 0;
    const Transform* seenParent_ = nullptr;
    Vec3 seenScale_{1, 1, 1};
    int depth_ = 0;
    bool awakeBeforeStep_ = false;
    bool wrote_ = false;
    bool moving_ = false;  // a kinematic body travelling to a move target this step
    bool hasMoveTarget_ = false, hasMoveAngle_ = false;
    Vec2 moveTarget_{0, 0};
    float moveAngle_ = 0;
    Vec2 force_{0, 0};
    float torque_ = 0;
    Vec2 lockedPosition_{0, 0};
};

}  // namespace td
