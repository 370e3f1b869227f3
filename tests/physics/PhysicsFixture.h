/*
 * Sets up physics scenes, advances them and keeps a record of what happened. PhysicsTest opens a
 * new scene before each test; box() and ball() add a collider to what body() makes, and ground()
 * is a static box. Recorder goes onto an object under test and turns its callbacks into entries in
 * order of arrival, which tests read with count() and first() after steps(). Its two hooks let a
 * test act while a report is still being delivered.
 */
#pragma once
// Small scenes for the physics tests: boxes and balls dropped on a ground slab, stepped one
// fixed step per frame, with a component that writes down every report it gets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/physics/Physics.h"

namespace td {

// Writes down the reports its object receives.
class Recorder : public Component {
    TD_COMPONENT(Recorder, Component)
public:
    // Trigger entries fill in only the two strings and a break only the force; the other fields
    // stay 0. The name is copied, so an entry stays readable after the other object is destroyed.
    struct Entry {
        std::string what;   // "enter", "stay", "exit", "trigger enter", ..., "break"
        std::string other;  // the other object's name
        Vec3 relativeVelocity{0, 0, 0};
        Vec3 normal{0, 0, 0};
        Vec3 point{0, 0, 0};
        int contacts = 0;
        float force = 0;
    };
    std::vector<Entry> log;
    std::function<void(const Collision&)> whenEnter;
    std::function<void(Collider*)> whenTriggerEnter;

    void onCollisionEnter(const Collision& c) override {
        // Logged before the hook runs, because the hook may destroy the object whose name is read
        // here.
        add("enter", c);
        // The hook is optional, and calling an empty std::function throws.
        if (whenEnter) whenEnter(c);
    }
    void onCollisionStay(const Collision& c) override { add("stay", c); }
    void onCollisionExit(const Collision& c) override { add("exit", c); }
    void onTriggerEnter(Collider* c) override {
        log.push_back({"trigger enter", c->gameObject()->name});
        if (whenTriggerEnter) whenTriggerEnter(c);
    }
    void onTriggerStay(Collider* c) override { log.push_back({"trigger stay", c->gameObject()->name}); }
    void onTriggerExit(Collider* c) override { log.push_back({"trigger exit", c->gameObject()->name}); }
    void onJointBreak(float force) override {
        Entry e{"break", ""};
        e.force = force;
        log.push_back(e);
    }

    int count(const std::string& what) const {
        int n = 0;
        for (const Entry& e : log) n += e.what == what;
        return n;
    }
    // Returns null if nothing matches. The pointer leads into the log and may dangle once another
    // report is added, so do not keep it across steps().
    const Entry* first(const std::string& what) const {
        for (const Entry& e : log)
            if (e.what == what) return &e;
        return nullptr;
    }

private:
    void add(const char* what, const Collision& c) {
        // The other object can be null, which leaves the name empty.
        Entry e{what, c.gameObject() ? c.gameObject()->name : ""};
        e.relativeVelocity = c.relativeVelocity();
        e.contacts = c.contactCount();
        // Only the first contact is kept, even when the count above is larger.
        e.normal = c.getContact(0).normal;
        e.point = c.getContact(0).point;
        log.push_back(e);
    }
};

enum class Motion { Static, Dynamic, Kinematic };

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { World::get().newScene("Physics"); }

    // One fixed step per frame.
    static void steps(int n) {
        for (int i = 0; i < n; ++i) World::get().frame(Time::fixedDeltaTime());
    }

    // Static means no Rigidbody at all, so a collider added later stands alone and the mass is
    // ignored. The position is set before the Rigidbody is added, so the body begins in the right
    // place.
    static GameObject* body(const std::string& name, Vec2 at, Motion motion, float mass = 1) {
        GameObject* g = createObject(name);
        g->transform()->setPosition(Vec3(at, 0));
        if (motion != Motion::Static) {
            auto* rb = g->addComponent<Rigidbody>();
            rb->setMass(mass);
            rb->setKinematic(motion == Motion::Kinematic);
        }
        return g;
    }
    static GameObject* box(const std::string& name, Vec2 at, Vec2 size, Motion motion, float mass = 1) {
        GameObject* g = body(name, at, motion, mass);
        g->addComponent<BoxCollider>()->size = Vec3(size, 1);
        return g;
    }
    static GameObject* ball(const std::string& name, Vec2 at, float radius, Motion motion, float mass = 1) {
        GameObject* g = body(name, at, motion, mass);
        g->addComponent<CircleCollider>()->radius = radius;
        return g;
    }
    // A wide static slab whose top is at y = 0.
    static GameObject* ground(const std::string& name = "Ground") {
        // Centred at -0.5 with a height of 1, which puts the top at 0; it reaches from x = -100 to
        // 100.
        return box(name, {0, -0.5f}, {200, 1}, Motion::Static);
    }
    static Vec3 pos(GameObject* g) { return g->transform()->position(); }
};

}  // namespace td
