/*
 * Keeps a body's settings and motion usable whether or not it is in the simulation. Setters store
 * or check the value first and pass it on when body_ exists; velocities set without a body wait in
 * held fields. Poses are read from the Box2D body where there is one, with depth from the
 * transform, and teleports write both. Lasting pushes add up in force_ and torque_, while impulses
 * go straight to Box2D. Enabling and disabling hand the component to PhysicsWorld, which shares
 * the private state.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace td {

using namespace physics_detail;

TD_REGISTER_COMPONENT(Rigidbody)

namespace {
// Guards the vector setters and pushes: one NaN reaching Box2D would spread through the body's
// pose and velocity. The caller must return when this is false.
bool usable(const Vec3& v, const Rigidbody* rb, const char* what) {
    if (isFinite(v)) return true;
    log::errorOnce(std::string("Physics: a non-finite ") + what + " for " + rb->gameObject()->path() + " was ignored");
    return false;
}
}  // namespace

void Rigidbody::reflect(TypeBuilder<Rigidbody>& t) {
    t.property("mass", &Rigidbody::mass, &Rigidbody::setMass)
        .property("drag", &Rigidbody::drag, &Rigidbody::setDrag)
        .property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag)
        .property("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity)
        .property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setKinematic)
        .property("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints)
        .property("maxAngularVelocity", &Rigidbody::maxAngularVelocity, &Rigidbody::setMaxAngularVelocity)
        .property("interpolation", &Rigidbody::interpolation, &Rigidbody::setInterpolation)
        .property("collisionDetectionMode", &Rigidbody::collisionDetectionMode, &Rigidbody::setCollisionDetectionMode);
}

Rigidbody::~Rigidbody() {
    if (registered_ || body_) PhysicsWorld::get().forgetBody(this);
}

void Rigidbody::awake() { PhysicsWorld::get().ensureRegistered(); }
void Rigidbody::onEnable() { PhysicsWorld::get().addBody(this); }
void Rigidbody::onDisable() { PhysicsWorld::get().removeBody(this); }
void Rigidbody::onDestroy() { PhysicsWorld::get().removeBody(this); }

// ---------------------------------------------------------------- settings

void Rigidbody::setMass(float m) {
    // Zero is refused as well, and the previous mass stays in force.
    if (!std::isfinite(m) || m <= 0) {
        log::errorOnce("Physics: a mass must be positive and finite; " + std::to_string(m) + " was ignored");
        return;
    }
    mass_ = m;
    if (body_) PhysicsWorld::get().applyMass(this);
}

void Rigidbody::setDrag(float d) {
    // Unlike a bad mass, a bad drag is replaced: negative and non-finite values become 0.
    drag_ = std::max(0.0f, finiteOr(d, 0));
    if (body_) body_->SetLinearDamping(drag_);
}

void Rigidbody::setAngularDrag(float d) {
    angularDrag_ = std::max(0.0f, finiteOr(d, 0));
    if (body_) body_->SetAngularDamping(angularDrag_);
}

void Rigidbody::setUseGravity(bool on) {
    useGravity_ = on;
    if (body_) body_->SetGravityScale(on ? 1.0f : 0.0f);
}

void Rigidbody::setKinematic(bool on) {
    kinematic_ = on;
    if (body_) PhysicsWorld::get().setKinematic(this, on);
}

void Rigidbody::setConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    if (body_) PhysicsWorld::get().applyConstraints(this);
}

void Rigidbody::setFreezeRotation(bool on) {
    // Works on all three rotation bits and leaves the position bits alone. From FreezePositionX
    // (2), switching on gives 114 and switching off again gives 2.
    int c = static_cast<int>(constraints_);
    const int rot = static_cast<int>(RigidbodyConstraints::FreezeRotation);
    setConstraints(static_cast<RigidbodyConstraints>(on ? c | rot : c & ~rot));
}

// A non-finite limit falls back to 7. The current spin isn't clamped again here; the limit is
// applied when setAngularVelocity is next called.
void Rigidbody::setMaxAngularVelocity(float w) { maxAngularVelocity_ = std::clamp(finiteOr(w, 7), 0.0f, 1.0e4f); }

void Rigidbody::setCollisionDetectionMode(CollisionDetectionMode m) {
    detection_ = m;
    // ContinuousSpeculative is left out, so it behaves like Discrete as far as the bullet flag
    // goes.
    if (body_)
        body_->SetBullet(m == CollisionDetectionMode::Continuous || m == CollisionDetectionMode::ContinuousDynamic);
}

// ---------------------------------------------------------------- state

Vec3 Rigidbody::velocity() const {
    if (body_) return toVec3(body_->GetLinearVelocity());
    return Vec3(heldVelocity_, 0);
}

void Rigidbody::setVelocity(const Vec3& v) {
    if (!usable(v, this, "velocity")) return;
    Vec2 u(v);
    float len = glm::length(u);
    // Scaling the whole vector caps the speed without changing its direction: (30000, 40000) has
    // length 50000 and becomes (6000, 8000).
    if (len > 1.0e4f) u *= 1.0e4f / len;
    if (body_) body_->SetLinearVelocity(toB2(u));
    else heldVelocity_ = u;
}

float Rigidbody::angularVelocity() const { return body_ ? body_->GetAngularVelocity() : heldAngularVelocity_; }

void Rigidbody::setAngularVelocity(float w) {
    if (!std::isfinite(w)) return;
    // The sign is kept, so with the default limit of 7 a request for -20 becomes -7.
    w = std::clamp(w, -maxAngularVelocity_, maxAngularVelocity_);
    if (body_) body_->SetAngularVelocity(w);
    else heldAngularVelocity_ = w;
}

Vec3 Rigidbody::position() const {
    // The body's x and y win over the transform's, which can differ until the two are brought
    // together.
    Vec3 p = transform()->position();
    if (body_) {
        const b2Vec2& b = body_->GetPosition();
        p.x = b.x;
        p.y = b.y;
    }
    return p;
}

Quat Rigidbody::rotation() const {
    if (body_) return rotationZ(body_->GetAngle() * kRad2Deg);
    return transform()->rotation();
}

void Rigidbody::setPosition(const Vec3& p) {
    if (!usable(p, this, "position")) return;
    // Bodies never move along z: the object keeps its depth.
    transform()->setPosition({p.x, p.y, transform()->position().z});
    if (body_) PhysicsWorld::get().teleport(this, Vec2(p), body_->GetAngle(), false);
    // Read after both writes, so seenVersion_ includes the change made by this call.
    seenVersion_ = transform()->poseVersion();
}

void Rigidbody::setRotation(const Quat& q) {
    transform()->setRotation(q);
    // The body's own position is passed back unchanged; only the angle is new, converted from
    // degrees to the radians Box2D uses.
    if (body_) PhysicsWorld::get().teleport(this, toVec2(body_->GetPosition()), eulerZ(q) * kDeg2Rad, false);
    seenVersion_ = transform()->poseVersion();
}

void Rigidbody::movePosition(const Vec3& p) {
    if (!usable(p, this, "position")) return;
    // Only the target is stored, so the pose doesn't change here and a second call before it is
    // used replaces the first. Without a body, even a kinematic one is placed at once.
    if (body_ && kinematic_) {
        moveTarget_ = Vec2(p);
        hasMoveTarget_ = true;
    } else {
        setPosition(p);
    }
}

void Rigidbody::moveRotation(const Quat& q) {
    if (body_ && kinematic_) {
        moveAngle_ = eulerZ(q) * kDeg2Rad;
        hasMoveAngle_ = true;
    } else {
        setRotation(q);
    }
}

Vec3 Rigidbody::worldCenterOfMass() const {
    if (!body_) return transform()->position();
    return toVec3(body_->GetWorldCenter(), transform()->position().z);
}

float Rigidbody::inertia() const {
    if (!body_) return 0;
    const b2Vec2& c = body_->GetLocalCenter();
    // Box2D gives inertia about the body's origin, so the share due to the centre's distance is
    // taken off. With inertia 10, mass 2 and a centre at (1, 1), that is 10 - 2 * 2 = 6. The lower
    // bound stops rounding from giving a negative result.
    return std::max(0.0f, body_->GetInertia() - body_->GetMass() * b2Dot(c, c));
}

Vec3 Rigidbody::getPointVelocity(const Vec3& worldPoint) const {
    if (!body_) return Vec3(heldVelocity_, 0);
    // Includes the part of the velocity due to spin, which the held velocity above leaves out.
    return toVec3(body_->GetLinearVelocityFromWorldPoint({worldPoint.x, worldPoint.y}));
}

// ---------------------------------------------------------------- pushes

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    if (!body_ || kinematic_ || !usable(force, this, "force")) return;
    b2Vec2 f(force.x, force.y);
    switch (mode) {
        // Force and Acceleration are summed, so several calls add up; Impulse and VelocityChange
        // alter the velocity during the call. Multiplying by mass cancels it out later: an
        // acceleration of 3 on mass 2 is stored as a force of 6.
        case ForceMode::Force: force_ += toVec2(f); break;
        case ForceMode::Acceleration: force_ += toVec2(body_->GetMass() * f); break;
        case ForceMode::Impulse: body_->ApplyLinearImpulseToCenter(f, true); break;
        case ForceMode::VelocityChange: body_->ApplyLinearImpulseToCenter(body_->GetMass() * f, true); break;
    }
    // Adding to force_ doesn't touch the Box2D body, so a sleeping one must be woken here. The
    // impulse calls wake it through their last argument.
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) body_->SetAwake(true);
}

void Rigidbody::addRelativeForce(const Vec3& localForce, ForceMode mode) {
    if (!usable(localForce, this, "force")) return;
    addForce(rotation() * localForce, mode);
}

void Rigidbody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!body_ || kinematic_ || !usable(force, this, "force") || !usable(worldPoint, this, "position")) return;
    b2Vec2 f(force.x, force.y);
    b2Vec2 p(worldPoint.x, worldPoint.y);
    // Both modes that ignore mass are converted first, so the code below deals only with a plain
    // force or impulse.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= body_->GetMass();
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        force_ += toVec2(f);
        // The lever arm starts at the centre of mass, not the origin. A force of (0, 5) applied at
        // (1, 0) from the centre adds a torque of 5, counter-clockwise.
        torque_ += b2Cross(p - body_->GetWorldCenter(), f);
        body_->SetAwake(true);
    } else {
        body_->ApplyLinearImpulse(f, p, true);
    }
}

void Rigidbody::addTorque(float torque, ForceMode mode) {
    if (!body_ || kinematic_ || !std::isfinite(torque)) return;
    switch (mode) {
        case ForceMode::Force: torque_ += torque; break;
        // Inertia plays the part that mass plays in addForce: an angular acceleration of 2 with
        // inertia 3 becomes a torque of 6.
        case ForceMode::Acceleration: torque_ += torque * inertia(); break;
        case ForceMode::Impulse: body_->ApplyAngularImpulse(torque, true); break;
        case ForceMode::VelocityChange: body_->ApplyAngularImpulse(torque * inertia(), true); break;
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) body_->SetAwake(true);
}

// A body outside the simulation counts as not sleeping.
bool Rigidbody::isSleeping() const { return body_ && !body_->IsAwake(); }

void Rigidbody::sleep() {
    // Box2D also zeroes the velocities of a body put to sleep, so waking it later doesn't resume
    // the old motion.
    if (body_) body_->SetAwake(false);
}

void Rigidbody::wakeUp() {
    if (body_) body_->SetAwake(true);
}

}  // namespace td
