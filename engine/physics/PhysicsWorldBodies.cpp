// Bodies and colliders: making Box2D bodies and fixtures for the components, keeping them
// in step with their transforms, and writing the solved poses back.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Scratch.h"
#include "engine/base/Time.h"
#include "engine/physics/detail/PhysicsWorldInternal.h"

namespace td {

using namespace physics_detail;

namespace {

constexpr float kMinMass = 1.0e-4f;
constexpr float kMaxMass = 1.0e9f;

}  // namespace

namespace physics_detail {

// ---------------------------------------------------------------- ShapeSink

namespace {
constexpr float kMinExtent = 0.005f;  // Box2D's linear slop: smaller shapes are refused
// Corners closer together than this count as one in convexHull. kMinArea below is in square world
// units, measured after the object's scale is applied.
constexpr float kWeld = 0.005f;
constexpr float kMinArea = 1.0e-5f;

float safeScale(float s) {
    if (!std::isfinite(s)) return 1;
    if (std::fabs(s) < 1.0e-4f) return s < 0 ? -1.0e-4f : 1.0e-4f;
    return s;
}

// Twice the signed area of the triangle o, a, b, positive when it turns counter-clockwise: (0,0),
// (1,0), (0,1) gives 1. Zero means the three points lie on one line.
float cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise convex hull without repeated or collinear points.
int convexHull(std::vector<b2Vec2>& pts) {
    // The hull passes below need the points ordered by x, then y. Welding keeps that order.
    std::sort(pts.begin(), pts.end(), [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Each point is compared with the points already kept, not with its dropped neighbours. With x
    // at 0, 0.004 and 0.008, the second is dropped but the third stays, because it is 0.008 away
    // from the first.
    std::vector<b2Vec2> welded;
    for (const b2Vec2& p : pts) {
        bool near = false;
        for (const b2Vec2& q : welded)
            if (b2DistanceSquared(p, q) < kWeld * kWeld) near = true;
        if (!near) welded.push_back(p);
    }
    // Too few distinct points for an area. The count returned is below 3, which polygon() takes as
    // a refusal.
    if (welded.size() < 3) {
        pts = welded;
        return static_cast<int>(pts.size());
    }
    // Builds the lower chain from left to right. A corner is popped when the next point does not
    // turn left by more than the tolerance, which also removes collinear corners. Twice the point
    // count is enough room for both chains.
    std::vector<b2Vec2> hull(2 * welded.size());
    size_t k = 0;
    for (size_t i = 0; i < welded.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], welded[i]) <= 1.0e-7f) --k;
        hull[k++] = welded[i];
    }
    // The upper chain runs back from the second-last point, since the last one is already on the
    // hull. The bound t stops it from popping the lower chain. It ends by pushing the first point
    // again, which the resize drops: a unit square ends with k = 5 and keeps 4 corners.
    for (size_t i = welded.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], welded[i]) <= 1.0e-7f) --k;
        hull[k++] = welded[i];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    // Box2D takes at most 8 corners: drop the ones that carry the least area.
    while (hull.size() > static_cast<size_t>(b2_maxPolygonVertices)) {
        // Removing a corner costs the triangle it forms with its two neighbours, so the smallest
        // triangle goes first and ties go to the lower index. The areas are worked out again on
        // each pass because a removal changes the neighbours. Cutting a corner off a convex
        // outline leaves it convex.
        size_t best = 0;
        float bestArea = 0;
        for (size_t i = 0; i < hull.size(); ++i) {
            const b2Vec2& a = hull[(i + hull.size() - 1) % hull.size()];
            const b2Vec2& c = hull[(i + 1) % hull.size()];
            float area = std::fabs(cross(a, hull[i], c));
            if (i == 0 || area < bestArea) {
                best = i;
                bestArea = area;
            }
        }
        hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(best));
    }
    pts = hull;
    return static_cast<int>(pts.size());
}

// Shoelace sum: positive for the counter-clockwise order convexHull produces, so the comparison
// with kMinArea needs no absolute value.
float polygonArea(const std::vector<b2Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const b2Vec2& u = p[i];
        const b2Vec2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5f * a;
}
}  // namespace

// The translation and angle are the collider object's pose in the body's own frame. Both stay zero
// when the collider sits on the body's object or has a static body of its own.
ShapeSink::ShapeSink(Collider& c, b2Body* body, Vec2 translation, float angle, Vec2 scale)
    : collider_(c), body_(body), translation_(translation), cos_(std::cos(angle)), sin_(std::sin(angle)), angle_(angle),
      scale_(safeScale(scale.x), safeScale(scale.y)) {}

// Scales first, then turns, then shifts. With scale 2, a quarter turn and translation (5, 0), the
// local point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
b2Vec2 ShapeSink::place(Vec2 local) const {
    Vec2 q = local * scale_;
    return {cos_ * q.x - sin_ * q.y + translation_.x, sin_ * q.x + cos_ * q.y + translation_.y};
}

