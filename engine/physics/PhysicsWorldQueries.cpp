// Queries of the world: overlaps, points and rays.
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsWorldInternal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace td {

using namespace physics_detail;

// Answers overlap, point and ray queries by letting Box2D find candidate fixtures and collecting
// the matching colliders in callbacks. The collectors filter candidates through accepts, and the
// results are then put in a fixed order, with serials settling ties. A collider can own several
// fixtures, so the queries that return lists mark it with a fresh queryStamp_ to list it once.
// That stamp and the rayHits_ buffer belong to the world and are shared between calls, so these
// queries must not run at the same time on several threads.
bool PhysicsWorld::accepts(const Collider* c, uint32_t mask, bool triggers) const {
    if (!c || !c->registered_) return false;
    if (c->isTrigger && !triggers) return false;
    // The layer is read from the game object at the time of the query and clamped to keep the
    // shift within the mask's 32 bits.
    return (mask & (1u << clampLayerIndex(c->gameObject()->layer))) != 0;
}

struct PhysicsWorld::QueryCollector : b2QueryCallback {
    const PhysicsWorld* world;
    uint32_t mask;
    bool triggers;
    uint32_t stamp;
    const b2Shape* shape = nullptr;  // with a shape: exact overlap; without: point test
    b2Transform shapeXf;
    b2Vec2 point{0, 0};
    std::vector<Collider*>* out = nullptr;
    bool ReportFixture(b2Fixture* f) override {
        auto* c = reinterpret_cast<Collider*>(f->GetUserData().pointer);
        // The cheap tests come first: a collider already listed under this stamp skips the shape
        // test. Returning true carries on with the query.
        if (!c || c->queryStamp_ == stamp || !world->accepts(c, mask, triggers)) return true;
        bool hit = shape ? b2TestOverlap(shape, 0, f->GetShape(), 0, shapeXf, f->GetBody()->GetTransform())
                         : f->TestPoint(point);
        if (!hit) return true;
        // Stamped on a hit alone, so a piece that misses does not hide another piece of the same
        // collider that would hit.
        c->queryStamp_ = stamp;
        out->push_back(c);
        return true;
    }
};

std::vector<Collider*> PhysicsWorld::overlapCircle(Vec2 centre, float radius, uint32_t mask, bool triggers) {
    std::vector<Collider*> out;
    overlapCircle(centre, radius, mask, triggers, out);
    return out;
}

void PhysicsWorld::overlapCircle(Vec2 centre, float radius, uint32_t mask, bool triggers, std::vector<Collider*>& out) {
    // Cleared before the checks, so bad input leaves an empty list and not the results of an
    // earlier call.
    out.clear();
    if (!isFinite(centre) || !std::isfinite(radius) || radius < 0) return;
    syncForQuery();
    b2CircleShape circle;
    circle.m_p.Set(centre.x, centre.y);
    circle.m_radius = radius;
    QueryCollector q;
    q.world = this;
    q.mask = mask;
    q.triggers = triggers;
    // A new number for this query, so marks left by earlier ones do not count.
    q.stamp = ++queryStamp_;
    q.shape = &circle;
    // The circle's centre is already given in world coordinates, so its transform must be the
    // identity.
    q.shapeXf.SetIdentity();
    q.out = &out;
    b2AABB box;
    box.lowerBound.Set(centre.x - radius, centre.y - radius);
    box.upperBound.Set(centre.x + radius, centre.y + radius);
    world_->QueryAABB(&q, box);
    // Box2D reports in the order of its tree, which shifts as bodies move; sorting by serial gives
    // a repeatable result.
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->serial_ < b->serial_; });
}

std::vector<Collider*> PhysicsWorld::pointQuery(Vec2 point, uint32_t mask, bool triggers) {
    if (!isFinite(point)) return {};
    syncForQuery();
    std::vector<Collider*> found;
    QueryCollector q;
    q.out = &found;
    q.world = this;
    q.mask = mask;
    q.triggers = triggers;
    q.stamp = ++queryStamp_;
    // The collector's shape stays null, which selects the exact point test.
    q.point.Set(point.x, point.y);
    b2AABB box;
    // The small box around the point just gathers candidates; TestPoint then decides with the
    // point itself.
    box.lowerBound.Set(point.x - 1.0e-4f, point.y - 1.0e-4f);
    box.upperBound.Set(point.x + 1.0e-4f, point.y + 1.0e-4f);
    world_->QueryAABB(&q, box);
    // Nearest the camera (which looks along +z) first.
    std::vector<std::pair<float, Collider*>> byDepth;
    byDepth.reserve(found.size());
    // Smaller z is nearer. A collider at z 2 with offset -3 sorts as -1 and comes before one at 0.
    // Equal depths fall back to the serial.
    for (Collider* c : found) byDepth.emplace_back(c->transform()->position().z + c->offset.z, c);
    std::sort(byDepth.begin(), byDepth.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second->serial_ < b.second->serial_);
    });
    std::vector<Collider*> out;
    out.reserve(byDepth.size());
    for (auto& [z, c] : byDepth) out.push_back(c);
    return out;
}

