// A fresh Box2D world holding the same bodies, and a fingerprint of the simulation's state.
//
// Box2D's results depend on more than the bodies' states: on the order bodies and contacts
// were made, and on its broad-phase tree, whose node numbers and shape come from every body
// ever added and removed. A world that has run launches before therefore solves the same
// scene a little differently from a new one. restart() throws that history away: it makes a
// new b2World and adds every body, collider and joint again in the order they stand in the
// scene's hierarchy, with collider serials numbered afresh in that order, so two worlds
// holding the same scene (one long-running, one just started) step identically from there.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace td {

using namespace physics_detail;

namespace {

// Every object of the loaded scenes (not the template store), roots in scene order, each
// subtree depth first in child order.
std::vector<GameObject*> hierarchyOrder() {
    std::vector<GameObject*> out;
    auto visit = [&out](auto&& self, GameObject* g) -> void {
        out.push_back(g);
        for (Transform* c : g->transform()->children()) self(self, c->gameObject());
    };
    World& w = World::get();
    std::vector<Scene*> scenes = w.loadedScenes();
    scenes.push_back(w.persistentScene());
    for (Scene* s : scenes)
        if (s)
            for (GameObject* root : s->rootObjects()) visit(visit, root);
    return out;
}

template <class T>
std::vector<T*> componentsInOrder(const std::vector<GameObject*>& objects) {
    std::vector<T*> out;
    for (GameObject* g : objects)
        for (const auto& c : g->components())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

}  // namespace

void PhysicsWorld::restart() {
    if (inStep_ || delivering_) {
        log::error("Physics: a restart was asked for from inside a step; it was skipped");
        return;
    }
    const std::vector<GameObject*> objects = hierarchyOrder();
    const std::vector<Collider*> allColliders = componentsInOrder<Collider>(objects);

    std::vector<Rigidbody*> bodies;
    for (Rigidbody* rb : componentsInOrder<Rigidbody>(objects))
        if (rb->registered_) bodies.push_back(rb);
    std::vector<Collider*> colliders;
    for (Collider* c : allColliders)
        if (c->registered_) colliders.push_back(c);
    std::vector<Joint*> joints;
    for (Joint* j : componentsInOrder<Joint>(objects))
        if (j->registered_) joints.push_back(j);

    // The ignored pairs, by collider, before the serials change.
    std::unordered_map<uint32_t, Collider*> bySerial;
    for (Collider* c : allColliders)
        if (c->serial_) bySerial[c->serial_] = c;
    std::vector<std::pair<Collider*, Collider*>> ignored;
    for (Collider* c : allColliders)
        for (uint32_t other : c->ignored_) {
            auto it = bySerial.find(other);
            if (it != bySerial.end() && c->serial_ < other) ignored.emplace_back(c, it->second);
        }

    // What the old bodies hold that the components keep.
    for (Rigidbody* rb : bodies)
        if (rb->body_) {
            rb->heldVelocity_ = toVec2(rb->body_->GetLinearVelocity());
            rb->heldAngularVelocity_ = rb->body_->GetAngularVelocity();
        }

    // Forget the old world (its destructor frees every body, fixture and joint silently).
    for (Joint* j : pendingJoints_)
        if (j) j->pending_ = false;
    forgetWorld();

    // Serials in hierarchy order, for every collider (a sleeping one keeps its place for
    // when it wakes).
    nextSerial_ = 1;
    for (Collider* c : allColliders) {
        c->serial_ = nextSerial_++;
        c->ignored_.clear();
    }
    for (Rigidbody* rb : bodies) addBody(rb);
    for (Collider* c : colliders) addCollider(c);
    for (Joint* j : joints) addJoint(j);
    for (auto& [a, b] : ignored) setIgnore(a, b, true);
}

uint64_t PhysicsWorld::stateHash() {
    // FNV-1a over the exact bits of every body's place and motion, in body order.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    compact();
    for (Rigidbody* rb : bodies_) {
        if (!rb || !rb->body_ || rb->body_->GetType() == b2_staticBody) continue;
        const b2Body* b = rb->body_;
        mix(b->GetPosition().x);
        mix(b->GetPosition().y);
        mix(b->GetAngle());
        mix(b->GetLinearVelocity().x);
        mix(b->GetLinearVelocity().y);
        mix(b->GetAngularVelocity());
    }
    return h;
}

}  // namespace td