void ShapeSink::box(Vec2 centre, Vec2 halfSize) {
    if (!isFinite(centre) || !isFinite(halfSize)) return;
    // A mirrored scale must not give a negative half size, hence the absolute value; the mirroring
    // still reaches the centre through place(). A flat box is thickened to kMinExtent instead of
    // being dropped.
    float hx = std::max(std::fabs(halfSize.x * scale_.x), kMinExtent);
    float hy = std::max(std::fabs(halfSize.y * scale_.y), kMinExtent);
    b2PolygonShape shape;
    shape.SetAsBox(hx, hy, place(centre), angle_);
    add(shape);
}

void ShapeSink::circle(Vec2 centre, float radius) {
    if (!isFinite(centre) || !std::isfinite(radius)) return;
    b2CircleShape shape;
    shape.m_p = place(centre);
    shape.m_radius = std::max(std::fabs(radius), kMinExtent);
    add(shape);
}

void ShapeSink::polygon(const Vec2* points, size_t count) {
    std::vector<b2Vec2> pts;
    pts.reserve(count);
    // Non-finite points are left out and the shape is built from the rest. A concave outline
    // becomes its convex hull, and the winding of the input does not matter.
    for (size_t i = 0; i < count; ++i)
        if (isFinite(points[i])) pts.push_back(place(points[i]));
    int n = convexHull(pts);
    // This check has to come before Set, which asserts on fewer than three corners and on
    // degenerate outlines.
    if (n < 3 || polygonArea(pts) < kMinArea) {
        log::errorOnce("Physics: the polygon of " + pathOf(&collider_) + " has no area; it has no shape");
        return;
    }
    b2PolygonShape shape;
    shape.Set(pts.data(), n);
    add(shape);
}

void ShapeSink::edges(const Vec2* points, size_t count) {
    // The chain is open: n points give at most n - 1 edges, and the last point is not joined to
    // the first. Writing the test as i + 1 < count also keeps a count of 0 from wrapping round.
    // One non-finite point removes the edges on both sides of it.
    for (size_t i = 0; i + 1 < count; ++i) {
        if (!isFinite(points[i]) || !isFinite(points[i + 1])) continue;
        b2Vec2 a = place(points[i]), b = place(points[i + 1]);
        if (b2DistanceSquared(a, b) < kMinExtent * kMinExtent) continue;
        b2EdgeShape shape;
        shape.SetTwoSided(a, b);
        add(shape);
    }
}

void ShapeSink::add(const b2Shape& shape) {
    // CreateFixture clones the shape, so the callers may pass one from their stack. The fixture
    // pointer is kept in the collider, which is how destroyFixtures finds it later, and the user
    // data leads from the fixture back to the collider.
    b2FixtureDef d;
    d.shape = &shape;
    d.isSensor = collider_.isTrigger;
    // Triggers carry no mass; the body's mass setting is spread over its solid shapes.
    d.density = collider_.isTrigger ? 0.0f : 1.0f;
    d.friction = std::max(0.0f, finiteOr(collider_.material.friction, 0));
    d.restitution = std::max(0.0f, finiteOr(collider_.material.bounciness, 0));
    d.restitutionThreshold = std::max(0.0f, finiteOr(Physics::bounceThreshold, 1));
    d.userData.pointer = reinterpret_cast<uintptr_t>(&collider_);
    collider_.fixtures_.push_back(body_->CreateFixture(&d));
    ++count_;
}

}  // namespace physics_detail

// ---------------------------------------------------------------- bodies

void PhysicsWorld::addBody(Rigidbody* rb) {
    ensureRegistered();
    if (rb->registered_) return;
    // The body must be marked as registered before attachSubtree runs, because findBody only
    // returns registered bodies.
    rb->registered_ = true;
    rb->removed_ = false;
    if (!rb->watching_) {
        rb->watching_ = true;
        rb->transform()->watch();
    }
    rb->index_ = bodies_.size();
    bodies_.push_back(rb);

    Transform* t = rb->transform();
    Vec3 p = t->position();
    b2BodyDef d;
    d.type = rb->kinematic_ ? b2_kinematicBody : b2_dynamicBody;
    d.position.Set(p.x, p.y);
    d.angle = worldAngle(t);
    // A dynamic body resumes with the velocities removeBody stored, so taking it out and adding it
    // again does not stop it. A kinematic one starts at rest.
    if (!rb->kinematic_) {
        d.linearVelocity = toB2(rb->heldVelocity_);
        d.angularVelocity = rb->heldAngularVelocity_;
    }
    d.linearDamping = rb->drag_;
    d.angularDamping = rb->angularDrag_;
    d.gravityScale = rb->useGravity_ ? 1.0f : 0.0f;
    d.fixedRotation = rb->freezeRotation();
    d.bullet = rb->detection_ == CollisionDetectionMode::Continuous ||
               rb->detection_ == CollisionDetectionMode::ContinuousDynamic;
    d.userData.pointer = reinterpret_cast<uintptr_t>(rb);
    rb->body_ = world_->CreateBody(&d);
    // Recording the pose the body was made from keeps the next syncTransforms from treating it as
    // a move made by code.
    rb->seenVersion_ = t->poseVersion();
    rb->seenParent_ = t->parent();
    rb->seenScale_ = t->lossyScale();
    rb->depth_ = depthOf(t);
    rb->lockedPosition_ = {p.x, p.y};
    // The new body goes to the end of the list although it may be the parent of earlier ones.
    // finishBodies relies on parents coming first and sorts when this is set.
    orderDirty_ = true;
    applyMass(rb);
    attachSubtree(rb);
}

