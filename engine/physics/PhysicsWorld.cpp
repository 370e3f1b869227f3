#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Time.h"

namespace td {

using namespace physics_detail;

namespace {

// Nothing moves faster than this in one step; keeps every product the solver forms finite.
constexpr float kMaxSpeed = 1.0e4f;
constexpr float kMinMass = 1.0e-4f;
constexpr float kMaxMass = 1.0e9f;

Collider* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

bool finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

int depthOf(const Transform* t) {
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
    return d;
}

int combinePriority(PhysicMaterialCombine c) {
    switch (c) {
        case PhysicMaterialCombine::Average: return 0;
        case PhysicMaterialCombine::Minimum: return 1;
        case PhysicMaterialCombine::Multiply: return 2;
        case PhysicMaterialCombine::Maximum: return 3;
    }
    return 0;
}

float combine(float a, PhysicMaterialCombine ca, float b, PhysicMaterialCombine cb) {
    a = std::max(0.0f, finiteOr(a, 0));
    b = std::max(0.0f, finiteOr(b, 0));
    PhysicMaterialCombine c = combinePriority(ca) >= combinePriority(cb) ? ca : cb;
    switch (c) {
        case PhysicMaterialCombine::Average: return 0.5f * (a + b);
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    return 0.5f * (a + b);
}

void eraseOne(std::vector<Collider*>& v, const Collider* c) {
    auto it = std::find(v.begin(), v.end(), c);
    if (it != v.end()) v.erase(it);
}

std::string pathOf(const Component* c) { return c->gameObject() ? c->gameObject()->path() : std::string("?"); }

}  // namespace

// ---------------------------------------------------------------- helpers

namespace physics_detail {

uint32_t g_layerMatrix[32];

float nearestAngle(float angle, float reference) {
    constexpr float kTwoPi = 6.28318530717958647692f;
    return reference + std::remainder(angle - reference, kTwoPi);
}

float worldAngle(const Transform* t) { return eulerZ(t->rotation()) * kDeg2Rad; }

// ---------------------------------------------------------------- PairTable

namespace {
size_t hashKey(uint64_t k) {
    k ^= k >> 31;
    k *= 0x9e3779b97f4a7c15ull;
    k ^= k >> 29;
    return static_cast<size_t>(k);
}
}  // namespace

PairState* PairTable::find(uint64_t key) {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hashKey(key) & mask;; i = (i + 1) & mask) {
        uint64_t k = slots_[i].state.key;
        if (k == key) return &slots_[i].state;
        if (k == kEmpty) return nullptr;
    }
}

PairState* PairTable::insert(uint64_t key) {
    if (PairState* p = find(key)) return p;
    if ((count_ + dead_ + 1) * 2 > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = hashKey(key) & mask;; i = (i + 1) & mask) {
        uint64_t k = slots_[i].state.key;
        if (k == kEmpty || k == kDead) {
            if (k == kDead) --dead_;
            slots_[i].state = PairState{};
            slots_[i].state.key = key;
            ++count_;
            return &slots_[i].state;
        }
    }
}

void PairTable::erase(uint64_t key) {
    if (PairState* p = find(key)) {
        p->key = kDead;
        --count_;
        ++dead_;
    }
}

void PairTable::grow() {
    size_t size = slots_.empty() ? 64 : slots_.size();
    if ((count_ + 1) * 2 > size / 2) size *= 2;  // else only the dead slots are cleared out
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(size, Slot{});
    count_ = dead_ = 0;
    const size_t mask = size - 1;
    for (const Slot& s : old) {
        if (s.state.key == kEmpty || s.state.key == kDead) continue;
        for (size_t i = hashKey(s.state.key) & mask;; i = (i + 1) & mask) {
            if (slots_[i].state.key == kEmpty) {
                slots_[i].state = s.state;
                ++count_;
                break;
            }
        }
    }
}

void PairTable::clear() {
    slots_.clear();
    count_ = dead_ = 0;
}

// ---------------------------------------------------------------- ShapeSink

namespace {
constexpr float kMinExtent = 0.005f;  // Box2D's linear slop: smaller shapes are refused
constexpr float kWeld = 0.005f;
constexpr float kMinArea = 1.0e-5f;

float safeScale(float s) {
    if (!std::isfinite(s)) return 1;
    if (std::fabs(s) < 1.0e-4f) return s < 0 ? -1.0e-4f : 1.0e-4f;
    return s;
}

float cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise convex hull without repeated or collinear points.
int convexHull(std::vector<b2Vec2>& pts) {
    std::sort(pts.begin(), pts.end(), [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> welded;
    for (const b2Vec2& p : pts) {
        bool near = false;
        for (const b2Vec2& q : welded)
            if (b2DistanceSquared(p, q) < kWeld * kWeld) near = true;
        if (!near) welded.push_back(p);
    }
    if (welded.size() < 3) {
        pts = welded;
        return static_cast<int>(pts.size());
    }
    std::vector<b2Vec2> hull(2 * welded.size());
    size_t k = 0;
    for (size_t i = 0; i < welded.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], welded[i]) <= 1.0e-7f) --k;
        hull[k++] = welded[i];
    }
    for (size_t i = welded.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], welded[i]) <= 1.0e-7f) --k;
        hull[k++] = welded[i];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    // Box2D takes at most 8 corners: drop the ones that carry the least area.
    while (hull.size() > static_cast<size_t>(b2_maxPolygonVertices)) {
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

ShapeSink::ShapeSink(Collider& c, b2Body* body, Vec2 translation, float angle, Vec2 scale)
    : collider_(c), body_(body), translation_(translation), cos_(std::cos(angle)), sin_(std::sin(angle)), angle_(angle),
      scale_(safeScale(scale.x), safeScale(scale.y)) {}

b2Vec2 ShapeSink::place(Vec2 local) const {
    Vec2 q = local * scale_;
    return {cos_ * q.x - sin_ * q.y + translation_.x, sin_ * q.x + cos_ * q.y + translation_.y};
}

void ShapeSink::box(Vec2 centre, Vec2 halfSize) {
    if (!isFinite(centre) || !isFinite(halfSize)) return;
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
    for (size_t i = 0; i < count; ++i)
        if (isFinite(points[i])) pts.push_back(place(points[i]));
    int n = convexHull(pts);
    if (n < 3 || polygonArea(pts) < kMinArea) {
        log::errorOnce("Physics: the polygon of " + pathOf(&collider_) + " has no area; it has no shape");
        return;
    }
    b2PolygonShape shape;
    shape.Set(pts.data(), n);
    add(shape);
}

void ShapeSink::edges(const Vec2* points, size_t count) {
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

// ---------------------------------------------------------------- world

PhysicsWorld& PhysicsWorld::get() {
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

PhysicsWorld::PhysicsWorld() { makeWorld(); }

void PhysicsWorld::makeWorld() {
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

void PhysicsWorld::resetState() {
    // Every object is gone by now; forget whatever still points into the old world.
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
    stepIndex_ = 0;
    world_.reset();
    makeWorld();
    registered_ = false;
}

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
        if (col->registered_) colliderDestroyed(col);
    } else if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
        if (rb->registered_) removeBody(rb);
    } else if (auto* j = dynamic_cast<Joint*>(c)) {
        if (j->registered_) jointDestroyed(j);
    }
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::addBody(Rigidbody* rb) {
    ensureRegistered();
    if (rb->registered_) return;
    rb->registered_ = true;
    rb->removed_ = false;
    rb->index_ = bodies_.size();
    bodies_.push_back(rb);

    Transform* t = rb->transform();
    Vec3 p = t->position();
    b2BodyDef d;
    d.type = rb->kinematic_ ? b2_kinematicBody : b2_dynamicBody;
    d.position.Set(p.x, p.y);
    d.angle = worldAngle(t);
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
    rb->seenVersion_ = t->poseVersion();
    rb->seenParent_ = t->parent();
    rb->seenScale_ = t->lossyScale();
    rb->depth_ = depthOf(t);
    rb->lockedPosition_ = {p.x, p.y};
    orderDirty_ = true;
    applyMass(rb);
    attachSubtree(rb);
}

void PhysicsWorld::attachSubtree(Rigidbody* rb) {
    for (Collider* c : rb->gameObject()->getComponentsInChildren<Collider>(false))
        if (c->registered_) resolveAttachment(c);
}

void PhysicsWorld::removeBody(Rigidbody* rb) {
    if (!rb->registered_) return;
    rb->registered_ = false;
    orphanManualPairs(rb);
    std::vector<Collider*> held = rb->colliders_;
    for (Collider* c : held) {
        destroyFixtures(c);
        c->attached_ = nullptr;
    }
    rb->colliders_.clear();
    if (rb->body_) {
        rb->heldVelocity_ = toVec2(rb->body_->GetLinearVelocity());
        rb->heldAngularVelocity_ = rb->body_->GetAngularVelocity();
        world_->DestroyBody(rb->body_);  // joints on it say goodbye and wait to be rebuilt
        rb->body_ = nullptr;
    }
    if (rb->index_ < bodies_.size() && bodies_[rb->index_] == rb) bodies_[rb->index_] = nullptr;
    dirty_ = true;
    // Colliders that stay in the scene move to the next body up, or become static.
    for (Collider* c : held)
        if (c->registered_ && !c->destroyPending() && c->isActiveAndEnabled()) {
            c->attached_ = findBody(c);
            if (c->attached_) c->attached_->colliders_.push_back(c);
            buildFixtures(c);
        }
}

void PhysicsWorld::forgetBody(Rigidbody* rb) {
    // Teardown from a destructor: transforms may already be gone, so nothing is rebuilt.
    rb->registered_ = false;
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
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    bool solid = false;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        if (f->GetDensity() > 0) solid = true;
    if (solid && md.mass > 0) {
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
    orphanManualPairs(rb);
    b->SetType(type);  // the contacts it drops resume without a report
    b->SetLinearVelocity(b2Vec2_zero);
    b->SetAngularVelocity(0);
    rb->hasMoveTarget_ = rb->hasMoveAngle_ = rb->moving_ = false;
    rb->lockedPosition_ = toVec2(b->GetPosition());
    b->SetAwake(true);
    applyMass(rb);
}

void PhysicsWorld::applyConstraints(Rigidbody* rb) {
    if (!rb->body_) return;
    rb->body_->SetFixedRotation(rb->freezeRotation());
    rb->lockedPosition_ = toVec2(rb->body_->GetPosition());
    applyMass(rb);
}

void PhysicsWorld::teleport(Rigidbody* rb, Vec2 position, float angle, bool writeTransform) {
    b2Body* b = rb->body_;
    if (!b || !isFinite(position) || !std::isfinite(angle)) return;
    b->SetTransform(toB2(position), nearestAngle(angle, b->GetAngle()));
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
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
    if (parent != memoParent_ || pv != memoVersion_) {
        memoParent_ = parent;
        memoVersion_ = pv;
        memoToWorld_ = parent->localToWorldMatrix();
        memoToLocal_ = glm::inverse(memoToWorld_);
        memoRotationInverse_ = glm::inverse(parent->rotation());
    }
    float z = (memoToWorld_ * Vec4(t->localPosition(), 1.0f)).z;
    Vec4 local = memoToLocal_ * Vec4(p.x, p.y, z, 1.0f);
    if (isFinite(Vec3(local))) t->setLocalPosition(Vec3(local));
    t->setLocalRotation(memoRotationInverse_ * r);
}

void PhysicsWorld::takeOut(Rigidbody* rb, const std::string& why) {
    log::error("Physics: " + pathOf(rb) + " " + why + "; it was taken out of the simulation");
    rb->removed_ = true;
    std::vector<Collider*> held = rb->colliders_;
    for (Collider* c : held) destroyFixtures(c);
    world_->DestroyBody(rb->body_);
    rb->body_ = nullptr;
    rb->heldVelocity_ = {0, 0};
    rb->heldAngularVelocity_ = 0;
    for (Collider* c : held) purgePairs(c);
}

// ---------------------------------------------------------------- colliders

Rigidbody* PhysicsWorld::findBody(const Collider* c) const {
    for (const Transform* t = c->transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->registered_) return rb;
    return nullptr;
}

void PhysicsWorld::addCollider(Collider* c) {
    ensureRegistered();
    if (c->registered_) return;
    c->registered_ = true;
    if (!c->serial_) c->serial_ = nextSerial_++;
    c->index_ = colliders_.size();
    colliders_.push_back(c);
    c->attached_ = findBody(c);
    if (c->attached_) c->attached_->colliders_.push_back(c);
    buildFixtures(c);
}

void PhysicsWorld::removeCollider(Collider* c) {
    if (!c->registered_) return;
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
        c->seenVersion_ = ct->poseVersion() - bt->poseVersion();
        if (!rb->body_) {
            applyMass(rb);
            return;  // the body is out of the simulation; so are its shapes
        }
        target = rb->body_;
        if (ct != bt) {
            Vec3 cp = ct->position(), bp = bt->position();
            float ba = worldAngle(bt);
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
    auto mine = [rb](const ManualPair& p) { return p.a->attached_ == rb || p.b->attached_ == rb; };
    for (const ManualPair& m : manualPrev_) {
        if (!mine(m)) continue;
        if (PairState* p = pairs_.find(m.key)) {
            p->manual = false;
            if (!p->touching()) {
                p->orphanUntil = stepIndex_ + 2;
                orphans_.push_back(m.key);
            }
        }
    }
    manualPrev_.erase(std::remove_if(manualPrev_.begin(), manualPrev_.end(), mine), manualPrev_.end());
}

void PhysicsWorld::forgetEventsOf(const Collider* c) {
    if (!delivering_) return;
    for (ContactEvent& e : events_)
        if (e.a == c || e.b == c) e.a = e.b = nullptr;
}

// ---------------------------------------------------------------- filtering

bool PhysicsWorld::shouldCollide(const Collider* a, const Collider* b) const {
    if (a == b) return false;
    if (!(g_layerMatrix[a->layer_] & (1u << b->layer_))) return false;
    if (!a->ignored_.empty() && !b->ignored_.empty() && ignores_.count(pairKey(a->serial_, b->serial_))) return false;
    return true;
}

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    const Collider* a = colliderOf(fa);
    const Collider* b = colliderOf(fb);
    if (!a || !b) return true;
    return shouldCollide(a, b);
}

void PhysicsWorld::setIgnore(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    if (!a->serial_) a->serial_ = nextSerial_++;
    if (!b->serial_) b->serial_ = nextSerial_++;
    uint64_t key = pairKey(a->serial_, b->serial_);
    if (ignore) {
        if (!ignores_.insert(key).second) return;
        a->ignored_.push_back(b->serial_);
        b->ignored_.push_back(a->serial_);
    } else {
        if (!ignores_.erase(key)) return;
        a->ignored_.erase(std::remove(a->ignored_.begin(), a->ignored_.end(), b->serial_), a->ignored_.end());
        b->ignored_.erase(std::remove(b->ignored_.begin(), b->ignored_.end(), a->serial_), b->ignored_.end());
    }
    for (b2Fixture* f : a->fixtures_) f->Refilter();
    for (b2Fixture* f : b->fixtures_) f->Refilter();
}

bool PhysicsWorld::isIgnored(const Collider* a, const Collider* b) const {
    if (!a || !b || !a->serial_ || !b->serial_) return false;
    return ignores_.count(pairKey(a->serial_, b->serial_)) > 0;
}

void PhysicsWorld::refilterAll() {
    for (Collider* c : colliders_)
        if (c)
            for (b2Fixture* f : c->fixtures_) f->Refilter();
}

// ---------------------------------------------------------------- sync with transforms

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
        if (p.x != bp.x || p.y != bp.y || std::fabs(a - b->GetAngle()) > 1.0e-6f) {
            b->SetTransform({p.x, p.y}, a);
            if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
            rb->lockedPosition_ = {p.x, p.y};
        }
        rb->seenVersion_ = v;
        rb->seenParent_ = parent;
        Vec3 s = t->lossyScale();
        if (s != rb->seenScale_) {
            rb->seenScale_ = s;
            std::vector<Collider*> held = rb->colliders_;
            for (Collider* c : held) rebuild(c);
        }
    }
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        if (!c) continue;
        GameObject* g = c->gameObject();
        const int layer = clampLayerIndex(g->layer);
        if (layer != c->layer_) {
            c->layer_ = layer;
            for (b2Fixture* f : c->fixtures_) f->Refilter();
        }
        bool changed = c->isTrigger != c->builtTrigger_ || c->offset != c->builtOffset_ || c->shapeFieldsChanged();
        Transform* ct = c->transform();
        if (Rigidbody* rb = c->attached_) {
            Transform* bt = rb->transform();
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
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::addJoint(Joint* j) {
    ensureRegistered();
    if (j->registered_) return;
    j->registered_ = true;
    j->broken_ = false;
    j->index_ = joints_.size();
    joints_.push_back(j);
    if (!j->pending_) {
        j->pending_ = true;
        pendingJoints_.push_back(j);
    }
}

void PhysicsWorld::removeJoint(Joint* j) {
    if (j->joint_) {
        world_->DestroyJoint(j->joint_);
        j->joint_ = nullptr;
    }
    j->pending_ = false;
    std::replace(pendingJoints_.begin(), pendingJoints_.end(), j, static_cast<Joint*>(nullptr));
    if (!j->registered_) return;
    j->registered_ = false;
    if (j->index_ < joints_.size() && joints_[j->index_] == j) joints_[j->index_] = nullptr;
    dirty_ = true;
}

void PhysicsWorld::jointDestroyed(Joint* j) { removeJoint(j); }

void PhysicsWorld::SayGoodbye(b2Joint* joint) {
    auto* j = reinterpret_cast<Joint*>(joint->GetUserData().pointer);
    if (!j) return;
    // One of its bodies is going. Should it be the connected one for good, the joint holds
    // the same anchor to the world instead.
    b2Body* a = joint->GetBodyA();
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
    if (!isFinite(j->anchor) || !isFinite(j->connectedAnchor)) {
        log::errorOnce("Physics: the joint on " + pathOf(j) + " has a non-finite anchor; 0 is used");
        if (!isFinite(j->anchor)) j->anchor = Vec3(0);
        if (!isFinite(j->connectedAnchor)) j->connectedAnchor = Vec3(0);
    }
    const Vec3 anchor = j->anchor;
    const float sign = j->axisSign();
    const bool anchorsKept = anchor == j->frameAnchor_ &&
                             (j->autoConfigureConnectedAnchor || j->connectedAnchor == j->frameConnectedAnchor_) &&
                             sign == j->frameAxisSign_;
    if (j->hasFrame_ && connId == j->frameConnectedId_ && anchorsKept) {
        // Rebuilt after a body came back: the rest pose stays the one first taken.
    } else if (!conn && j->hasWorldFrame_ && j->frameConnectedId_ != 0 && anchorsKept) {
        j->frame_ = j->worldFrame_;
        j->frameConnectedId_ = 0;
    } else {
        Transform* ot = own->transform();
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
        f.referenceAngle = ob->GetAngle() - cb->GetAngle();
        j->frame_ = f;
        j->hasFrame_ = true;
        j->hasWorldFrame_ = false;
        j->frameConnectedId_ = connId;
        j->frameAnchor_ = anchor;
        j->frameConnectedAnchor_ = j->connectedAnchor;
        j->frameAxisSign_ = sign;
    }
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
    const float invDt = 1.0f / dt;
    for (size_t i = 0; i < joints_.size(); ++i) {
        Joint* j = joints_[i];
        if (!j || !j->joint_) continue;
        const bool forceLimited = std::isfinite(j->breakForce);
        const bool torqueLimited = std::isfinite(j->breakTorque);
        if (!forceLimited && !torqueLimited) continue;
        b2Joint* bj = j->joint_;
        const float force = bj->GetReactionForce(invDt).Length();
        const float torque = std::fabs(bj->GetReactionTorque(invDt));
        if ((forceLimited && force > j->breakForce) || (torqueLimited && torque > j->breakTorque)) {
            world_->DestroyJoint(bj);
            j->joint_ = nullptr;
            j->broken_ = true;
            j->pending_ = false;
            broken_.push_back({Ref<Joint>(j), force});
        }
    }
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::step(float dt) {
    if (inStep_ || delivering_) {
        log::errorOnce("Physics: a step was asked for from inside a physics report; it was skipped");
        return;
    }
    if (!(dt > 0) || !std::isfinite(dt)) return;
    ++stepIndex_;
    Vec3 g = Physics::gravity;
    if (!isFinite(g) || glm::length(Vec2(g)) > kMaxSpeed) g = Vec3(0, -20, 0);
    world_->SetGravity({g.x, g.y});

    syncTransforms();
    buildPendingJoints();
    prepareBodies(dt);
    driveJoints(dt);

    events_.clear();
    begun_.clear();
    inStep_ = true;
    world_->Step(dt, std::clamp(Physics::velocityIterations, 1, 100), std::clamp(Physics::positionIterations, 1, 100));
    inStep_ = false;

    finishBodies(dt);
    manualTriggerPass();
    checkJointBreaks(dt);
    collectStays();
    expireOrphans();
    deliver();
    deliverJointBreaks();
    compact();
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
                float fMax = kMaxSpeed * m / dt;
                float len = glm::length(f);
                if (len > fMax) f *= fMax / len;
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
            b->SetLinearVelocity((1.0f / dt) * (target - p));
            b->SetAngularVelocity((targetAngle - angle) / dt);
            b->SetAwake(true);
            rb->moveTarget_ = toVec2(target);
            rb->moveAngle_ = targetAngle;
            rb->moving_ = true;
            rb->hasMoveTarget_ = rb->hasMoveAngle_ = false;
        }
        rb->force_ = {0, 0};
        rb->torque_ = 0;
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
            takeOut(rb, "went non-finite");
            continue;
        }
        if (std::fabs(p.x) > limit || std::fabs(p.y) > limit) {
            takeOut(rb, "left the world at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
            continue;
        }
        if (b->GetType() == b2_dynamicBody) {
            float w = b->GetAngularVelocity();
            if (std::fabs(w) > rb->maxAngularVelocity_) b->SetAngularVelocity(std::copysign(rb->maxAngularVelocity_, w));
            const bool fx = hasFlag(rb->constraints_, RigidbodyConstraints::FreezePositionX);
            const bool fy = hasFlag(rb->constraints_, RigidbodyConstraints::FreezePositionY);
            if (fx || fy) {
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
        if (rb && rb->wrote_) rb->seenVersion_ = rb->transform()->poseVersion();
    }
}

// ---------------------------------------------------------------- contacts

void PhysicsWorld::snapshot(b2Contact* contact, ContactEvent& e, bool withPoints) {
    b2Body* ba = contact->GetFixtureA()->GetBody();
    b2Body* bb = contact->GetFixtureB()->GetBody();
    e.pointCount = 0;
    b2Vec2 at = 0.5f * (ba->GetWorldCenter() + bb->GetWorldCenter());
    if (withPoints) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        e.pointCount = std::min(contact->GetManifold()->pointCount, 2);
        e.normal = wm.normal;
        for (int i = 0; i < e.pointCount; ++i) {
            e.points[i] = wm.points[i];
            e.separations[i] = wm.separations[i];
        }
        if (e.pointCount > 0) at = e.points[0];
    }
    e.relativeVelocity = ba->GetLinearVelocityFromWorldPoint(at) - bb->GetLinearVelocityFromWorldPoint(at);
}

void PhysicsWorld::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider* a = colliderOf(fa);
    Collider* b = colliderOf(fb);
    if (!a || !b) return;
    const bool sensor = fa->IsSensor() || fb->IsSensor();
    if (!sensor) {
        contact->SetFriction(combine(a->material.friction, a->material.frictionCombine, b->material.friction,
                                     b->material.frictionCombine));
        contact->SetRestitution(combine(a->material.bounciness, a->material.bounceCombine, b->material.bounciness,
                                        b->material.bounceCombine));
    }
    begun_.push_back(contact);
    const uint64_t key = pairKey(a->serial_, b->serial_);
    PairState* p = pairs_.insert(key);
    if (!p->a) {
        p->a = a->serial_ < b->serial_ ? a : b;
        p->b = a->serial_ < b->serial_ ? b : a;
        p->sensor = sensor;
    }
    const bool was = p->touching();
    ++p->contacts;
    if (was) return;
    if (p->orphanUntil >= 0) {
        p->orphanUntil = -1;
        if (p->sensor == sensor) return;  // the same touch, resumed after a rebuild
    }
    p->sensor = sensor;
    ContactEvent e;
    e.kind = sensor ? ContactEvent::TriggerEnter : ContactEvent::CollisionEnter;
    e.a = a;
    e.b = b;
    if (!sensor) snapshot(contact, e, true);
    events_.push_back(e);
}

void PhysicsWorld::EndContact(b2Contact* contact) {
    Collider* a = colliderOf(contact->GetFixtureA());
    Collider* b = colliderOf(contact->GetFixtureB());
    if (delivering_)
        for (ContactEvent& e : events_)
            if (e.contact == contact) e.contact = nullptr;
    if (!a || !b) return;
    const uint64_t key = pairKey(a->serial_, b->serial_);
    PairState* p = pairs_.find(key);
    if (!p) return;
    if (p->contacts > 0) --p->contacts;
    if (p->touching()) return;
    if (!inStep_) {
        // Dropped by a rebuild, a type switch or a removal, not by the bodies parting.
        if (p->orphanUntil < 0) orphans_.push_back(key);
        p->orphanUntil = stepIndex_ + 2;
        return;
    }
    const bool sensor = p->sensor;
    pairs_.erase(key);
    ContactEvent e;
    e.kind = sensor ? ContactEvent::TriggerExit : ContactEvent::CollisionExit;
    e.a = a;
    e.b = b;
    if (!sensor) snapshot(contact, e, false);
    events_.push_back(e);
}

void PhysicsWorld::collectStays() {
    std::sort(begun_.begin(), begun_.end());
    for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        if (!fa->GetBody()->IsAwake() && !fb->GetBody()->IsAwake()) continue;
        if (!begun_.empty() && std::binary_search(begun_.begin(), begun_.end(), c)) continue;
        Collider* a = colliderOf(fa);
        Collider* b = colliderOf(fb);
        if (!a || !b) continue;
        if (a->multiFixture_ || b->multiFixture_) {
            // One report per pair of colliders, however many of their pieces touch.
            PairState* p = pairs_.find(pairKey(a->serial_, b->serial_));
            if (!p || p->stayStep == stepIndex_) continue;
            p->stayStep = stepIndex_;
        }
        ContactEvent e;
        const bool sensor = fa->IsSensor() || fb->IsSensor();
        e.kind = sensor ? ContactEvent::TriggerStay : ContactEvent::CollisionStay;
        e.a = a;
        e.b = b;
        e.contact = sensor ? nullptr : c;
        events_.push_back(e);
    }
}

// Fixtures overlapping a kinematic body's fixture, for the overlaps Box2D leaves out.
struct PhysicsWorld::ManualOverlap : b2QueryCallback {
    PhysicsWorld* world;
    b2Fixture* fixture;
    Collider* collider;
    std::vector<ManualPair>* out;
    bool ReportFixture(b2Fixture* g) override {
        b2Body* gb = g->GetBody();
        if (gb == fixture->GetBody() || gb->GetType() == b2_dynamicBody) return true;
        if (!fixture->IsSensor() && !g->IsSensor()) return true;
        Collider* other = colliderOf(g);
        if (!other || other == collider) return true;
        // Two kinematic bodies: counted from the lower serial's side only.
        if (gb->GetType() == b2_kinematicBody && other->serial_ < collider->serial_) return true;
        if (!world->shouldCollide(collider, other)) return true;
        if (!b2TestOverlap(fixture->GetShape(), 0, g->GetShape(), 0, fixture->GetBody()->GetTransform(), gb->GetTransform()))
            return true;
        bool lower = collider->serial_ < other->serial_;
        out->push_back({pairKey(collider->serial_, other->serial_), lower ? collider : other, lower ? other : collider});
        return true;
    }
};

void PhysicsWorld::manualTriggerPass() {
    // Box2D makes no contacts between bodies that are both non-dynamic; triggers still
    // report those overlaps when one side is kinematic (a projectile, an editor item).
    manualNow_.clear();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        if (!rb || !rb->body_ || rb->body_->GetType() != b2_kinematicBody) continue;
        for (b2Fixture* f = rb->body_->GetFixtureList(); f; f = f->GetNext()) {
            ManualOverlap q;
            q.world = this;
            q.fixture = f;
            q.collider = colliderOf(f);
            q.out = &manualNow_;
            if (!q.collider) continue;
            world_->QueryAABB(&q, f->GetAABB(0));
        }
    }
    if (manualNow_.empty() && manualPrev_.empty()) return;
    std::sort(manualNow_.begin(), manualNow_.end());
    manualNow_.erase(std::unique(manualNow_.begin(), manualNow_.end(),
                                 [](const ManualPair& x, const ManualPair& y) { return x.key == y.key; }),
                     manualNow_.end());
    size_t i = 0, k = 0;
    auto enter = [&](const ManualPair& m) {
        PairState* p = pairs_.insert(m.key);
        if (!p->a) {
            p->a = m.a;
            p->b = m.b;
            p->sensor = true;
        }
        bool was = p->touching();
        p->manual = true;
        if (was) return;
        if (p->orphanUntil >= 0 && p->sensor) {
            p->orphanUntil = -1;
            return;
        }
        p->orphanUntil = -1;
        p->sensor = true;
        ContactEvent e;
        e.kind = ContactEvent::TriggerEnter;
        e.a = m.a;
        e.b = m.b;
        events_.push_back(e);
    };
    auto leave = [&](const ManualPair& m) {
        PairState* p = pairs_.find(m.key);
        if (!p) return;
        p->manual = false;
        if (p->touching()) return;
        pairs_.erase(m.key);
        ContactEvent e;
        e.kind = ContactEvent::TriggerExit;
        e.a = m.a;
        e.b = m.b;
        events_.push_back(e);
    };
    auto stay = [&](const ManualPair& m) {
        ContactEvent e;
        e.kind = ContactEvent::TriggerStay;
        e.a = m.a;
        e.b = m.b;
        events_.push_back(e);
    };
    while (i < manualNow_.size() || k < manualPrev_.size()) {
        if (k == manualPrev_.size() || (i < manualNow_.size() && manualNow_[i].key < manualPrev_[k].key)) {
            enter(manualNow_[i++]);
        } else if (i == manualNow_.size() || manualPrev_[k].key < manualNow_[i].key) {
            leave(manualPrev_[k++]);
        } else {
            stay(manualNow_[i]);
            ++i;
            ++k;
        }
    }
    manualPrev_.swap(manualNow_);
}

void PhysicsWorld::expireOrphans() {
    size_t keep = 0;
    for (uint64_t key : orphans_) {
        PairState* p = pairs_.find(key);
        if (!p || p->orphanUntil < 0) continue;
        if (p->touching()) {
            p->orphanUntil = -1;
            continue;
        }
        if (p->orphanUntil <= stepIndex_) {
            pairs_.erase(key);  // it did not come back: dropped without a report
            continue;
        }
        orphans_[keep++] = key;
    }
    orphans_.resize(keep);
}

// ---------------------------------------------------------------- delivery

namespace {
template <class F>
void eachReceiver(GameObject* g, F&& fn) {
    if (!g || g->destroyPending() || !g->activeInHierarchy()) return;
    const auto& comps = g->components();
    const size_t n = comps.size();
    // Components added by a report do not hear the report that made them.
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->awakened() || c->destroyPending()) continue;
        fn(c);
    }
}
}  // namespace

