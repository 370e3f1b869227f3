// Joints: building Box2D joints for the components, driving motors, and breaking joints
// whose force or torque passes their limit.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/physics/detail/PhysicsWorldInternal.h"

namespace td {

using namespace physics_detail;

// ---------------------------------------------------------------- joints

void PhysicsWorld::addJoint(Joint* j) {
    ensureRegistered();
    // Adding a joint twice changes nothing, so it can't take two slots in joints_.
    if (j->registered_) return;
    j->registered_ = true;
    j->broken_ = false;
    // The joint remembers its slot, which lets removeJoint clear it without a search.
    j->index_ = joints_.size();
    joints_.push_back(j);
    // pending_ mirrors membership of the queue; testing it first keeps a joint from being queued
    // twice. No Box2D joint exists until buildJoint succeeds.
    if (!j->pending_) {
        j->pending_ = true;
        pendingJoints_.push_back(j);
    }
}

void PhysicsWorld::removeJoint(Joint* j) {
    // Box2D doesn't call SayGoodbye for a joint destroyed directly, so the pointer must be cleared
    // here.
    if (j->joint_) {
        world_->DestroyJoint(j->joint_);
        j->joint_ = nullptr;
    }
    j->pending_ = false;
    // Entries are nulled rather than erased. Other joints keep their index_, and a loop running
    // over either list by index isn't shifted under its feet.
    std::replace(pendingJoints_.begin(), pendingJoints_.end(), j, static_cast<Joint*>(nullptr));
    if (!j->registered_) return;
    j->registered_ = false;
    if (j->index_ < joints_.size() && joints_[j->index_] == j) joints_[j->index_] = nullptr;
    dirty_ = true;
}

void PhysicsWorld::jointDestroyed(Joint* j) { removeJoint(j); }

// Box2D calls this for a joint it destroys along with one of its bodies. It frees the joint itself
// afterwards, so the pointer is only dropped and the component is queued for rebuilding.
void PhysicsWorld::SayGoodbye(b2Joint* joint) {
    auto* j = reinterpret_cast<Joint*>(joint->GetUserData().pointer);
    if (!j) return;
    // One of its bodies is going. Should it be the connected one for good, the joint holds
    // the same anchor to the world instead.
    b2Body* a = joint->GetBodyA();
    // Body A is the connected body or the ground, as buildJoint passes them. The ground's frame
    // already holds world values; otherwise the anchor and angle are converted while the body can
    // still be read. With a reference angle of 30 degrees and the connected body at 35, the world
    // reference is 65.
    if (a != ground_) {
        b2Vec2 w = a->GetWorldPoint({j->frame_.ax, j->frame_.ay});
        j->worldFrame_ = j->frame_;
        j->worldFrame_.ax = w.x;
        j->worldFrame_.ay = w.y;
        j->worldFrame_.referenceAngle = j->frame_.referenceAngle + a->GetAngle();
        j->hasWorldFrame_ = true;
    }
    j->joint_ = nullptr;
    if (j->registered_ && !j->pending_ && !j->broken_) {
        j->pending_ = true;
        pendingJoints_.push_back(j);
    }
}

void PhysicsWorld::SayGoodbye(b2Fixture* fixture) {
    if (Collider* c = colliderOf(fixture)) {
        auto it = std::find(c->fixtures_.begin(), c->fixtures_.end(), fixture);
        if (it != c->fixtures_.end()) c->fixtures_.erase(it);
    }
}

void PhysicsWorld::buildPendingJoints() {
    // Compacts the queue in place: joints that still can't be built slide to the front in their
    // old order. With A built, B waiting and a null entry, B moves to slot 0 and the list shrinks
    // to one.
    size_t keep = 0;
    for (size_t i = 0; i < pendingJoints_.size(); ++i) {
        Joint* j = pendingJoints_[i];
        if (!j || !j->pending_ || !j->registered_ || j->broken_) {
            if (j) j->pending_ = false;
            continue;
        }
        if (buildJoint(j)) {
            j->pending_ = false;
            continue;
        }
        pendingJoints_[keep++] = j;
    }
    pendingJoints_.resize(keep);
}

// Returns false when the joint can't be made yet, for instance while either body is outside the
// simulation. The callers then keep it queued and try again later.
bool PhysicsWorld::buildJoint(Joint* j) {
    Rigidbody* own = j->body();
    if (!own || !own->body_) return false;
    Rigidbody* conn = j->connectedBody.get();
    b2Body* cb = ground_;
    uint64_t connId = 0;
    if (conn) {
        if (conn == own) {
            log::errorOnce("Physics: the joint on " + pathOf(j) + " is connected to its own body; it does nothing");
            return false;
        }
        if (!conn->registered_ || !conn->body_) return false;
        cb = conn->body_;
        connId = conn->instanceId();
    }
    b2Body* ob = own->body_;
    // The zeros are written back to the component. A NaN never equals itself, so leaving one there
    // would make the anchor comparisons fail on each pass and rebuild the joint endlessly.
    if (!isFinite(j->anchor) || !isFinite(j->connectedAnchor)) {
        log::errorOnce("Physics: the joint on " + pathOf(j) + " has a non-finite anchor; 0 is used");
        if (!isFinite(j->anchor)) j->anchor = Vec3(0);
        if (!isFinite(j->connectedAnchor)) j->connectedAnchor = Vec3(0);
    }
    const Vec3 anchor = j->anchor;
    const float sign = j->axisSign();
    // In automatic mode connectedAnchor is left out of the comparison, since it is an output of
    // the code below and not a setting.
    const bool anchorsKept = anchor == j->frameAnchor_ &&
                             (j->autoConfigureConnectedAnchor || j->connectedAnchor == j->frameConnectedAnchor_) &&
                             sign == j->frameAxisSign_;
    if (j->hasFrame_ && connId == j->frameConnectedId_ && anchorsKept) {
        // Rebuilt after a body came back: the rest pose stays the one first taken.
    } else if (!conn && j->hasWorldFrame_ && j->frameConnectedId_ != 0 && anchorsKept) {
        // The connected body went away after a frame was taken with it, so the world frame saved
        // by SayGoodbye takes over. Id 0 now stands for the ground, and later rebuilds reuse this
        // frame through the first branch.
        j->frame_ = j->worldFrame_;
        j->frameConnectedId_ = 0;
    } else {
        Transform* ot = own->transform();
        // The anchor passes through the transform to world space and then into each body's own
        // space, because Box2D wants anchors local to the bodies.
        Vec3 wa = ot->transformPoint(anchor);
        b2Vec2 w(wa.x, wa.y);
        Joint::Frame f;
        b2Vec2 lb = ob->GetLocalPoint(w);
        f.bx = lb.x;
        f.by = lb.y;
        b2Vec2 la;
        if (conn) {
            if (j->autoConfigureConnectedAnchor) {
                la = cb->GetLocalPoint(w);
                j->connectedAnchor = conn->transform()->inverseTransformPoint(Vec3(w.x, w.y, wa.z));
            } else {
                Vec3 wc = conn->transform()->transformPoint(j->connectedAnchor);
                la = cb->GetLocalPoint({wc.x, wc.y});
            }
        } else {
            if (j->autoConfigureConnectedAnchor) {
                la = w;
                j->connectedAnchor = Vec3(w.x, w.y, 0);
            } else {
                la.Set(j->connectedAnchor.x, j->connectedAnchor.y);
            }
        }
        f.ax = la.x;
        f.ay = la.y;
        // The angle between the bodies at this moment becomes the joint's reference, which is why
        // a rebuild mustn't take it afresh from a pose that has since turned.
        f.referenceAngle = ob->GetAngle() - cb->GetAngle();
        j->frame_ = f;
        j->hasFrame_ = true;
        j->hasWorldFrame_ = false;
        j->frameConnectedId_ = connId;
        j->frameAnchor_ = anchor;
        j->frameConnectedAnchor_ = j->connectedAnchor;
        j->frameAxisSign_ = sign;
    }
    // The order matters: connected body or ground as A, own body as B. SayGoodbye and the a and b
    // halves of the frame depend on it.
    j->joint_ = j->create(cb, ob, j->frame_);
    if (!j->joint_) return false;
    j->joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(j);
    return true;
}

void PhysicsWorld::driveJoints(float dt) {
    for (size_t i = 0; i < joints_.size(); ++i) {
        Joint* j = joints_[i];
        if (!j || !j->joint_) continue;
        // Fields changed by code: the joint is made again from them.
        Rigidbody* conn = j->connectedBody.get();
        uint64_t connId = conn ? conn->instanceId() : 0;
        bool anchorsKept = j->anchor == j->frameAnchor_ &&
                           (j->autoConfigureConnectedAnchor || j->connectedAnchor == j->frameConnectedAnchor_) &&
                           j->axisSign() == j->frameAxisSign_;
        // Dropping both frame flags forces buildJoint to take a new rest pose from the current
        // positions instead of reusing the old one.
        if (connId != j->frameConnectedId_ || !anchorsKept) {
            world_->DestroyJoint(j->joint_);
            j->joint_ = nullptr;
            j->hasFrame_ = j->hasWorldFrame_ = false;
            if (!buildJoint(j) && !j->pending_) {
                j->pending_ = true;
                pendingJoints_.push_back(j);
            }
            if (!j->joint_) continue;
        }
        j->drive(dt);
    }
}

void PhysicsWorld::checkJointBreaks(float dt) {
    // Box2D derives reactions from the last step's impulses, so dt must be that step's length and
    // not zero. An impulse of 2 over 0.02 s is a force of 100.
    const float invDt = 1.0f / dt;
    for (size_t i = 0; i < joints_.size(); ++i) {
        Joint* j = joints_[i];
        if (!j || !j->joint_) continue;
        // An infinite or NaN limit means that side can't break the joint; with neither side
        // limited the reactions aren't even read.
        const bool forceLimited = std::isfinite(j->breakForce);
        const bool torqueLimited = std::isfinite(j->breakTorque);
        if (!forceLimited && !torqueLimited) continue;
        b2Joint* bj = j->joint_;
        const float force = bj->GetReactionForce(invDt).Length();
        const float torque = std::fabs(bj->GetReactionTorque(invDt));
        if ((forceLimited && force > j->breakForce) || (torqueLimited && torque > j->breakTorque)) {
            world_->DestroyJoint(bj);
            j->joint_ = nullptr;
            // The joint stays registered in its slot, but broken_ stops buildPendingJoints and
            // SayGoodbye from bringing it back until it is removed and added again.
            j->broken_ = true;
            j->pending_ = false;
            // The linear force is recorded even when the torque was what broke the joint.
            broken_.push_back({Ref<Joint>(j), force});
        }
    }
}

}  // namespace td