void PhysicsWorld::attachSubtree(Rigidbody* rb) {
    // Colliders below this object may belong to a body further up or be static. resolveAttachment
    // looks up the nearest registered body for each, so those with a closer body of their own stay
    // where they are.
    ScratchVector<Collider*> found;
    rb->gameObject()->forEachComponentInChildren<Collider>([&](Collider* c) { found->push_back(c); });
    for (Collider* c : *found)
        if (c->registered_) resolveAttachment(c);
}

void PhysicsWorld::removeBody(Rigidbody* rb) {
    if (!rb->registered_) return;
    rb->registered_ = false;
    if (rb->watching_) {
        rb->watching_ = false;
        rb->transform()->unwatch();
    }
    // Must run while the colliders still point at this body, since it picks the pairs by
    // attached_.
    orphanManualPairs(rb);
    ScratchVector<Collider*> heldScratch;
    // A copy, because the body's own list is emptied below while these colliders are still needed
    // for finding a new home.
    std::vector<Collider*>& held = *heldScratch;
    held.assign(rb->colliders_.begin(), rb->colliders_.end());
    for (Collider* c : held) {
        destroyFixtures(c);
        c->attached_ = nullptr;
    }
    rb->colliders_.clear();
    if (rb->body_) {
        // Has to be read before DestroyBody frees the Box2D body; addBody hands the values to the
        // next one.
        rb->heldVelocity_ = toVec2(rb->body_->GetLinearVelocity());
        rb->heldAngularVelocity_ = rb->body_->GetAngularVelocity();
        world_->DestroyBody(rb->body_);  // joints on it say goodbye and wait to be rebuilt
        rb->body_ = nullptr;
    }
    // The slot is nulled rather than erased, so the index_ of the other bodies stays right. Loops
    // over bodies_ must therefore skip null entries.
    if (rb->index_ < bodies_.size() && bodies_[rb->index_] == rb) bodies_[rb->index_] = nullptr;
    dirty_ = true;
    // Colliders that stay in the scene move to the next body up, or become static.
    for (Collider* c : held)
        if (c->registered_ && !c->destroyPending() && c->isActiveAndEnabled()) {
            // registered_ is already false here, so findBody passes over the leaving body even
            // though the component may still be on its object.
            c->attached_ = findBody(c);
            if (c->attached_) c->attached_->colliders_.push_back(c);
            buildFixtures(c);
        }
}

void PhysicsWorld::forgetBody(Rigidbody* rb) {
    // Teardown from a destructor: transforms may already be gone, so nothing is rebuilt.
    rb->registered_ = false;
    // Fixtures go before the body: DestroyBody would free them and leave the pointers in each
    // collider's fixtures_ dangling. Unlike in removeBody, the colliders are not given a new body.
    for (Collider* c : rb->colliders_) {
        destroyFixtures(c);
        c->attached_ = nullptr;
    }
    rb->colliders_.clear();
    if (rb->body_) {
        world_->DestroyBody(rb->body_);
        rb->body_ = nullptr;
    }
    if (rb->index_ < bodies_.size() && bodies_[rb->index_] == rb) bodies_[rb->index_] = nullptr;
    dirty_ = true;
}