void PhysicsWorld::deliverCollision(ContactEvent& e, bool flip) {
    Collider* self = flip ? e.b : e.a;
    Collider* other = flip ? e.a : e.b;
    if (!self || !other) return;
    Collision col;
    col.thisCollider = self;
    col.collider = other;
    col.rigidbody = other->attached_;
    col.event_ = &e;
    col.flip_ = flip;
    col.resolved_ = false;
    const ContactEvent::Kind kind = e.kind;
    auto call = [&](Component* c) {
        switch (kind) {
            case ContactEvent::CollisionEnter: c->onCollisionEnter(col); break;
            case ContactEvent::CollisionStay: c->onCollisionStay(col); break;
            default: c->onCollisionExit(col); break;
        }
    };
    GameObject* own = self->gameObject();
    eachReceiver(own, call);
    // The collider may have gone meanwhile; its body's object hears it only if not.
    if (!(flip ? e.b : e.a)) return;
    if (Rigidbody* rb = self->attached_; rb && rb->gameObject() != own) eachReceiver(rb->gameObject(), call);
}

void PhysicsWorld::deliverTrigger(Collider* self, Collider* other, ContactEvent::Kind kind) {
    if (!self || !other) return;
    auto call = [&](Component* c) {
        switch (kind) {
            case ContactEvent::TriggerEnter: c->onTriggerEnter(other); break;
            case ContactEvent::TriggerStay: c->onTriggerStay(other); break;
            default: c->onTriggerExit(other); break;
        }
    };
    GameObject* own = self->gameObject();
    Rigidbody* rb = self->attached_;
    GameObject* bodyObject = rb && rb->gameObject() != own ? rb->gameObject() : nullptr;
    Ref<GameObject> bodyRef(bodyObject);
    eachReceiver(own, call);
    if (bodyRef) eachReceiver(bodyRef.get(), call);
}