// Tests each child shape of the collider's own fixtures against the fixtures near it. One stamp
// covers all these queries, so a collider touched by several pieces is listed once.
std::vector<Collider*> PhysicsWorld::overlapCollider(const Collider* c, uint32_t mask, bool triggers) {
    if (!c) return {};
    // With automatic syncing off, the answer is for where the bodies were last placed.
    if (Physics::autoSyncTransforms) syncTransforms();
    if (!c->registered_ || c->fixtures_.empty()) return {};
    const Rigidbody* ownBody = c->attachedRigidbody();
    const uint32_t stamp = ++queryStamp_;
    std::vector<Collider*> out;
    for (b2Fixture* mine : c->fixtures_) {
        const b2Shape* shape = mine->GetShape();
        const b2Transform& xf = mine->GetBody()->GetTransform();
        for (int32 child = 0; child < shape->GetChildCount(); ++child) {
            b2AABB box;
            shape->ComputeAABB(&box, xf, child);
            struct Collector : b2QueryCallback {
                const PhysicsWorld* world;
                const Collider* self;
                const Rigidbody* ownBody;
                const b2Shape* shape;
                int32 child;
                b2Transform xf;
                uint32_t mask, stamp;
                bool triggers;
                std::vector<Collider*>* out;
                bool ReportFixture(b2Fixture* f) override {
                    Collider* other = colliderOf(f);
                    if (!other || other == self || other->queryStamp_ == stamp) return true;
                    if (!world->accepts(other, mask, triggers)) return true;
                    // The parts of one body are one thing: they never overlap "each other".
                    if (ownBody && other->attachedRigidbody() == ownBody) return true;
                    const b2Shape* theirs = f->GetShape();
                    // Shapes such as chains have several children, so each is tried until one
                    // overlaps; that is enough to list the collider.
                    for (int32 k = 0; k < theirs->GetChildCount(); ++k)
                        if (b2TestOverlap(shape, child, theirs, k, xf, f->GetBody()->GetTransform())) {
                            other->queryStamp_ = stamp;
                            out->push_back(other);
                            break;
                        }
                    return true;
                }
            } q;
            q.world = this;
            q.self = c;
            q.ownBody = ownBody;
            q.shape = shape;
            q.child = child;
            q.xf = xf;
            q.mask = mask;
            q.stamp = stamp;
            q.triggers = triggers;
            q.out = &out;
            world_->QueryAABB(&q, box);
        }
    }
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->serial_ < b->serial_; });
    return out;
}

// Collects ray hits in one of two modes. The value returned to Box2D steers the cast: -1 ignores
// the fixture, 1 goes on at full length, and a fraction shortens the ray to that point.
struct PhysicsWorld::RayCollector : b2RayCastCallback {
    const PhysicsWorld* world;
    uint32_t mask;
    bool triggers;
    bool all;
    float length;
    std::vector<std::pair<RaycastHit, uint32_t>>* hits = nullptr;  // every hit (all), else unused
    RaycastHit nearest;            // the nearest so far (not all)
    bool found = false;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        auto* c = reinterpret_cast<Collider*>(f->GetUserData().pointer);
        if (!world->accepts(c, mask, triggers)) return -1;  // pass through
        RaycastHit h;
        h.point = toVec3(point);
        h.normal = toVec3(normal);
        // Box2D gives the hit as a fraction of the segment: 0.25 on a ray of length 8 is a
        // distance of 2.
        h.distance = fraction * length;
        h.collider = c;
        if (all) {
            hits->emplace_back(h, c->serial_);
            return 1;
        }
        // No comparison is needed: the ray has been cut at the previous hit, so a later one cannot
        // be farther away.
        nearest = h;
        found = true;
        return fraction;  // only nearer hits from now on
    }
};

namespace {
// Checks the ray, scales direction to unit length in place and sets the length to cast. When it
// returns false, length is not set.
bool rayLength(Vec2 origin, Vec2& direction, float maxDistance, float& length) {
    if (!isFinite(origin) || !isFinite(direction) || std::isnan(maxDistance) || maxDistance <= 0) return false;
    float len = glm::length(direction);
    // Written as a negated comparison so that a NaN length is refused along with one near zero.
    if (!(len > 1.0e-9f)) return false;
    direction /= len;
    // An infinite maxDistance is allowed and is cut here to a finite reach of twice the world
    // limit: a limit of 1000 gives 2000. Box2D needs a finite end point.
    const float reach = 2.0f * std::max(1.0f, finiteOr(Physics::worldLimit, 100000.0f));
    length = std::min(maxDistance, reach);
    return true;
}
}  // namespace