void PhysicsWorld::applyMass(Rigidbody* rb) {
    b2Body* b = rb->body_;
    if (!b || b->GetType() != b2_dynamicBody) return;
    const float m = std::clamp(finiteOr(rb->mass_, 1), kMinMass, kMaxMass);
    // Recomputes mass, centre and inertia from the fixtures, discarding what an earlier
    // SetMassData left. Solid fixtures have density 1, so the result depends on area alone and is
    // scaled to the setting below.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    bool solid = false;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        if (f->GetDensity() > 0) solid = true;
    if (solid && md.mass > 0) {
        // Box2D gives inertia about the body's origin, so the share due to the centre's offset is
        // removed, the rest is scaled, and the offset is added back with the new mass. A 1 by 1
        // box centred at (2, 0) has mass 1 and inertia 4.167, of which 0.167 is its own; at mass 3
        // that becomes 0.5 + 12 = 12.5. The floor keeps the inertia above zero.
        float centreInertia = (md.I - md.mass * b2Dot(md.center, md.center)) * (m / md.mass);
        centreInertia = std::max(centreInertia, m * 1.0e-4f);
        md.mass = m;
        md.I = centreInertia + m * b2Dot(md.center, md.center);
    } else {
        // No solid shape: a disc of diameter 1 about the origin.
        md.mass = m;
        md.center.SetZero();
        md.I = 0.125f * m;
    }
    b->SetMassData(&md);
}

void PhysicsWorld::setKinematic(Rigidbody* rb, bool kinematic) {
    b2Body* b = rb->body_;
    if (!b) return;
    b2BodyType type = kinematic ? b2_kinematicBody : b2_dynamicBody;
    if (b->GetType() == type) return;
    // Comes before SetType, while the recorded overlap pairs still describe the body as it was.
    orphanManualPairs(rb);
    b->SetType(type);  // the contacts it drops resume without a report
    b->SetLinearVelocity(b2Vec2_zero);
    b->SetAngularVelocity(0);
    rb->hasMoveTarget_ = rb->hasMoveAngle_ = rb->moving_ = false;
    rb->lockedPosition_ = toVec2(b->GetPosition());
    b->SetAwake(true);
    // SetType recomputes the mass from the fixture densities, so the mass setting has to be
    // applied again. For a kinematic body this call returns at once.
    applyMass(rb);
}

void PhysicsWorld::applyConstraints(Rigidbody* rb) {
    if (!rb->body_) return;
    // Changing the flag makes Box2D reset the mass data, hence applyMass at the end. The place
    // where the body is now becomes the one finishBodies holds its frozen axes to.
    rb->body_->SetFixedRotation(rb->freezeRotation());
    rb->lockedPosition_ = toVec2(rb->body_->GetPosition());
    applyMass(rb);
}

void PhysicsWorld::teleport(Rigidbody* rb, Vec2 position, float angle, bool writeTransform) {
    b2Body* b = rb->body_;
    if (!b || !isFinite(position) || !std::isfinite(angle)) return;
    // The nearest equivalent angle keeps the turns the body has accumulated: at 370 degrees, a
    // request for 5 becomes 365 rather than a jump back by a full turn.
    b->SetTransform(toB2(position), nearestAngle(angle, b->GetAngle()));
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
    // Without this, finishBodies would pull a frozen axis back to where it was before the
    // teleport.
    rb->lockedPosition_ = position;
    if (writeTransform) {
        writeBack(rb);
        rb->seenVersion_ = rb->transform()->poseVersion();
    }
}

void PhysicsWorld::writeBack(Rigidbody* rb) {
    Transform* t = rb->transform();
    const b2Vec2& p = rb->body_->GetPosition();
    Quat r = rotationZ(rb->body_->GetAngle() * kRad2Deg);
    Transform* parent = t->parent();
    if (!parent) {
        t->setLocalPosition({p.x, p.y, t->localPosition().z});
        t->setLocalRotation(r);
        return;
    }
    // Bodies of one doll share a parent: its matrices are worked out once per change.
    uint64_t pv = parent->poseVersion();
    // The memo is valid only for this parent at this pose version; a move of the parent makes the
    // matrices stale.
    if (parent != memoParent_ || pv != memoVersion_) {
        memoParent_ = parent;
        memoVersion_ = pv;
        memoToWorld_ = parent->localToWorldMatrix();
        memoToLocal_ = glm::inverse(memoToWorld_);
        memoRotationInverse_ = glm::inverse(parent->rotation());
    }
    // Physics has no z, so the object's present world z is worked out and carried through the
    // inverse, which leaves its depth unchanged. If the parent's matrix cannot be inverted, the
    // result is not finite and the position is left alone.
    float z = (memoToWorld_ * Vec4(t->localPosition(), 1.0f)).z;
    Vec4 local = memoToLocal_ * Vec4(p.x, p.y, z, 1.0f);
    if (isFinite(Vec3(local))) t->setLocalPosition(Vec3(local));
    t->setLocalRotation(memoRotationInverse_ * r);
}