void PhysicsWorld::deliver() {
    if (events_.empty()) return;
    delivering_ = true;
    for (size_t i = 0; i < events_.size(); ++i) {
        ContactEvent& e = events_[i];
        if (!e.a || !e.b) continue;
        switch (e.kind) {
            case ContactEvent::CollisionEnter:
            case ContactEvent::CollisionStay:
            case ContactEvent::CollisionExit:
                deliverCollision(e, false);
                deliverCollision(e, true);
                break;
            default: {
                Collider* a = e.a;
                Collider* b = e.b;
                deliverTrigger(a, b, e.kind);
                if (events_[i].a && events_[i].b) deliverTrigger(b, a, e.kind);
                break;
            }
        }
    }
    delivering_ = false;
    events_.clear();
}

void PhysicsWorld::deliverJointBreaks() {
    if (broken_.empty()) return;
    std::vector<Broken> broken;
    broken.swap(broken_);
    for (const Broken& br : broken) {
        Joint* j = br.joint.get();
        if (!j) continue;
        eachReceiver(j->gameObject(), [&](Component* c) { c->onJointBreak(br.force); });
        if (Joint* still = br.joint.get(); still && !still->destroyPending()) World::get().destroyNow(still);
    }
}

// ---------------------------------------------------------------- Collision

