// Cost of one physics step through the engine's physics layer (contact reports delivered,
// joint breaking checked, poses written back) against the same world made directly on
// Box2D (a copy of what the layer made, bit for bit): ten seven-part ragdolls (60 hinges)
// and 30 loose shapes dropped into a pit, stepped from the drop until the pile has settled.
// Prints ns per step for both, their ratio beside its target, and whether both did the same
// work (the same touching contacts at every step).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

// Counts allocations while `g_counting` is on, to show that steady stepping makes none.
namespace {
long g_allocations = 0;
bool g_counting = false;
}  // namespace
void* operator new(std::size_t n) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The replaced operator new allocates with malloc, so free is the right release here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace td {

// Hears every report, so delivery is part of what is measured.
class StepListener : public Component {
    TD_COMPONENT(StepListener, Component)
public:
    static inline long reports = 0;
    void onCollisionEnter(const Collision&) override { ++reports; }
    void onCollisionStay(const Collision&) override { ++reports; }
    void onCollisionExit(const Collision&) override { ++reports; }
    void onTriggerEnter(Collider*) override { ++reports; }
    void onJointBreak(float) override { ++reports; }
};
TD_REGISTER_COMPONENT(StepListener)

}  // namespace td

namespace {

using namespace td;

constexpr int kSteps = 240;
constexpr float kDt = 1.0f / 60.0f;

// ---- the scene, described once and built both ways ----

struct Part {
    bool circle;
    float x, y, w, h;  // centre and full size (circle: w is the diameter)
    float mass;
};
struct Hinge {
    int parent, child;
    float x, y;  // anchor
    float lo, hi;  // degrees
};
struct Shape {
    bool circle, dynamic;
    float x, y, w, h, angle, mass;
};
struct Link {
    int a, b;  // shape indexes (a the connected body, b the own body)
    float x, y, lo, hi;
};
struct Scene {
    std::vector<Shape> shapes;
    std::vector<Link> links;
};

Scene describe() {
    const Part doll[] = {
        {false, 0, 0, 0.5f, 1.0f, 3},           // torso
        {true, 0, 0.8f, 0.5f, 0.5f, 1},         // head
        {false, -0.35f, 0.05f, 0.2f, 0.8f, 0.8f},  // arms
        {false, 0.35f, 0.05f, 0.2f, 0.8f, 0.8f},
        {false, 0, -0.65f, 0.5f, 0.3f, 2},      // hip
        {false, -0.15f, -1.25f, 0.25f, 0.9f, 1.2f},  // legs
        {false, 0.15f, -1.25f, 0.25f, 0.9f, 1.2f},
    };
    const Hinge hinges[] = {
        {0, 1, 0, 0.5f, -30, 30},    {0, 2, -0.35f, 0.45f, -120, 120}, {0, 3, 0.35f, 0.45f, -120, 120},
        {0, 4, 0, -0.5f, -20, 20},   {4, 5, -0.15f, -0.8f, -90, 60},   {4, 6, 0.15f, -0.8f, -90, 60},
    };
    Scene s;
    s.shapes.push_back({false, false, 0, -0.5f, 24, 1, 0, 0});   // floor
    s.shapes.push_back({false, false, -12, 5, 1, 12, 0, 0});     // walls of the pit
    s.shapes.push_back({false, false, 12, 5, 1, 12, 0, 0});
    for (int d = 0; d < 10; ++d) {
        const float ox = -8.0f + 4.0f * static_cast<float>(d % 5), oy = 3.0f + 4.0f * static_cast<float>(d / 5);
        const float a = 0.65f * static_cast<float>(d), c = std::cos(a), sn = std::sin(a);
        const int base = static_cast<int>(s.shapes.size());
        for (const Part& p : doll)
            s.shapes.push_back({p.circle, true, ox + c * p.x - sn * p.y, oy + sn * p.x + c * p.y, p.w, p.h, a, p.mass});
        for (const Hinge& h : hinges)
            s.links.push_back({base + h.parent, base + h.child, ox + c * h.x - sn * h.y, oy + sn * h.x + c * h.y,
                               h.lo, h.hi});
    }
    for (int j = 0; j < 30; ++j) {
        const float x = -10.0f + 2.2f * static_cast<float>(j % 10), y = 12.0f + 1.3f * static_cast<float>(j / 10);
        s.shapes.push_back({j % 2 == 0, true, x, y, 0.6f, 0.6f, 0.3f * static_cast<float>(j), 1});
    }
    return s;
}

const Scene& scene() {
    static const Scene s = describe();
    return s;
}

// ---- through the layer ----

// Each object is built inactive and woken once complete, as a template's copy is: its body
// and shapes are made once, at their final sizes (a shape resized after it was made would be
// made again, and Box2D's broad phase would then hold it in another order than a world built
// in one go).
void buildLayer() {
    World::get().newScene("Bench");
    std::vector<Rigidbody*> bodies;
    std::vector<GameObject*> made;
    for (const Shape& sh : scene().shapes) {
        GameObject* g = createObject("Shape");
        g->setActive(false);
        g->transform()->setPosition({sh.x, sh.y, 0});
        g->transform()->setEulerZ(sh.angle * kRad2Deg);
        Rigidbody* rb = nullptr;
        if (sh.dynamic) {
            rb = g->addComponent<Rigidbody>();
            rb->setMass(sh.mass);
            rb->setAngularDrag(0);
            rb->setMaxAngularVelocity(1.0e4f);  // as uncapped as raw Box2D, for the same motion
            g->addComponent<StepListener>();
        }
        if (sh.circle) g->addComponent<CircleCollider>()->radius = 0.5f * sh.w;
        else g->addComponent<BoxCollider>()->size = Vec3(sh.w, sh.h, 1);
        bodies.push_back(rb);
        made.push_back(g);
    }
    for (GameObject* g : made) g->setActive(true);
    for (const Link& l : scene().links) {
        GameObject* own = bodies[static_cast<size_t>(l.b)]->gameObject();
        auto* h = own->addComponent<HingeJoint>();
        h->connectedBody = bodies[static_cast<size_t>(l.a)];
        h->anchor = own->transform()->inverseTransformPoint({l.x, l.y, 0});
        h->useLimits = true;
        h->limits = {l.lo, l.hi};
        h->breakForce = 1.0e7f;  // checked every step, never reached
        h->breakTorque = 1.0e7f;
    }
    // The hinges are made at the first step; made now, so the copy below holds them.
    PhysicsWorld::get().syncTransforms();
    PhysicsWorld::get().buildPendingJoints();
}

// ---- directly on Box2D ----

struct Raw {
    std::unique_ptr<b2World> world;
};

// Box2D keeps its lists newest first: the oldest first, in the order they were made.
template <class T, class Next>
std::vector<T*> oldestFirst(T* head, Next next) {
    std::vector<T*> out;
    for (T* x = head; x; x = next(x)) out.push_back(x);
    std::reverse(out.begin(), out.end());
    return out;
}

// The same world made directly on Box2D: every body, shape, mass and hinge the layer made
// from the scene above, copied in the order the layer made them, so that the two worlds
// start bit for bit alike and any parting later is the layer's doing.
Raw buildRaw() {
    buildLayer();
    b2World& from = PhysicsWorld::get().world();
    Raw r;
    r.world = std::make_unique<b2World>(from.GetGravity());
    std::map<const b2Body*, b2Body*> copyOf;
    for (b2Body* b : oldestFirst(from.GetBodyList(), [](b2Body* x) { return x->GetNext(); })) {
        b2BodyDef d;
        d.type = b->GetType();
        d.position = b->GetPosition();
        d.angle = b->GetAngle();
        d.linearVelocity = b->GetLinearVelocity();
        d.angularVelocity = b->GetAngularVelocity();
        d.linearDamping = b->GetLinearDamping();
        d.angularDamping = b->GetAngularDamping();
        d.gravityScale = b->GetGravityScale();
        d.fixedRotation = b->IsFixedRotation();
        d.bullet = b->IsBullet();
        d.awake = b->IsAwake();
        d.allowSleep = b->IsSleepingAllowed();
        b2Body* c = r.world->CreateBody(&d);
        for (b2Fixture* f : oldestFirst(b->GetFixtureList(), [](b2Fixture* x) { return x->GetNext(); })) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.density = f->GetDensity();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            c->CreateFixture(&fd);
        }
        if (d.type == b2_dynamicBody) {
            b2MassData md;
            b->GetMassData(&md);
            c->SetMassData(&md);
        }
        copyOf[b] = c;
    }
    size_t hinge = 0;
    for (b2Joint* j : oldestFirst(from.GetJointList(), [](b2Joint* x) { return x->GetNext(); })) {
        if (j->GetType() != e_revoluteJoint || hinge >= scene().links.size()) continue;
        auto* h = static_cast<b2RevoluteJoint*>(j);
        b2RevoluteJointDef d;
        d.bodyA = copyOf[h->GetBodyA()];
        d.bodyB = copyOf[h->GetBodyB()];
        d.localAnchorA = h->GetLocalAnchorA();
        d.localAnchorB = h->GetLocalAnchorB();
        d.referenceAngle = h->GetReferenceAngle();
        // The layer sets a hinge's limits before every step (they may change), not when it
        // makes it: they come from the scene, in the hinges' order.
        const Link& l = scene().links[hinge++];
        d.enableLimit = true;
        d.lowerAngle = l.lo * kDeg2Rad;
        d.upperAngle = l.hi * kDeg2Rad;
        d.enableMotor = h->IsMotorEnabled();
        d.motorSpeed = h->GetMotorSpeed();
        d.maxMotorTorque = h->GetMaxMotorTorque();
        d.collideConnected = h->GetCollideConnected();
        r.world->CreateJoint(&d);
    }
    World::get().reset();
    return r;
}