void PhysicsWorld::takeOut(Rigidbody* rb, const std::string& why) {
    log::error("Physics: " + pathOf(rb) + " " + why + "; it was taken out of the simulation");
    // The component stays registered and in bodies_ with a null body_, which the loops skip and
    // for which buildFixtures makes no shapes. addBody returns early while it is registered, so it
    // must be removed and added again to come back.
    rb->removed_ = true;
    std::vector<Collider*> held = rb->colliders_;
    for (Collider* c : held) destroyFixtures(c);
    world_->DestroyBody(rb->body_);
    rb->body_ = nullptr;
    // Zeroed so that a runaway or non-finite velocity is not handed to the next body.
    rb->heldVelocity_ = {0, 0};
    rb->heldAngularVelocity_ = 0;
    for (Collider* c : held) purgePairs(c);
}

// ---------------------------------------------------------------- colliders

Rigidbody* PhysicsWorld::findBody(const Collider* c) const {
    // Starts at the collider's own object and climbs, so the nearest registered body wins. Bodies
    // that are not registered are passed over.
    for (const Transform* t = c->transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->registered_) return rb;
    return nullptr;
}

void PhysicsWorld::addCollider(Collider* c) {
    ensureRegistered();
    if (c->registered_) return;
    c->registered_ = true;
    if (!c->watching_) {
        c->watching_ = true;
        c->transform()->watch();
    }
    // A serial is given once and survives removal and re-adding. Pair keys and the ignore set are
    // built from serials, so they still match when the collider returns.
    if (!c->serial_) c->serial_ = nextSerial_++;
    c->index_ = colliders_.size();
    colliders_.push_back(c);
    c->attached_ = findBody(c);
    if (c->attached_) c->attached_->colliders_.push_back(c);
    buildFixtures(c);
}

void PhysicsWorld::removeCollider(Collider* c) {
    if (!c->registered_) return;
    if (c->watching_) {
        c->watching_ = false;
        c->transform()->unwatch();
    }
    // The fixtures must be gone before applyMass, or the body's mass centre and inertia would
    // still include them.
    destroyFixtures(c);
    if (c->attached_) {
        eraseOne(c->attached_->colliders_, c);
        applyMass(c->attached_);
        c->attached_ = nullptr;
    }
    c->registered_ = false;
    purgePairs(c);
    forgetEventsOf(c);
    if (c->index_ < colliders_.size() && colliders_[c->index_] == c) colliders_[c->index_] = nullptr;
    dirty_ = true;
}

void PhysicsWorld::colliderDestroyed(Collider* c) {
    removeCollider(c);
    // Ignored pairs are dropped only when the collider is destroyed; removeCollider alone keeps
    // them, so they hold again after a re-add.
    for (uint32_t other : c->ignored_) ignores_.erase(pairKey(c->serial_, other));
    c->ignored_.clear();
}

void PhysicsWorld::forgetCollider(Collider* c) {
    // Teardown from a destructor: the transform may be gone already.
    if (c->registered_) {
        for (b2Fixture* f : c->fixtures_) f->GetBody()->DestroyFixture(f);
        c->fixtures_.clear();
        if (c->staticBody_) world_->DestroyBody(c->staticBody_);
        c->staticBody_ = nullptr;
        if (c->attached_) eraseOne(c->attached_->colliders_, c);
        c->attached_ = nullptr;
        c->registered_ = false;
        purgePairs(c);
        forgetEventsOf(c);
        if (c->index_ < colliders_.size() && colliders_[c->index_] == c) colliders_[c->index_] = nullptr;
        dirty_ = true;
    }
    // Outside the registered check, because a collider that is not in the world can still have
    // ignored pairs.
    for (uint32_t other : c->ignored_) ignores_.erase(pairKey(c->serial_, other));
    c->ignored_.clear();
}

void PhysicsWorld::resolveAttachment(Collider* c) {
    Rigidbody* nb = findBody(c);
    if (nb == c->attached_) return;
    destroyFixtures(c);
    if (c->attached_) {
        eraseOne(c->attached_->colliders_, c);
        applyMass(c->attached_);
    }
    c->attached_ = nb;
    if (nb) nb->colliders_.push_back(c);
    buildFixtures(c);
}

void PhysicsWorld::destroyFixtures(Collider* c) {
    // Outside the step Box2D's contact ends are silent: the pair may resume unreported.
    for (b2Fixture* f : c->fixtures_) f->GetBody()->DestroyFixture(f);
    c->fixtures_.clear();
    if (c->staticBody_) {
        world_->DestroyBody(c->staticBody_);
        c->staticBody_ = nullptr;
    }
}

void PhysicsWorld::rebuild(Collider* c) {
    destroyFixtures(c);
    buildFixtures(c);
}

