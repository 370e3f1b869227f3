#pragma once
// The Box2D world behind the physics components: one per run, stepped in the engine's fixed
// step, with contact and joint-break reports delivered after each step. Engine use; the
// game reaches physics through the components and Physics.
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/World.h"
#include "engine/physics/Physics.h"

namespace td {

namespace physics_detail {

// One report, recorded during or after the step and delivered once the step is over.
struct ContactEvent {
    enum Kind : uint8_t { CollisionEnter, CollisionStay, CollisionExit, TriggerEnter, TriggerStay, TriggerExit };
    Kind kind = CollisionEnter;
    Collider* a = nullptr;  // nulled when the collider goes away before delivery
    Collider* b = nullptr;
    // Stay: read lazily; nulled when Box2D drops the contact before delivery.
    b2Contact* contact = nullptr;
    // Enter and exit: taken when the contact began (before the impact was solved) or ended.
    int pointCount = 0;
    b2Vec2 points[2];
    float separations[2] = {0, 0};
    b2Vec2 normal{0, 0};  // from a toward b
    b2Vec2 relativeVelocity{0, 0};  // a's velocity minus b's at the first point
};

// What is known about one pair of colliders: how many Box2D contacts of theirs touch,
// whether the kinematic overlap pass sees them, and whether a dropped contact may resume
// without a report (fixtures rebuilt, body type switched).
struct PairState {
    uint64_t key = 0;
    Collider* a = nullptr;  // lower serial
    Collider* b = nullptr;
    int contacts = 0;
    bool manual = false;
    bool sensor = false;
    int64_t orphanUntil = -1;
    int64_t stayStep = -1;
    bool touching() const { return contacts > 0 || manual; }
};

// Open addressing on the pair key, so steady stepping allocates nothing.
class PairTable {
public:
    PairState* find(uint64_t key);
    // The existing state or a fresh one.
    PairState* insert(uint64_t key);
    void erase(uint64_t key);
    template <class F>
    void eraseIf(F pred) {
        for (Slot& s : slots_)
            if (s.state.key != kEmpty && s.state.key != kDead && pred(s.state)) {
                s.state.key = kDead;
                --count_;
                ++dead_;
            }
    }
    void clear();
    size_t size() const { return count_; }

private:
    static constexpr uint64_t kEmpty = 0;
    static constexpr uint64_t kDead = ~0ull;
    struct Slot {
        PairState state;
    };
    size_t probe(uint64_t key) const;
    void grow();
    std::vector<Slot> slots_;
    std::vector<Slot> spare_;  // the storage of the rehash before, reused by the next one
    size_t count_ = 0, dead_ = 0;
};

// Turns a collider's shape, given in its object's local space, into fixtures on a body:
// applies the object's scale and its pose relative to the body, and refuses shapes Box2D
// cannot take (too small, degenerate, non-finite).
class ShapeSink {
public:
    ShapeSink(Collider& c, b2Body* body, Vec2 translation, float angle, Vec2 scale);
    Vec2 scale() const { return scale_; }
    // Axis-aligned in the object's space.
    void box(Vec2 centre, Vec2 halfSize);
    // `radius` is in world units (the caller applies its own scale rule).
    void circle(Vec2 centre, float radius);
    void polygon(const Vec2* points, size_t count);
    void edges(const Vec2* points, size_t count);
    int fixtureCount() const { return count_; }

private:
    b2Vec2 place(Vec2 local) const;
    void add(const b2Shape& shape);
    Collider& collider_;
    b2Body* body_;
    Vec2 translation_;
    float cos_, sin_, angle_;
    Vec2 scale_;
    int count_ = 0;
};

}  // namespace physics_detail

class PhysicsWorld final : public EngineSystem,
                           public b2ContactListener,
                           public b2ContactFilter,
                           public b2DestructionListener {
public:
    // Made on first use and kept for the whole run (never freed, so components torn down at
    // exit can still reach it).
    static PhysicsWorld& get();
    // Registers with the engine's frame (again after a reset).
    void ensureRegistered();
    // Bodies in the simulation now (the frame-time overlay shows it).
    size_t bodyCount() const;

    void physicsStep(float dt) override { step(dt); }
    // One step of `dt` seconds with reports (the benchmark and tests may call it directly).
    void step(float dt);
    void componentDestroyed(Component* c) override;

    b2World& world() { return *world_; }
    int64_t stepIndex() const { return stepIndex_; }

    // ---- used by the components ----
    void addBody(Rigidbody* rb);
    void removeBody(Rigidbody* rb);
    // Teardown from a destructor (transforms may be gone).
    void forgetBody(Rigidbody* rb);
    void addCollider(Collider* c);
    void removeCollider(Collider* c);
    void colliderDestroyed(Collider* c);
    void forgetCollider(Collider* c);
    void addJoint(Joint* j);
    void removeJoint(Joint* j);
    void jointDestroyed(Joint* j);
    // Mass and inertia from the body's solid fixtures, scaled to its mass setting.
    void applyMass(Rigidbody* rb);
    void setKinematic(Rigidbody* rb, bool kinematic);
    void applyConstraints(Rigidbody* rb);
    void teleport(Rigidbody* rb, Vec2 position, float angle, bool writeTransform);
    // Brings bodies and colliders up to date with transforms and fields changed by code.
    void syncTransforms();
    // The sync a query does first (Physics::autoSyncTransforms): only when a transform with
    // a body or collider, or one above it, moved since the last sync or step.
    void syncForQuery();
    void buildPendingJoints();
    void setIgnore(Collider* a, Collider* b, bool ignore);
    bool isIgnored(const Collider* a, const Collider* b) const;
    void refilterAll();
    bool shouldCollide(const Collider* a, const Collider* b) const;
    void deliverTrigger(Collider* self, Collider* other, physics_detail::ContactEvent::Kind kind);
    Bounds boundsOf(const Collider* c);
    // The bodies, colliders and joints let go of what they held in the Box2D world, every
    // list and memo of it is emptied, and a fresh Box2D world stands in its place.
    void forgetWorld();
    // Forgets every body, collider and joint and starts a fresh Box2D world (World::reset).
    void resetState();
    // A fresh Box2D world with every live body, collider and joint made again in scene
    // hierarchy order (collider serials renumbered in that order): from here it steps as a
    // world that never held anything else would. Contacts start anew (touching pairs report
    // an enter again). Not from inside a step.
    void restart();
    // A fingerprint of every moving body's place and motion (exact bits, body order).
    uint64_t stateHash();

    // ---- queries ----
    struct TriggerRayCollector;
    std::vector<Collider*> overlapCircle(Vec2 centre, float radius, uint32_t mask, bool triggers);
    void overlapCircle(Vec2 centre, float radius, uint32_t mask, bool triggers, std::vector<Collider*>& out);
    bool rayCastTriggers(Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask, RaycastHit& hit);
    bool rayCast(Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask, bool triggers, RaycastHit& hit);
    std::vector<RaycastHit> rayCastAll(Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask, bool triggers);
    // The same into `out` (emptied first); the hits gather in a buffer the world keeps.
    void rayCastAll(Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask, bool triggers,
                    std::vector<RaycastHit>& out);
    std::vector<Collider*> pointQuery(Vec2 point, uint32_t mask, bool triggers);
    std::vector<Collider*> overlapCollider(const Collider* c, uint32_t mask, bool triggers);

    // Reads a contact's points, normal and relative velocity into `e`.
    static void snapshot(b2Contact* contact, physics_detail::ContactEvent& e, bool withPoints);

    // Box2D callbacks.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

private:
    struct ManualPair {
        uint64_t key;
        Collider* a;
        Collider* b;
        bool operator<(const ManualPair& o) const { return key < o.key; }
    };
    struct ManualOverlap;
    struct QueryCollector;
    struct RayCollector;
    // Every hit of the ray being cast (rayCastAll), with its collider's serial.
    std::vector<std::pair<RaycastHit, uint32_t>> rayHits_;
    // Casts one ray into `r`; false when the ray is degenerate or hit nothing.
    bool castRay(Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask, bool triggers, bool all,
                 RayCollector& r);

    PhysicsWorld();
    void makeWorld();
    void compact();
    void sortBodies();
    void resolveAttachment(Collider* c);
    Rigidbody* findBody(const Collider* c) const;
    void buildFixtures(Collider* c);
    void destroyFixtures(Collider* c);
    void rebuild(Collider* c);
    void attachSubtree(Rigidbody* rb);
    void purgePairs(const Collider* c);
    void orphanManualPairs(const Rigidbody* rb);
    bool buildJoint(Joint* j);
    void prepareBodies(float dt);
    void driveJoints(float dt);
    void finishBodies(float dt);
    void takeOut(Rigidbody* rb, const std::string& why);
    void writeBack(Rigidbody* rb);
    void manualTriggerPass();
    void checkJointBreaks(float dt);
    void collectStays();
    void expireOrphans();
    void deliver();
    void deliverJointBreaks();
    void deliverCollision(physics_detail::ContactEvent& e, bool flip);
    void forgetEventsOf(const Collider* c);
    bool accepts(const Collider* c, uint32_t mask, bool triggers) const;

    std::unique_ptr<b2World> world_;
    b2Body* ground_ = nullptr;
    bool registered_ = false;
    bool inStep_ = false;
    bool delivering_ = false;
    int64_t stepIndex_ = 0;
    uint32_t nextSerial_ = 1;
    uint32_t queryStamp_ = 0;
    uint64_t syncedPoses_ = ~uint64_t(0);  // Transform::watchedPoseChanges() when last in step
    bool orderDirty_ = false;

    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<Joint*> joints_;
    std::vector<Joint*> pendingJoints_;
    bool dirty_ = false;

    physics_detail::PairTable pairs_;
    std::vector<uint64_t> orphans_;
    std::unordered_set<uint64_t> ignores_;

    std::vector<physics_detail::ContactEvent> events_;
    std::vector<b2Contact*> begun_;
    std::vector<ManualPair> manualNow_, manualPrev_;
    struct Broken {
        Ref<Joint> joint;
        float force;
    };
    std::vector<Broken> broken_;

    // The last parent whose matrices writeBack worked out.
    const Transform* memoParent_ = nullptr;
    uint64_t memoVersion_ = 0;
    Mat4 memoToWorld_{1.0f}, memoToLocal_{1.0f};
    Quat memoRotationInverse_{1, 0, 0, 0};
};

namespace physics_detail {
// Bit b of row a: layers a and b collide.
extern uint32_t g_layerMatrix[32];
inline uint64_t pairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}
inline int clampLayerIndex(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }
inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 toVec2(const b2Vec2& v) { return {v.x, v.y}; }
inline Vec3 toVec3(const b2Vec2& v, float z = 0) { return {v.x, v.y, z}; }
// The angle nearest `reference` that points the same way as `angle` (radians).
float nearestAngle(float angle, float reference);
// The world-space angle of a transform about z, radians.
float worldAngle(const Transform* t);
}  // namespace physics_detail

}  // namespace td