int touching(b2World& w) {
    int n = 0;
    for (b2Contact* c = w.GetContactList(); c; c = c->GetNext()) n += c->IsTouching();
    return n;
}

// One run of each world, timed over the steps only; the contacts touching after every step
// are summed, so the two runs can be held to doing the same work.
struct Run {
    double seconds = 0;
    long touchingSum = 0;
    std::vector<int> touchingPerStep;
    int touchingEnd = 0;
    long allocations = 0;  // by the layer in the second half of its run
};

Run runRaw() {
    Raw r = buildRaw();
    Run out;
    for (int i = 0; i < kSteps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        r.world->Step(kDt, 8, 3);
        out.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        out.touchingSum += touching(*r.world);
        out.touchingPerStep.push_back(touching(*r.world));
    }
    out.touchingEnd = touching(*r.world);
    return out;
}

Run runLayer() {
    buildLayer();
    PhysicsWorld& w = PhysicsWorld::get();
    Run out;
    for (int i = 0; i < kSteps; ++i) {
        g_allocations = 0;
        g_counting = i >= kSteps / 2;  // once the buffers have grown
        const auto t0 = std::chrono::steady_clock::now();
        w.step(kDt);
        out.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        g_counting = false;
        out.allocations += g_allocations;
        out.touchingSum += touching(w.world());
        out.touchingPerStep.push_back(touching(w.world()));
    }
    out.touchingEnd = touching(w.world());
    World::get().reset();
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

// Repetitions interleave the two worlds (raw, layer, layer, raw, ...), so a machine that
// speeds up or slows down weighs on both; the figure is the median of the per-pair ratios.
// Exits 1 when the ratio is above its target, when the layer allocates in steady steps, or
// when the two worlds did not do the same work (their touching contacts differ at a step).
int main(int argc, char** argv) {
    int reps = 15;
    if (argc > 1) reps = std::max(1, std::atoi(argv[1]));
    log::setConsoleEcho(false);
    constexpr double kTarget = 1.2;
    std::vector<double> rawNs, layerNs, ratios;
    Run lastRaw, lastLayer;
    for (int k = 0; k < reps; ++k) {
        Run a, b;
        if (k % 2 == 0) {
            a = runRaw();
            b = runLayer();
        } else {
            b = runLayer();
            a = runRaw();
        }
        rawNs.push_back(a.seconds * 1e9 / kSteps);
        layerNs.push_back(b.seconds * 1e9 / kSteps);
        ratios.push_back(b.seconds / a.seconds);
        lastRaw = a;
        lastLayer = b;
    }
    const double ratio = median(ratios);
    std::printf("%d interleaved repetitions of %d steps (ten ragdolls, 60 hinges, 30 loose shapes), medians\n", reps,
                kSteps);
    std::printf("Box2D directly:      %8.0f ns per step\n", median(rawNs));
    std::printf("through the layer:   %8.0f ns per step (contact reports delivered, breaking checked, poses written)\n",
                median(layerNs));
    std::printf("ratio:               %8.3f (target <= %.1f)%s\n", ratio, kTarget, ratio <= kTarget ? "" : "  MISSED");
    std::printf("touching contacts summed over the steps: Box2D %ld, layer %ld; at the end %d and %d%s\n",
                lastRaw.touchingSum, lastLayer.touchingSum, lastRaw.touchingEnd, lastLayer.touchingEnd,
                lastRaw.touchingSum == lastLayer.touchingSum ? "" : "  NOT THE SAME WORK");
    std::printf("allocations by the layer in the last %d steps: %ld (target 0)%s\n", kSteps / 2, lastLayer.allocations,
                lastLayer.allocations == 0 ? "" : "  MISSED");
    // Both worlds start bit for bit alike and the layer adds no push of its own here, so
    // they must touch alike at every step (a pile of ragdolls is chaotic: any difference in
    // what the layer hands Box2D shows within a few dozen steps).
    int sameSteps = 0;
    while (sameSteps < static_cast<int>(std::min(lastRaw.touchingPerStep.size(), lastLayer.touchingPerStep.size())) &&
           lastRaw.touchingPerStep[static_cast<size_t>(sameSteps)] == lastLayer.touchingPerStep[static_cast<size_t>(sameSteps)])
        ++sameSteps;
    std::printf("the same touching contacts step by step for %d of %d steps (target all)%s\n", sameSteps, kSteps,
                sameSteps == kSteps ? "" : "  NOT THE SAME WORK");
    const bool ok = ratio <= kTarget && sameSteps == kSteps && lastRaw.touchingSum == lastLayer.touchingSum &&
                    lastLayer.allocations == 0;
    return ok ? 0 : 1;
}