void PhysicsWorld::buildFixtures(Collider* c) {
    Transform* ct = c->transform();
    const Vec3 scale = ct->lossyScale();
    // These remembered values are what syncTransforms compares against to decide on a rebuild, so
    // a field that shapes the fixtures has to be recorded here as well.
    c->builtTrigger_ = c->isTrigger;
    c->builtOffset_ = c->offset;
    c->builtScale_ = scale;
    c->layer_ = clampLayerIndex(c->gameObject()->layer);
    c->seenParent_ = ct->parent();
    c->rememberShapeFields();
    c->multiFixture_ = false;

    b2Body* target = nullptr;
    Vec2 translation{0, 0};
    float angle = 0;
    if (Rigidbody* rb = c->attached_) {
        Transform* bt = rb->transform();
        // The difference tells a move relative to the body from a move of the body itself. If the
        // versions are 14 and 10, and moving the body makes them 15 and 11, it stays 4; moving
        // only the collider's object to 16 makes it 5 and leads to a rebuild.
        c->seenVersion_ = ct->poseVersion() - bt->poseVersion();
        if (!rb->body_) {
            applyMass(rb);
            return;  // the body is out of the simulation; so are its shapes
        }
        target = rb->body_;
        if (ct != bt) {
            Vec3 cp = ct->position(), bp = bt->position();
            float ba = worldAngle(bt);
            // The world offset is turned back by the body's angle to get it in the body's frame.
            // With the body at (1, 0) turned 90 degrees and the collider at (1, 2), the offset (0,
            // 2) becomes (2, 0).
            Vec2 d(cp.x - bp.x, cp.y - bp.y);
            translation = {std::cos(ba) * d.x + std::sin(ba) * d.y, -std::sin(ba) * d.x + std::cos(ba) * d.y};
            angle = worldAngle(ct) - ba;
        }
    } else {
        c->seenVersion_ = ct->poseVersion();
        Vec3 p = ct->position();
        b2BodyDef d;
        d.type = b2_staticBody;
        d.position.Set(p.x, p.y);
        d.angle = worldAngle(ct);
        // A collider without a body owns this static one; destroyFixtures destroys it together
        // with the shapes.
        c->staticBody_ = world_->CreateBody(&d);
        target = c->staticBody_;
    }
    ShapeSink sink(*c, target, translation, angle, Vec2(scale));
    c->buildShapes(sink);
    c->multiFixture_ = sink.fixtureCount() > 1;
    if (c->attached_) applyMass(c->attached_);
}

void PhysicsWorld::purgePairs(const Collider* c) {
    pairs_.eraseIf([c](const PairState& p) { return p.a == c || p.b == c; });
    auto gone = [c](const ManualPair& p) { return p.a == c || p.b == c; };
    manualPrev_.erase(std::remove_if(manualPrev_.begin(), manualPrev_.end(), gone), manualPrev_.end());
}

void PhysicsWorld::orphanManualPairs(const Rigidbody* rb) {
    // Goes by the body the colliders are attached to at this moment, so callers must not have
    // detached them yet.
    auto mine = [rb](const ManualPair& p) { return p.a->attached_ == rb || p.b->attached_ == rb; };
    for (const ManualPair& m : manualPrev_) {
        if (!mine(m)) continue;
        if (PairState* p = pairs_.find(m.key)) {
            p->manual = false;
            if (!p->touching()) {
                // Only a pair with no Box2D contact left gets a deadline, two steps ahead: at step
                // 100 it is 102.
                p->orphanUntil = stepIndex_ + 2;
                orphans_.push_back(m.key);
            }
        }
    }
    manualPrev_.erase(std::remove_if(manualPrev_.begin(), manualPrev_.end(), mine), manualPrev_.end());
}

void PhysicsWorld::forgetEventsOf(const Collider* c) {
    // Outside delivery this does nothing. During delivery both pointers are nulled, and the event
    // stays in place so the list does not shift while it is being worked through.
    if (!delivering_) return;
    for (ContactEvent& e : events_)
        if (e.a == c || e.b == c) e.a = e.b = nullptr;
}

// ---------------------------------------------------------------- sync with transforms

void PhysicsWorld::syncForQuery() {
    // A query pays for a sync only when the counter differs from the one stored at the last sync.
    // A changed field such as offset does not count as a move.
    if (Physics::autoSyncTransforms && Transform::watchedPoseChanges() != syncedPoses_) syncTransforms();
}