GameObject* Collision::gameObject() const {
    if (rigidbody) return rigidbody->gameObject();
    return collider ? collider->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    GameObject* g = gameObject();
    return g ? g->transform() : nullptr;
}

Collision::Collision(const Collision& o) { *this = o; }

Collision& Collision::operator=(const Collision& o) {
    if (this == &o) return *this;
    o.resolve();
    collider = o.collider;
    rigidbody = o.rigidbody;
    thisCollider = o.thisCollider;
    event_ = nullptr;
    flip_ = o.flip_;
    resolved_ = true;
    count_ = o.count_;
    relativeVelocity_ = o.relativeVelocity_;
    points_[0] = o.points_[0];
    points_[1] = o.points_[1];
    return *this;
}

void Collision::resolve() const {
    if (resolved_) return;
    resolved_ = true;
    count_ = 0;
    relativeVelocity_ = Vec3(0);
    const ContactEvent* e = event_;
    if (!e) return;
    ContactEvent live;
    if (e->kind == ContactEvent::CollisionStay) {
        if (!e->contact) return;
        PhysicsWorld::get().snapshot(e->contact, live, true);
        e = &live;
    }
    const float side = flip_ ? 1.0f : -1.0f;  // normals point toward this side
    count_ = e->pointCount;
    for (int i = 0; i < count_; ++i) {
        ContactPoint& p = points_[i];
        p.point = physics_detail::toVec3(e->points[i]);
        p.normal = physics_detail::toVec3(side * e->normal);
        p.separation = e->separations[i];
        p.thisCollider = thisCollider;
        p.otherCollider = collider;
    }
    relativeVelocity_ = physics_detail::toVec3(flip_ ? -e->relativeVelocity : e->relativeVelocity);
}

Vec3 Collision::relativeVelocity() const {
    resolve();
    return relativeVelocity_;
}

int Collision::contactCount() const {
    resolve();
    return count_;
}

const ContactPoint& Collision::getContact(int index) const {
    static const ContactPoint kNone{};
    resolve();
    return index >= 0 && index < count_ ? points_[index] : kNone;
}

std::span<const ContactPoint> Collision::contacts() const {
    resolve();
    return {points_, static_cast<size_t>(count_)};
}

}  // namespace td
