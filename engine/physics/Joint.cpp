/*
 * Turns joint fields into Box2D joints and reads and writes their JSON values. The lifecycle
 * methods do no building themselves: they register the joint with PhysicsWorld or withdraw it.
 * create() makes the Box2D joint from a prepared frame and returns it, while drive() copies
 * limits, motor and spring onto the joint already held in joint_. Fields are in degrees and Box2D
 * works in radians, so conversion and the sign of the hinge axis are applied at that border, in
 * both directions.
 */
#include "engine/physics/Joint.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace td {

using namespace physics_detail;

TD_REGISTER_COMPONENT(Joint)
TD_REGISTER_COMPONENT(HingeJoint)
TD_REGISTER_COMPONENT(FixedJoint)

// ---------------------------------------------------------------- field values

namespace {

// Reads {"key": number, ...}; every key must be one of `keys`.
template <size_t N>
bool readObject(const Json& j, const char* const (&keys)[N], float* const (&out)[N], bool* flag, const char* flagKey,
                std::string& err) {
    if (!j.is_object()) {
        err = "expects an object";
        return false;
    }
    // Values are gathered in a copy that starts from the current fields. A key left out keeps its
    // value: {"spring": 50} read over a damper of 2 leaves the damper at 2.
    float values[N];
    for (size_t i = 0; i < N; ++i) values[i] = *out[i];
    bool flagValue = flag ? *flag : false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (size_t i = 0; i < N; ++i) {
            if (it.key() != keys[i]) continue;
            known = true;
            if (!it->is_number() || !std::isfinite(it->get<double>())) {
                err = it.key() + ": expects a finite number";
                return false;
            }
            values[i] = it->get<float>();
        }
        // Callers without a boolean field pass a null flagKey, so this test is skipped and such a
        // key falls through to the unknown-key error.
        if (!known && flagKey && it.key() == flagKey) {
            known = true;
            if (!it->is_boolean()) {
                err = it.key() + ": expects true or false";
                return false;
            }
            flagValue = it->get<bool>();
        }
        if (!known) {
            err = "unknown key \"" + it.key() + "\"";
            return false;
        }
    }
    // Written back after the whole object has passed, so a bad key or value leaves the target as
    // it was.
    for (size_t i = 0; i < N; ++i) *out[i] = values[i];
    if (flag) *flag = flagValue;
    return true;
}

}  // namespace

Json FieldTraits<JointSpring>::toJson(const JointSpring& v, const RefContext&) {
    return Json{{"spring", v.spring}, {"damper", v.damper}, {"targetPosition", v.targetPosition}};
}
bool FieldTraits<JointSpring>::fromJson(JointSpring& v, const Json& j, const RefContext&, std::string& err) {
    static const char* const keys[] = {"spring", "damper", "targetPosition"};
    float* const out[] = {&v.spring, &v.damper, &v.targetPosition};
    return readObject(j, keys, out, nullptr, nullptr, err);
}

Json FieldTraits<JointMotor>::toJson(const JointMotor& v, const RefContext&) {
    return Json{{"targetVelocity", v.targetVelocity}, {"force", v.force}, {"freeSpin", v.freeSpin}};
}
bool FieldTraits<JointMotor>::fromJson(JointMotor& v, const Json& j, const RefContext&, std::string& err) {
    static const char* const keys[] = {"targetVelocity", "force"};
    float* const out[] = {&v.targetVelocity, &v.force};
    // freeSpin is a bool and cannot go through the float table, so it takes the separate flag
    // slot.
    return readObject(j, keys, out, &v.freeSpin, "freeSpin", err);
}

Json FieldTraits<JointLimits>::toJson(const JointLimits& v, const RefContext&) {
    return Json{{"min", v.min}, {"max", v.max}};
}
bool FieldTraits<JointLimits>::fromJson(JointLimits& v, const Json& j, const RefContext&, std::string& err) {
    static const char* const keys[] = {"min", "max"};
    float* const out[] = {&v.min, &v.max};
    return readObject(j, keys, out, nullptr, nullptr, err);
}

// ---------------------------------------------------------------- Joint

void Joint::reflect(TypeBuilder<Joint>& t) {
    t.field("connectedBody", &Joint::connectedBody)
        .field("anchor", &Joint::anchor)
        .field("connectedAnchor", &Joint::connectedAnchor)
        .field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
        .field("breakForce", &Joint::breakForce)
        .field("breakTorque", &Joint::breakTorque)
        .field("enableCollision", &Joint::enableCollision)
        .field("enablePreprocessing", &Joint::enablePreprocessing);
}