void PhysicsWorld::syncTransforms() {
    compact();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        if (!rb || !rb->body_) continue;
        Transform* t = rb->transform();
        const uint64_t v = t->poseVersion();
        const Transform* parent = t->parent();
        if (v == rb->seenVersion_ && parent == rb->seenParent_) continue;
        // Code moved the object (or re-parented it): the body follows.
        if (parent != rb->seenParent_) {
            int d = depthOf(t);
            if (d != rb->depth_) orderDirty_ = true;
            rb->depth_ = d;
        }
        b2Body* b = rb->body_;
        Vec3 p = t->position();
        float a = nearestAngle(worldAngle(t), b->GetAngle());
        const b2Vec2& bp = b->GetPosition();
        // A newer version does not prove that the body is elsewhere. Comparing the poses avoids
        // waking a sleeping body for nothing, and the small angle tolerance absorbs rounding from
        // the trip through the transform's rotation.
        if (p.x != bp.x || p.y != bp.y || std::fabs(a - b->GetAngle()) > 1.0e-6f) {
            b->SetTransform({p.x, p.y}, a);
            if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
            rb->lockedPosition_ = {p.x, p.y};
        }
        rb->seenVersion_ = v;
        rb->seenParent_ = parent;
        Vec3 s = t->lossyScale();
        // Scale is baked into the fixtures' points, so every collider of the body is rebuilt. The
        // list is copied first.
        if (s != rb->seenScale_) {
            rb->seenScale_ = s;
            ScratchVector<Collider*> held;
            held->assign(rb->colliders_.begin(), rb->colliders_.end());
            for (Collider* c : *held) rebuild(c);
        }
    }
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        if (!c) continue;
        GameObject* g = c->gameObject();
        const int layer = clampLayerIndex(g->layer);
        if (layer != c->layer_) {
            c->layer_ = layer;
            // The layer affects only which pairs may collide, so the fixtures are refiltered
            // instead of being rebuilt.
            for (b2Fixture* f : c->fixtures_) f->Refilter();
        }
        bool changed = c->isTrigger != c->builtTrigger_ || c->offset != c->builtOffset_ || c->shapeFieldsChanged();
        Transform* ct = c->transform();
        if (Rigidbody* rb = c->attached_) {
            Transform* bt = rb->transform();
            // A collider on the body's own object cannot move relative to it, and its scale was
            // handled in the loop above. For the others, either the nearest body has changed and
            // the collider is attached anew, or the fixtures are rebuilt at the new relative pose.
            if (ct != bt && (ct->poseVersion() - bt->poseVersion() != c->seenVersion_ || ct->parent() != c->seenParent_)) {
                if (findBody(c) != rb) {
                    resolveAttachment(c);
                    continue;
                }
                changed = true;
            }
        } else {
            const uint64_t v = ct->poseVersion();
            if (v != c->seenVersion_ || ct->parent() != c->seenParent_) {
                if (findBody(c)) {
                    resolveAttachment(c);
                    continue;
                }
                // A move or turn only shifts the static body, which is cheaper than new fixtures.
                // A changed scale needs a rebuild, and that also records the new version and
                // parent.
                if (ct->lossyScale() != c->builtScale_) {
                    changed = true;
                } else {
                    if (c->staticBody_) {
                        Vec3 p = ct->position();
                        c->staticBody_->SetTransform({p.x, p.y}, worldAngle(ct));
                    }
                    c->seenVersion_ = v;
                    c->seenParent_ = ct->parent();
                }
            }
        }
        if (changed) rebuild(c);
    }
    syncedPoses_ = Transform::watchedPoseChanges();
}

void PhysicsWorld::prepareBodies(float dt) {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        if (!rb || !rb->body_) continue;
        b2Body* b = rb->body_;
        if (b->GetType() == b2_dynamicBody) {
            if (rb->force_.x != 0 || rb->force_.y != 0 || rb->torque_ != 0) {
                // No push may change a velocity by more than kMaxSpeed in one step.
                const float m = b->GetMass();
                Vec2 f = rb->force_;
                // Force times dt over mass is the change in speed, so this is the force that adds
                // exactly kMaxSpeed. At mass 2 and dt 0.02 the cap is 100 times kMaxSpeed.
                float fMax = kMaxSpeed * m / dt;
                float len = glm::length(f);
                if (len > fMax) f *= fMax / len;
                // GetInertia is about the body's origin; taking off the offset's share gives the
                // inertia about the mass centre, which is what a torque works against.
                float inertia = std::max(0.0f, b->GetInertia() - m * b2Dot(b->GetLocalCenter(), b->GetLocalCenter()));
                float tMax = rb->maxAngularVelocity_ * inertia / dt;
                float torque = std::clamp(rb->torque_, -tMax, tMax);
                b->ApplyForceToCenter(toB2(f), true);
                b->ApplyTorque(torque, true);
            }
            b2Vec2 v = b->GetLinearVelocity();
            float speed2 = v.LengthSquared();
            bool fix = false;
            if (speed2 > kMaxSpeed * kMaxSpeed) {
                v *= kMaxSpeed / std::sqrt(speed2);
                fix = true;
            }
            if (hasFlag(rb->constraints_, RigidbodyConstraints::FreezePositionX) && v.x != 0) {
                v.x = 0;
                fix = true;
            }
            if (hasFlag(rb->constraints_, RigidbodyConstraints::FreezePositionY) && v.y != 0) {
                v.y = 0;
                fix = true;
            }
            if (fix) b->SetLinearVelocity(v);
            float w = b->GetAngularVelocity();
            if (std::fabs(w) > rb->maxAngularVelocity_) b->SetAngularVelocity(std::copysign(rb->maxAngularVelocity_, w));
        } else if (rb->hasMoveTarget_ || rb->hasMoveAngle_) {
            b2Vec2 p = b->GetPosition();
            b2Vec2 target = rb->hasMoveTarget_ ? toB2(rb->moveTarget_) : p;
            float angle = b->GetAngle();
            float targetAngle = rb->hasMoveAngle_ ? nearestAngle(rb->moveAngle_, angle) : angle;
            // The velocity that covers the distance in one step, so that bodies in the way are
            // pushed: from x = 1 to 1.5 at dt 0.02 it is 25 units per second. A missing target or
            // angle is filled with the present one, and both are stored for finishBodies to land
            // on.
            b->SetLinearVelocity((1.0f / dt) * (target - p));
            b->SetAngularVelocity((targetAngle - angle) / dt);
            b->SetAwake(true);
            rb->moveTarget_ = toVec2(target);
            rb->moveAngle_ = targetAngle;
            rb->moving_ = true;
            rb->hasMoveTarget_ = rb->hasMoveAngle_ = false;
        }
        // Forces last one step and are cleared for kinematic bodies too, so none are left over for
        // a later switch to dynamic.
        rb->force_ = {0, 0};
        rb->torque_ = 0;
        // Read after the pushes and moves above, which may have woken the body.
        rb->awakeBeforeStep_ = b->IsAwake();
    }
}

