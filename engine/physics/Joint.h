#pragma once
// Joints between a body and another body or the world. A joint lives on an object with a
// Rigidbody (one is added when missing) and is built at the next step from its fields, so
// fields set right after adding it take effect. After each step a joint whose reaction
// force exceeds `breakForce`, or whose reaction torque exceeds `breakTorque`, is removed:
// the components of its object get onJointBreak(force) and handles to it read as empty.
#include <limits>

#include "engine/base/Reflect.h"

class b2Body;
class b2Joint;

namespace td {

class Rigidbody;

struct JointSpring {
    float spring = 0;          // stiffness, torque per radian of error
    float damper = 0;          // torque per radian per second of relative turning
    float targetPosition = 0;  // degrees from the rest pose
};
struct JointMotor {
    float targetVelocity = 0;  // degrees per second
    float force = 0;           // largest torque the motor applies
    bool freeSpin = false;     // only speeds up toward the target, never brakes
};
struct JointLimits {
    float min = 0;  // degrees from the rest pose
    float max = 0;
};

template <>
struct FieldTraits<JointSpring> {
    static Json toJson(const JointSpring& v, const RefContext&);
    static bool fromJson(JointSpring& v, const Json& j, const RefContext&, std::string& err);
    static void copy(JointSpring& d, const JointSpring& s, const RefContext&) { d = s; }
};
template <>
struct FieldTraits<JointMotor> {
    static Json toJson(const JointMotor& v, const RefContext&);
    static bool fromJson(JointMotor& v, const Json& j, const RefContext&, std::string& err);
    static void copy(JointMotor& d, const JointMotor& s, const RefContext&) { d = s; }
};
template <>
struct FieldTraits<JointLimits> {
    static Json toJson(const JointLimits& v, const RefContext&);
    static bool fromJson(JointLimits& v, const Json& j, const RefContext&, std::string& err);
    static void copy(JointLimits& d, const JointLimits& s, const RefContext&) { d = s; }
};

class Joint : public Component {
    TD_COMPONENT(Joint, Component)
public:
    ~Joint() override;
    static void reflect(TypeBuilder<Joint>& t);

    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Empty: the joint holds its body to the world.
    Ref<Rigidbody> connectedBody;
    // In this object's local space.
    Vec3 anchor{0, 0, 0};
    // In the connected body's local space (world space without one); computed from `anchor`
    // when the joint is built while autoConfigureConnectedAnchor is on.
    Vec3 connectedAnchor{0, 0, 0};
    bool autoConfigureConnectedAnchor = true;
    float breakForce = kInfinity;
    float breakTorque = kInfinity;
    // Whether the two joined bodies collide with each other.
    bool enableCollision = false;
    // Accepted for templates; Box2D has no such pass.
    bool enablePreprocessing = true;

    Rigidbody* body() const;
    // Whether the joint holds its bodies now.
    bool isBuilt() const { return joint_ != nullptr; }
    // Reaction at the anchor during the last step.
    Vec3 currentForce() const;
    float currentTorque() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    Joint() = default;
    struct Frame {
        float ax = 0, ay = 0;  // anchor on the connected body (or the world), its local space
        float bx = 0, by = 0;  // anchor on this body, its local space
        float referenceAngle = 0;
    };
    virtual b2Joint* create(b2Body* connected, b2Body* own, const Frame& f) = 0;
    // Brings motor, spring and limits up to date before a step.
    virtual void drive(float /*dt*/) {}
    b2Joint* joint_ = nullptr;

private:
    friend class PhysicsWorld;
    bool registered_ = false;
    bool pending_ = false;
    bool broken_ = false;
    size_t index_ = 0;
    bool hasFrame_ = false;
    Frame frame_;
    // The connected body the frame was made for (by instance id, 0 for the world).
    uint64_t frameConnectedId_ = 0;
    Vec3 frameAnchor_{0, 0, 0}, frameConnectedAnchor_{0, 0, 0};
    float frameAxisSign_ = 1;
    // Set when the connected body went away under the joint: the same anchor, to the world.
    bool hasWorldFrame_ = false;
    Frame worldFrame_;
    virtual float axisSign() const { return 1; }
};

// A hinge about z: the world's revolute joint, with limits, a motor and a spring drive.
class HingeJoint : public Joint {
    TD_COMPONENT(HingeJoint, Joint)
public:
    static void reflect(TypeBuilder<HingeJoint>& t);

    // Only the sign of z matters: (0, 0, -1) turns angles the other way.
    Vec3 axis{0, 0, 1};
    bool useLimits = false;
    JointLimits limits;
    bool useSpring = false;
    JointSpring spring;
    bool useMotor = false;  // a hinge with its motor in use is driven by the motor
    JointMotor motor;

    // Degrees from the rest pose (the pose when the joint was first built), and degrees per
    // second; this body relative to the connected one.
    float angle() const;
    float velocity() const;

protected:
    b2Joint* create(b2Body* connected, b2Body* own, const Frame& f) override;
    void drive(float dt) override;

private:
    float axisSign() const override { return axis.z < 0 ? -1.0f : 1.0f; }
};

// Holds two bodies (or a body and the world) in their relative pose.
class FixedJoint : public Joint {
    TD_COMPONENT(FixedJoint, Joint)
protected:
    b2Joint* create(b2Body* connected, b2Body* own, const Frame& f) override;
};

}  // namespace td
