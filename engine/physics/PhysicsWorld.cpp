// The world itself: its lifetime, reset and the order of one step.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/physics/detail/PhysicsWorldInternal.h"

namespace td {

using namespace physics_detail;

// ---------------------------------------------------------------- helpers

namespace physics_detail {

// Bit b of row a says whether layers a and b collide.
uint32_t g_layerMatrix[32];

// Adds whole turns to `angle` until it lies within half a turn of `reference`, so a body crossing
// the ±pi seam does not appear to spin back. For example, -3.1 near 3.1 has a remainder of about
// 0.083 and gives about 3.183.
float nearestAngle(float angle, float reference) {
    constexpr float kTwoPi = 6.28318530717958647692f;
    return reference + std::remainder(angle - reference, kTwoPi);
}

float worldAngle(const Transform* t) { return eulerZ(t->rotation()) * kDeg2Rad; }

}  // namespace physics_detail

// ---------------------------------------------------------------- world

PhysicsWorld& PhysicsWorld::get() {
    // Never deleted, so it can still be reached from destructors that run while the program exits.
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

PhysicsWorld::PhysicsWorld() { makeWorld(); }

size_t PhysicsWorld::bodyCount() const {
    size_t n = 0;
    // Slots can be null until compact() runs, and a listed Rigidbody may have no b2Body; neither
    // is counted.
    for (const Rigidbody* rb : bodies_) n += rb && rb->body_ ? 1 : 0;
    return n;
}

void PhysicsWorld::makeWorld() {
    // This gravity is only a starting value, as step() sets it from Physics::gravity each time.
    world_ = std::make_unique<b2World>(b2Vec2(0, -20));
    world_->SetContactListener(this);
    world_->SetContactFilter(this);
    world_->SetDestructionListener(this);
    b2BodyDef d;
    ground_ = world_->CreateBody(&d);
}

void PhysicsWorld::ensureRegistered() {
    if (registered_) return;
    World::get().addSystem(this);
    registered_ = true;
}

// The b2World owns the bodies, fixtures and joints that components point to, so those pointers are
// cleared before it is destroyed. The components themselves are not deleted, only marked as
// unregistered.
void PhysicsWorld::forgetWorld() {
    for (Rigidbody* rb : bodies_)
        if (rb) {
            rb->body_ = nullptr;
            rb->registered_ = false;
            rb->colliders_.clear();
        }
    for (Collider* c : colliders_)
        if (c) {
            c->fixtures_.clear();
            c->staticBody_ = nullptr;
            c->attached_ = nullptr;
            c->registered_ = false;
        }
    for (Joint* j : joints_)
        if (j) {
            j->joint_ = nullptr;
            j->registered_ = false;
            j->pending_ = false;
        }
    bodies_.clear();
    colliders_.clear();
    joints_.clear();
    pendingJoints_.clear();
    pairs_.clear();
    orphans_.clear();
    ignores_.clear();
    events_.clear();
    begun_.clear();
    manualNow_.clear();
    manualPrev_.clear();
    broken_.clear();
    dirty_ = orderDirty_ = false;
    // The largest possible value will not match the real count of pose changes, so the new world
    // is not taken for one already in sync.
    syncedPoses_ = ~uint64_t(0);
    memoParent_ = nullptr;
    world_.reset();
    makeWorld();
}

void PhysicsWorld::resetState() {
    // Every object is gone by now; forget whatever still points into the old world.
    forgetWorld();
    stepIndex_ = 0;
    // Lets the next ensureRegistered() add this system to the World again.
    registered_ = false;
}

// Closes the null slots in the three lists, keeping the order of the rest, then rewrites each
// index_ so that it again names its owner's slot.
void PhysicsWorld::compact() {
    if (!dirty_) return;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), nullptr), bodies_.end());
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), nullptr), colliders_.end());
    joints_.erase(std::remove(joints_.begin(), joints_.end(), nullptr), joints_.end());
    for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->index_ = i;
    for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->index_ = i;
    for (size_t i = 0; i < joints_.size(); ++i) joints_[i]->index_ = i;
    dirty_ = false;
}

void PhysicsWorld::sortBodies() {
    // Parents before children, so a child's pose is written after its parent's; insertion
    // sort keeps the creation order among equals and allocates nothing.
    compact();
    for (size_t i = 1; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        size_t j = i;
        // The strict comparison stops at equal depths, which keeps them in order; depths 1, 0, 1
        // become 0, 1, 1 with the two 1s unswapped.
        while (j > 0 && bodies_[j - 1]->depth_ > rb->depth_) {
            bodies_[j] = bodies_[j - 1];
            --j;
        }
        bodies_[j] = rb;
    }
    for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->index_ = i;
    orderDirty_ = false;
}

void PhysicsWorld::componentDestroyed(Component* c) {
    // The components clean up in onDisable/onDestroy; this catches any that were never woken.
    if (auto* col = dynamic_cast<Collider*>(c)) {
        // The registered_ test keeps a component that has already cleaned up from being removed
        // twice.
        if (col->registered_) colliderDestroyed(col);
    } else if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
        if (rb->registered_) removeBody(rb);
    } else if (auto* j = dynamic_cast<Joint*>(c)) {
        if (j->registered_) jointDestroyed(j);
    }
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::step(float dt) {
    if (inStep_ || delivering_) {
        log::errorOnce("Physics: a step was asked for from inside a physics report; it was skipped");
        return;
    }
    // Written as !(dt > 0) so that NaN is rejected too, which dt <= 0 would let through.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    ++stepIndex_;
    Vec3 g = Physics::gravity;
    // Only x and y count toward the limit. The fallback applies to this step alone and leaves
    // Physics::gravity as it was set.
    if (!isFinite(g) || glm::length(Vec2(g)) > kMaxSpeed) g = Vec3(0, -20, 0);
    world_->SetGravity({g.x, g.y});

    // Moves made by code are applied first, so the joints built next see current poses; driving
    // comes after building, so a new joint is driven in its first step.
    syncTransforms();
    buildPendingJoints();
    prepareBodies(dt);
    driveJoints(dt);

    events_.clear();
    begun_.clear();
    inStep_ = true;
    // Iteration counts outside 1 to 100 are clamped: 0 runs as 1 and 500 as 100.
    world_->Step(dt, std::clamp(Physics::velocityIterations, 1, 100), std::clamp(Physics::positionIterations, 1, 100));
    inStep_ = false;

    finishBodies(dt);
    // The poses just written back are the bodies' own: queries until the next move need
    // no sync.
    syncedPoses_ = Transform::watchedPoseChanges();
    manualTriggerPass();
    checkJointBreaks(dt);
    collectStays();
    expireOrphans();
    // Reports run component code that may move or destroy objects, so they wait until poses are
    // written back and breaks and stays are gathered.
    deliver();
    deliverJointBreaks();
    // Comes last because components removed during the reports can leave null slots, and closing
    // them earlier would shift indexes still in use.
    compact();
}

}  // namespace td
