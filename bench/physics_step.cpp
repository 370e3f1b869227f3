// Cost of one physics step through the engine's physics layer (contact reports delivered,
// joint breaking checked, poses written back) against the same world built directly on
// Box2D: ten seven-part ragdolls (60 hinges) and 30 loose shapes dropped into a pit,
// stepped from the drop until the pile has settled. Prints ns per step for both and
// their ratio.
#include <benchmark/benchmark.h>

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

void buildLayer() {
    World::get().newScene("Bench");
    std::vector<Rigidbody*> bodies;
    for (const Shape& sh : scene().shapes) {
        GameObject* g = createObject("Shape");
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
    }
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
}

// ---- directly on Box2D ----

struct Raw {
    std::unique_ptr<b2World> world;
};

Raw buildRaw() {
    Raw r;
    r.world = std::make_unique<b2World>(b2Vec2(0, -20));
    std::vector<b2Body*> bodies;
    for (const Shape& sh : scene().shapes) {
        b2BodyDef d;
        d.type = sh.dynamic ? b2_dynamicBody : b2_staticBody;
        d.position.Set(sh.x, sh.y);
        d.angle = sh.angle;
        d.angularDamping = 0;
        b2Body* b = r.world->CreateBody(&d);
        b2FixtureDef f;
        b2CircleShape c;
        b2PolygonShape p;
        if (sh.circle) {
            c.m_radius = 0.5f * sh.w;
            f.shape = &c;
        } else {
            p.SetAsBox(0.5f * sh.w, 0.5f * sh.h);
            f.shape = &p;
        }
        f.density = 1;
        f.friction = 0.6f;
        b->CreateFixture(&f);
        if (sh.dynamic) {
            // The same mass the layer gives it.
            b2MassData md;
            b->GetMassData(&md);
            float k = sh.mass / md.mass;
            float ic = (md.I - md.mass * b2Dot(md.center, md.center)) * k;
            md.mass = sh.mass;
            md.I = ic + sh.mass * b2Dot(md.center, md.center);
            b->SetMassData(&md);
        }
        bodies.push_back(b);
    }
    for (const Link& l : scene().links) {
        b2RevoluteJointDef j;
        j.Initialize(bodies[static_cast<size_t>(l.a)], bodies[static_cast<size_t>(l.b)], {l.x, l.y});
        j.enableLimit = true;
        j.lowerAngle = l.lo * kDeg2Rad;
        j.upperAngle = l.hi * kDeg2Rad;
        r.world->CreateJoint(&j);
    }
    return r;
}

// ---- the benchmarks: manual time covers the steps only ----

void BM_Box2D(benchmark::State& state) {
    for (auto _ : state) {
        Raw r = buildRaw();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) r.world->Step(kDt, 8, 3);
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}

void BM_Layer(benchmark::State& state) {
    log::setConsoleEcho(false);
    for (auto _ : state) {
        buildLayer();
        PhysicsWorld& w = PhysicsWorld::get();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) w.step(kDt);
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        World::get().reset();
    }
    state.counters["reports_per_step"] = static_cast<double>(StepListener::reports) /
                                         (static_cast<double>(state.iterations()) * kSteps);
    StepListener::reports = 0;
}

BENCHMARK(BM_Box2D)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_Layer)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Keeps each benchmark's time per iteration to print the comparison.
class Collecting : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerStep;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                nsPerStep[r.benchmark_name()] = r.real_accumulated_time * 1e9 / static_cast<double>(r.iterations) / kSteps;
        ConsoleReporter::ReportRuns(runs);
    }
};

int touching(b2World& w) {
    int n = 0;
    for (b2Contact* c = w.GetContactList(); c; c = c->GetNext()) n += c->IsTouching();
    return n;
}

// Both worlds step the same scene: they should end with about as many touching contacts.
void compareWorlds() {
    Raw r = buildRaw();
    int rawMax = 0, layerMax = 0;
    for (int i = 0; i < kSteps; ++i) {
        r.world->Step(kDt, 8, 3);
        rawMax = std::max(rawMax, touching(*r.world));
    }
    buildLayer();
    PhysicsWorld& w = PhysicsWorld::get();
    long allocations = 0;
    for (int i = 0; i < kSteps; ++i) {
        g_allocations = 0;
        g_counting = true;
        w.step(kDt);
        g_counting = false;
        if (i >= kSteps / 2) allocations += g_allocations;  // once the buffers have grown
        layerMax = std::max(layerMax, touching(w.world()));
    }
    std::printf("touching contacts at the end (most during the run): Box2D %d (%d), layer %d (%d)\n",
                touching(*r.world), rawMax, touching(w.world()), layerMax);
    std::printf("allocations by the layer in the last %d steps: %ld\n", kSteps / 2, allocations);
    World::get().reset();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Collecting reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto raw = reporter.nsPerStep.find("BM_Box2D/min_time:1.000/manual_time");
    auto layer = reporter.nsPerStep.find("BM_Layer/min_time:1.000/manual_time");
    if (raw == reporter.nsPerStep.end() || layer == reporter.nsPerStep.end()) {
        for (auto& [name, ns] : reporter.nsPerStep) std::printf("%s: %.0f ns per step\n", name.c_str(), ns);
        return 0;
    }
    std::printf("\nBox2D directly:      %8.0f ns per step\n", raw->second);
    std::printf("through the layer:   %8.0f ns per step\n", layer->second);
    std::printf("ratio:               %8.3f (at most 1.2 expected)\n", layer->second / raw->second);
    compareWorlds();
    benchmark::Shutdown();
    return 0;
}