Joint::~Joint() {
    // A joint that is neither registered nor built has nothing to withdraw, so its destruction
    // does not touch the world.
    if (registered_ || joint_) PhysicsWorld::get().jointDestroyed(this);
}

Rigidbody* Joint::body() const { return gameObject() ? gameObject()->getComponent<Rigidbody>() : nullptr; }

Vec3 Joint::currentForce() const {
    if (!joint_) return Vec3(0);
    // Box2D keeps the impulse of the last step and multiplies it by the inverse step. With a step
    // of 0.02 the factor is 50, so an impulse of 0.4 reads as a force of 20.
    return toVec3(joint_->GetReactionForce(1.0f / Time::fixedDeltaTime()));
}

float Joint::currentTorque() const {
    return joint_ ? joint_->GetReactionTorque(1.0f / Time::fixedDeltaTime()) : 0.0f;
}

void Joint::awake() {
    // A joint needs a body of its own, as established engines add one with it.
    if (!gameObject()->getComponent<Rigidbody>()) gameObject()->addComponent<Rigidbody>();
    PhysicsWorld::get().ensureRegistered();
}
void Joint::onEnable() { PhysicsWorld::get().addJoint(this); }
void Joint::onDisable() { PhysicsWorld::get().removeJoint(this); }
void Joint::onDestroy() { PhysicsWorld::get().jointDestroyed(this); }

// ---------------------------------------------------------------- HingeJoint

void HingeJoint::reflect(TypeBuilder<HingeJoint>& t) {
    t.field("axis", &HingeJoint::axis)
        .field("useLimits", &HingeJoint::useLimits)
        .field("limits", &HingeJoint::limits)
        .field("useSpring", &HingeJoint::useSpring)
        .field("spring", &HingeJoint::spring)
        .field("useMotor", &HingeJoint::useMotor)
        .field("motor", &HingeJoint::motor);
}

// The connected body is A and this one is B, because Box2D measures the joint angle as B relative
// to A. Swapping them would reverse angle(), velocity() and the drive. Both must be real bodies,
// also for a joint to the world. Limits and motor stay off until drive() sets them.
b2Joint* HingeJoint::create(b2Body* connected, b2Body* own, const Frame& f) {
    b2RevoluteJointDef d;
    d.bodyA = connected;
    d.bodyB = own;
    d.localAnchorA.Set(f.ax, f.ay);
    d.localAnchorB.Set(f.bx, f.by);
    d.referenceAngle = f.referenceAngle;
    d.collideConnected = enableCollision;
    return PhysicsWorld::get().world().CreateJoint(&d);
}

float HingeJoint::angle() const {
    if (!joint_) return 0;
    return axisSign() * static_cast<const b2RevoluteJoint*>(joint_)->GetJointAngle() * kRad2Deg;
}

float HingeJoint::velocity() const {
    if (!joint_) return 0;
    return axisSign() * static_cast<const b2RevoluteJoint*>(joint_)->GetJointSpeed() * kRad2Deg;
}

namespace {
// Inverse rotational inertia of a body about a world point; 0 when it cannot turn.
float inverseInertiaAbout(const b2Body* b, const b2Vec2& point) {
    // Static and kinematic bodies and those with fixed rotation act as infinitely heavy to
    // turning, so they add nothing to the sum in drive().
    if (b->GetType() != b2_dynamicBody || b->IsFixedRotation()) return 0;
    const float m = b->GetMass();
    const b2Vec2& lc = b->GetLocalCenter();
    // Box2D gives inertia about the body's origin. This takes it back to the centre of mass, and
    // the parallel axis term below moves it to the point: 1 about the centre, mass 2 and a
    // distance of 2 give 1 + 2 * 4 = 9, so the result is 1/9.
    const float centre = b->GetInertia() - m * b2Dot(lc, lc);
    const b2Vec2 r = point - b->GetWorldCenter();
    const float about = centre + m * b2Dot(r, r);
    return about > 0 ? 1.0f / about : 0.0f;
}
}  // namespace