void PhysicsWorld::finishBodies(float /*dt*/) {
    if (orderDirty_) sortBodies();
    const float limit = std::max(1.0f, finiteOr(Physics::worldLimit, 100000.0f));
    bool wrote = false;
    // Parents first: a parent's write moves its children's transforms, which are then
    // written (dynamic: back to where their bodies are) or followed (kinematic) in turn.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        if (!rb || !rb->body_) continue;
        b2Body* b = rb->body_;
        rb->wrote_ = false;
        if (b->GetType() != b2_dynamicBody) {
            if (rb->moving_) {
                // Land exactly on the target and stop: the move lasts one step.
                b->SetTransform(toB2(rb->moveTarget_), rb->moveAngle_);
                b->SetLinearVelocity(b2Vec2_zero);
                b->SetAngularVelocity(0);
                rb->moving_ = false;
            } else if (!rb->awakeBeforeStep_ ||
                       (b->GetLinearVelocity().LengthSquared() == 0 && b->GetAngularVelocity() == 0)) {
                continue;
            }
        } else if (!rb->awakeBeforeStep_ && !b->IsAwake() && rb->transform()->poseVersion() == rb->seenVersion_) {
            continue;
        }
        const b2Vec2& p = b->GetPosition();
        if (!finite(p) || !std::isfinite(b->GetAngle()) || !finite(b->GetLinearVelocity()) ||
            !std::isfinite(b->GetAngularVelocity())) {
            // takeOut destroys the Box2D body, so b and p must not be used after it.
            takeOut(rb, "went non-finite");
            continue;
        }
        if (std::fabs(p.x) > limit || std::fabs(p.y) > limit) {
            takeOut(rb, "left the world at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
            continue;
        }
        if (b->GetType() == b2_dynamicBody) {
            float w = b->GetAngularVelocity();
            // The solver can add spin after the clamp in prepareBodies, so the limit is applied
            // again.
            if (std::fabs(w) > rb->maxAngularVelocity_) b->SetAngularVelocity(std::copysign(rb->maxAngularVelocity_, w));
            const bool fx = hasFlag(rb->constraints_, RigidbodyConstraints::FreezePositionX);
            const bool fy = hasFlag(rb->constraints_, RigidbodyConstraints::FreezePositionY);
            if (fx || fy) {
                // The step may have pushed a frozen axis, so it is put back and its velocity
                // cleared. A copy is needed because p refers to the body's own position. writeBack
                // then reads the corrected pose.
                b2Vec2 q = p;
                b2Vec2 v = b->GetLinearVelocity();
                if (fx) q.x = rb->lockedPosition_.x, v.x = 0;
                if (fy) q.y = rb->lockedPosition_.y, v.y = 0;
                b->SetTransform(q, b->GetAngle());
                b->SetLinearVelocity(v);
            }
        }
        writeBack(rb);
        rb->wrote_ = true;
        wrote = true;
    }
    if (!wrote) return;
    // A write moves every transform below it: take the versions once all are written.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        // Only bodies written here take the new version. A resting kinematic body moved by its
        // parent's write keeps the old one, so the next syncTransforms makes it follow.
        if (rb && rb->wrote_) rb->seenVersion_ = rb->transform()->poseVersion();
    }
}

}  // namespace td