bool PhysicsWorld::castRay(Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask, bool triggers, bool all,
                           RayCollector& r) {
    float length = 0;
    if (!rayLength(origin, direction, maxDistance, length)) return false;
    syncForQuery();
    r.world = this;
    r.mask = mask;
    r.triggers = triggers;
    r.all = all;
    r.length = length;
    Vec2 end = origin + direction * length;
    world_->RayCast(&r, toB2(origin), toB2(end));
    return all ? !r.hits->empty() : r.found;
}

// Walks the broad phase over the ray's box and tests only triggers against the ray, so
// the solid shapes around it (the caster's own, the ground) cost a box test each.
struct PhysicsWorld::TriggerRayCollector : b2QueryCallback {
    const PhysicsWorld* world;
    uint32_t mask;
    b2RayCastInput input;
    float length;
    bool found = false;
    RaycastHit best;
    bool ReportFixture(b2Fixture* f) override {
        if (!f->IsSensor()) return true;
        auto* c = reinterpret_cast<Collider*>(f->GetUserData().pointer);
        if (!world->accepts(c, mask, true)) return true;
        for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
            b2RayCastOutput o;
            if (!f->RayCast(&o, input, child)) continue;
            const float d = o.fraction * length;
            // The box query does not visit fixtures in order along the ray, so each hit is
            // compared with the best so far. At equal distance the lower serial wins, which keeps
            // the answer independent of visiting order.
            if (found && !(d < best.distance || (d == best.distance && c->serial_ < best.collider->serial_))) continue;
            found = true;
            best.point = toVec3(input.p1 + o.fraction * (input.p2 - input.p1));
            best.normal = toVec3(o.normal);
            best.distance = d;
            best.collider = c;
        }
        return true;
    }
};

bool PhysicsWorld::rayCastTriggers(Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask, RaycastHit& hit) {
    float length = 0;
    if (!rayLength(origin, direction, maxDistance, length)) return false;
    syncForQuery();
    TriggerRayCollector r;
    r.world = this;
    r.mask = mask;
    r.length = length;
    r.input.p1 = toB2(origin);
    r.input.p2 = toB2(origin + direction * length);
    // The segment already has the wanted length, so 1 allows hits up to its end.
    r.input.maxFraction = 1;
    b2AABB box;
    // The corners are sorted per axis because the ray may run left or down, while Box2D needs the
    // lower corner first.
    box.lowerBound = b2Min(r.input.p1, r.input.p2);
    box.upperBound = b2Max(r.input.p1, r.input.p2);
    world_->QueryAABB(&r, box);
    // On a miss the caller's hit is left as it was, as in rayCast.
    if (r.found) hit = r.best;
    return r.found;
}

bool PhysicsWorld::rayCast(Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask, bool triggers,
                           RaycastHit& hit) {
    RayCollector r;
    if (!castRay(origin, direction, maxDistance, mask, triggers, false, r)) return false;
    hit = r.nearest;
    return true;
}

std::vector<RaycastHit> PhysicsWorld::rayCastAll(Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask,
                                                 bool triggers) {
    std::vector<RaycastHit> out;
    rayCastAll(origin, direction, maxDistance, mask, triggers, out);
    return out;
}

void PhysicsWorld::rayCastAll(Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask, bool triggers,
                              std::vector<RaycastHit>& out) {
    out.clear();
    // A buffer kept by the world, so repeated casts reuse its storage.
    rayHits_.clear();
    RayCollector r;
    r.hits = &rayHits_;
    if (!castRay(origin, direction, maxDistance, mask, triggers, true, r)) return;
    std::sort(rayHits_.begin(), rayHits_.end(), [](const auto& a, const auto& b) {
        // Nearest first; the loop below relies on this to keep the right piece of a compound
        // collider.
        if (a.first.distance != b.first.distance) return a.first.distance < b.first.distance;
        return a.second < b.second;
    });
    // A compound shape is crossed once: at its nearest piece.
    const uint32_t stamp = ++queryStamp_;
    for (const auto& [hit, serial] : rayHits_) {
        Collider* c = hit.collider;
        // If one collider is crossed at 3 and 5 and another at 4, the result is 3 and 4, and the
        // hit at 5 is dropped.
        if (c->queryStamp_ == stamp) continue;
        c->queryStamp_ = stamp;
        out.push_back(hit);
    }
}

}  // namespace td