// Needs a built joint and a dt above zero. Motor and spring share the one motor of the revolute
// joint, so each path must set or disable it, or the drive of an earlier step would go on.
void HingeJoint::drive(float dt) {
    auto* r = static_cast<b2RevoluteJoint*>(joint_);
    const float s = axisSign();
    if (useLimits) {
        float lo = finiteOr(limits.min, 0) * kDeg2Rad;
        float hi = finiteOr(limits.max, 0) * kDeg2Rad;
        if (s < 0) {
            // Angles turn the other way about -z: [min, max] becomes [-max, -min].
            const float flippedLo = -hi;
            // flippedLo has to be taken before hi is overwritten. Limits of [-20, 45] become [-45,
            // 20].
            hi = -lo;
            lo = flippedLo;
        }
        // Box2D requires lower <= upper, so limits entered the wrong way round are put in order.
        if (lo > hi) std::swap(lo, hi);
        r->SetLimits(lo, hi);
    }
    // Outside the branch above, so that clearing useLimits at run time also releases the limit.
    r->EnableLimit(useLimits);

    if (useMotor) {
        const float speed = std::clamp(s * finiteOr(motor.targetVelocity, 0) * kDeg2Rad, -1.0e4f, 1.0e4f);
        bool on = true;
        if (motor.freeSpin) {
            // Free spin: the motor only ever pushes toward the target, so a hinge turning
            // faster than that (or with the target dropped) coasts.
            const float w = r->GetJointSpeed();
            // With a target of 2 rad/s the motor is on at 1 and off at 3. A target of 0 turns it
            // off, where an ordinary motor would brake to a stop.
            on = speed > 0 ? w < speed : (speed < 0 ? w > speed : false);
        }
        r->SetMaxMotorTorque(std::max(0.0f, finiteOr(motor.force, 0)));
        r->SetMotorSpeed(speed);
        r->EnableMotor(on);
        return;
    }
    if (!useSpring) {
        r->EnableMotor(false);
        return;
    }
    b2Body* a = r->GetBodyA();
    b2Body* b = r->GetBodyB();
    // Changing a motor can wake both bodies, so a sleeping pair is left before the spring touches
    // it.
    if (!a->IsAwake() && !b->IsAwake()) return;  // at rest: the drive set last still holds
    // The spring as a motor: the speed an implicit (backward Euler) spring-damper would
    // reach this step, with just the torque needed to get there. Stable at any stiffness.
    const float k = std::max(0.0f, finiteOr(spring.spring, 0));
    const float c = std::max(0.0f, finiteOr(spring.damper, 0));
    // Both bodies turn about the same anchor, so their inverse inertias add up. Against a static
    // body the sum is this body's share alone.
    const float invI = inverseInertiaAbout(a, r->GetAnchorA()) + inverseInertiaAbout(b, r->GetAnchorB());
    // Also keeps the division below away from zero when neither body can turn.
    if (invI <= 0 || (k == 0 && c == 0)) {
        r->EnableMotor(false);
        return;
    }
    const float inertia = 1.0f / invI;
    const float error = s * finiteOr(spring.targetPosition, 0) * kDeg2Rad - r->GetJointAngle();
    const float w = r->GetJointSpeed();
    // Solves inertia * (next - w) = dt * (k * (error - dt * next) - c * next) for next. With
    // inertia 1, k 100, c 0, dt 0.02, error 0.5 and w 0 it is 1 / 1.04, about 0.96 rad/s, and the
    // torque below comes to about 48.
    const float next = (inertia * w + dt * k * error) / (inertia + dt * dt * k + dt * c);
    r->SetMaxMotorTorque(inertia * std::fabs(next - w) / dt);
    r->SetMotorSpeed(std::clamp(next, -1.0e4f, 1.0e4f));
    r->EnableMotor(true);
}

// ---------------------------------------------------------------- FixedJoint

b2Joint* FixedJoint::create(b2Body* connected, b2Body* own, const Frame& f) {
    b2WeldJointDef d;
    d.bodyA = connected;
    d.bodyB = own;
    d.localAnchorA.Set(f.ax, f.ay);
    d.localAnchorB.Set(f.bx, f.by);
    d.referenceAngle = f.referenceAngle;
    // Zero stiffness makes Box2D's weld rigid in rotation; a positive value would turn it into an
    // angular spring.
    d.stiffness = 0;
    d.damping = 0;
    d.collideConnected = enableCollision;
    return PhysicsWorld::get().world().CreateJoint(&d);
}

}  // namespace td
