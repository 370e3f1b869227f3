/*
 * Forwards the static Physics calls to the single PhysicsWorld, and itself keeps the layer names
 * and the default settings. Queries that take a trigger choice have it reduced to a plain yes or
 * no here before the world sees it. Which layers collide is held in g_layerMatrix, shared with the
 * world: one 32-bit row per layer, kept symmetric, and a real change makes the world filter its
 * contacts again. A hook set up during static initialisation puts settings, layers and the world
 * back to their starting state at each engine reset.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace td {

using namespace physics_detail;

namespace {

// Built on first use, so the initialiser of kResetHook can fill the names during static
// initialisation, whatever the order between source files.
std::array<std::string, 32>& layerNames() {
    static std::array<std::string, 32> names;
    return names;
}

void defaultLayers() {
    auto& n = layerNames();
    n.fill("");
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    for (uint32_t& row : g_layerMatrix) row = Physics::kAllLayers;
}

bool validLayer(int layer) { return layer >= 0 && layer < 32; }

// Ignore gives false even while queriesHitTriggers is on. The global is read at each call, so a
// change counts from the next query.
bool hitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

// Settings go back to their defaults, and the world starts empty, whenever the engine resets.
const bool kResetHook = [] {
    // Until this runs every row of g_layerMatrix is zero, which would mean that no two layers
    // collide.
    defaultLayers();
    World::resetHooks().push_back([] {
        Physics::resetSettings();
        PhysicsWorld::get().resetState();
    });
    return true;
}();

}  // namespace

// ---------------------------------------------------------------- settings

void Physics::resetSettings() {
    // These values repeat the initialisers in Physics.h. Change a default in both places, or the
    // settings after a reset will differ from those at startup.
    gravity = {0, -20, 0};
    velocityIterations = 8;
    positionIterations = 3;
    boundsDepth = 1.0f;
    worldLimit = 100000.0f;
    queriesHitTriggers = true;
    autoSyncTransforms = true;
    bounceThreshold = 1.0f;
    defaultLayers();
}

void Physics::syncTransforms() { PhysicsWorld::get().syncTransforms(); }

// ---------------------------------------------------------------- layers

const std::string& Physics::layerName(int layer) {
    // Gives out-of-range layers an empty name to refer to, since the function returns a reference
    // and not a copy.
    static const std::string kNone;
    return validLayer(layer) ? layerNames()[static_cast<size_t>(layer)] : kNone;
}

void Physics::setLayerName(int layer, std::string_view name) {
    if (validLayer(layer)) layerNames()[static_cast<size_t>(layer)] = std::string(name);
}

int Physics::nameToLayer(std::string_view name) {
    // Unnamed layers hold an empty string, so without this check an empty name would match the
    // first of them, layer 3 by default.
    if (name.empty()) return -1;
    const auto& n = layerNames();
    // When two layers share a name, the lower index wins.
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return static_cast<int>(i);
    return -1;
}

uint32_t Physics::getMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    // With the default names, {"Default", "Water", "Nope"} gives 1 | 16 = 17. The unsigned 1u
    // keeps the shift valid for layer 31.
    for (std::string_view n : names)
        if (int l = nameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}

void Physics::setLayerCollision(int a, int b, bool collide) {
    if (!validLayer(a) || !validLayer(b)) return;
    // Both rows are written so that layersCollide can read just one: for layers 0 and 2, row 0
    // changes bit 2 and row 2 changes bit 0. When a equals b, both references name the same row
    // and the second write changes nothing.
    uint32_t& ra = g_layerMatrix[a];
    uint32_t& rb = g_layerMatrix[b];
    const uint32_t before = ra;
    if (collide) {
        ra |= 1u << b;
        rb |= 1u << a;
    } else {
        ra &= ~(1u << b);
        rb &= ~(1u << a);
    }
    // Symmetry makes row a enough to detect a change; setting a pair to the value it already has
    // skips the refilter.
    if (ra != before) PhysicsWorld::get().refilterAll();
}

bool Physics::layersCollide(int a, int b) {
    if (!validLayer(a) || !validLayer(b)) return false;
    return (g_layerMatrix[a] & (1u << b)) != 0;
}

void Physics::ignoreCollision(Collider* a, Collider* b, bool ignore) { PhysicsWorld::get().setIgnore(a, b, ignore); }

bool Physics::isCollisionIgnored(const Collider* a, const Collider* b) { return PhysicsWorld::get().isIgnored(a, b); }

// ---------------------------------------------------------------- queries

std::vector<Collider*> Physics::overlapCircle(Vec2 centre, float radius, uint32_t mask, QueryTriggerInteraction q) {
    return PhysicsWorld::get().overlapCircle(centre, radius, mask, hitTriggers(q));
}

void Physics::overlapCircle(Vec2 centre, float radius, std::vector<Collider*>& out, uint32_t mask,
                            QueryTriggerInteraction q) {
    PhysicsWorld::get().overlapCircle(centre, radius, mask, hitTriggers(q), out);
}

bool Physics::rayCastTriggers(Vec2 origin, Vec2 direction, RaycastHit& hit, float maxDistance, uint32_t mask) {
    return PhysicsWorld::get().rayCastTriggers(origin, direction, maxDistance, mask, hit);
}

bool Physics::rayCast(Vec2 origin, Vec2 direction, RaycastHit& hit, float maxDistance, uint32_t mask,
                      QueryTriggerInteraction q) {
    return PhysicsWorld::get().rayCast(origin, direction, maxDistance, mask, hitTriggers(q), hit);
}

std::vector<RaycastHit> Physics::rayCastAll(Vec2 origin, Vec2 direction, float maxDistance, uint32_t mask,
                                            QueryTriggerInteraction q) {
    return PhysicsWorld::get().rayCastAll(origin, direction, maxDistance, mask, hitTriggers(q));
}

void Physics::rayCastAll(Vec2 origin, Vec2 direction, std::vector<RaycastHit>& out, float maxDistance, uint32_t mask,
                         QueryTriggerInteraction q) {
    PhysicsWorld::get().rayCastAll(origin, direction, maxDistance, mask, hitTriggers(q), out);
}

std::vector<Collider*> Physics::pointQuery(Vec2 point, uint32_t mask, QueryTriggerInteraction q) {
    return PhysicsWorld::get().pointQuery(point, mask, hitTriggers(q));
}

std::vector<Collider*> Physics::overlapCollider(const Collider* collider, uint32_t mask, QueryTriggerInteraction q) {
    return PhysicsWorld::get().overlapCollider(collider, mask, hitTriggers(q));
}

void Physics::sendTriggerEnter(Collider* trigger, Collider* other) {
    PhysicsWorld::get().deliverTrigger(trigger, other, ContactEvent::TriggerEnter);
}

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

Transform* RaycastHit::transform() const {
    // The body comes first, so a hit on a child collider of a compound body yields the transform
    // of the body's object, not the child's.
    if (Rigidbody* rb = rigidbody()) return rb->transform();
    return collider ? collider->transform() : nullptr;
}

}  // namespace td
