// A standard launch (simulate --level 0 --doll 0 --power 1 --seed 1) and the School Bus with
// the bomb (--vehicle 6 --kit 0 --use-kit 1.5), headless: game
// seconds simulated per wall second, and how each fixed step divides between the
// Box2D step and the rest of the game (contacts, damage, ground tests, the camera,
// the anti-tunnelling rays). Prints the ratio of the whole step to its Box2D part. The
// layer's contact callbacks and contact filter run inside b2World::Step but are game code:
// they are timed on their own and counted on the game's side. Like the command, it keeps
// its stored values in a throw-away store in memory, so no time goes to syncing a file
// nobody keeps.
#include <box2d/box2d.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/SimulateCommand.h"

namespace td {

using BenchClock = std::chrono::steady_clock;

struct StepTimes {
    BenchClock::time_point start;
    double whole = 0;   // seconds in fixed steps, first fixedUpdate to the end of the physics
    double box2d = 0;   // seconds inside b2World::Step
    double callbacks = 0;  // of those, seconds in the layer's contact callbacks and filter
    int64_t callbackCalls = 0;
    int64_t steps = 0;
    bool open = false;
};
StepTimes g_times;

// Stands between Box2D and the physics layer, timing every callback it forwards.
class CallbackTimer : public b2ContactListener, public b2ContactFilter {
public:
    b2ContactListener* listener = nullptr;
    b2ContactFilter* filter = nullptr;

    void install(b2World& w) {
        const b2ContactManager& cm = w.GetContactManager();
        if (cm.m_contactListener == this) return;
        listener = cm.m_contactListener;
        filter = cm.m_contactFilter;
        w.SetContactListener(this);
        w.SetContactFilter(this);
    }
    void BeginContact(b2Contact* c) override { timed([&] { listener->BeginContact(c); }); }
    void EndContact(b2Contact* c) override { timed([&] { listener->EndContact(c); }); }
    void PreSolve(b2Contact* c, const b2Manifold* m) override { timed([&] { listener->PreSolve(c, m); }); }
    void PostSolve(b2Contact* c, const b2ContactImpulse* i) override { timed([&] { listener->PostSolve(c, i); }); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        bool r = true;
        timed([&] { r = filter->ShouldCollide(a, b); });
        return r;
    }

private:
    template <class F>
    void timed(F f) {
        const auto t0 = BenchClock::now();
        f();
        g_times.callbacks += std::chrono::duration<double>(BenchClock::now() - t0).count();
        ++g_times.callbackCalls;
    }
};
CallbackTimer g_callbacks;

// Made before every other component of the scene, so its fixedUpdate opens each step.
class StepStartProbe : public Component {
    TD_COMPONENT(StepStartProbe, Component)
public:
    void fixedUpdate() override {
        g_callbacks.install(PhysicsWorld::get().world());  // again, should the world be made anew
        g_times.start = BenchClock::now();
        g_times.open = true;
    }
};
TD_REGISTER_COMPONENT(StepStartProbe)

// Registered after the physics world, so its physicsStep closes each step.
class StepEndProbe : public EngineSystem {
public:
    void physicsStep(float) override {
        if (!g_times.open) return;
        g_times.whole += std::chrono::duration<double>(BenchClock::now() - g_times.start).count();
        g_times.box2d += PhysicsWorld::get().world().GetProfile().step / 1000.0;
        ++g_times.steps;
        g_times.open = false;
    }
};

}  // namespace td

namespace {

// One launch, measured; `vehicle`/`kit` -1 for none, `useKitAt` < 0 for never.
void measureLaunch(benchmark::State& state, const char* what, int vehicle, int kit, double useKitAt,
                   int targetSpeed) {
    td::log::setConsoleEcho(false);
    td::AudioDevice::disable("benchmark");
    static td::StepEndProbe endProbe;
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        td::g_times = {};
        td::SimulateOptions o;
        o.level = 0;
        o.doll = 0;
        o.power = 1;
        o.seed = 1;
        o.vehicle = vehicle;
        o.kit = kit;
        o.useKitAt = useKitAt;
        o.beforeBuild = [] {
            td::createObject("StepStartProbe")->addComponent<td::StepStartProbe>();
            td::PhysicsWorld::get().ensureRegistered();  // the physics step runs before the probe
            td::World::get().addSystem(&endProbe);
        };
        const auto t0 = td::BenchClock::now();
        const td::SimulateResult r = td::runSimulation(o);
        wallSeconds += std::chrono::duration<double>(td::BenchClock::now() - t0).count();
        gameSeconds += r.endTime;
        benchmark::DoNotOptimize(r.total);
    }
    const td::StepTimes& t = td::g_times;
    // Box2D's own part: its step less the game's callbacks that ran inside it.
    const double box2dOwn = t.box2d - t.callbacks;
    const double ratio = box2dOwn > 0 ? t.whole / box2dOwn : 0;
    const double speed = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["game_s_per_wall_s"] = speed;
    state.counters["box2d_share"] = t.whole > 0 ? box2dOwn / t.whole : 0;
    state.counters["step_to_box2d_ratio"] = ratio;
    state.counters["steps"] = static_cast<double>(t.steps);
    const double perStep = t.steps ? 1e6 / static_cast<double>(t.steps) : 0;
    std::printf("%s: %.1f game s per wall s (target >= %d); a fixed step takes %.1f us: %.1f us in "
                "Box2D itself, %.1f us in the layer's %.1f contact callbacks inside b2World::Step, the rest in the "
                "game; whole step / Box2D's own part = %.2f (target <= 2)\n",
                what, speed, targetSpeed, t.whole * perStep, box2dOwn * perStep, t.callbacks * perStep,
                t.steps ? static_cast<double>(t.callbackCalls) / static_cast<double>(t.steps) : 0, ratio);
}
void BM_StandardLaunch(benchmark::State& state) { measureLaunch(state, "standard launch", -1, -1, -1, 300); }
BENCHMARK(BM_StandardLaunch)->Unit(benchmark::kMillisecond)->Iterations(3);

// The heaviest ride: the School Bus (nineteen bodies, two wheel motors) at full power with
// the bomb, set off in the air.
void BM_SchoolBusWithBomb(benchmark::State& state) {
    measureLaunch(state, "school bus with the bomb", 6, 0, 1.5, 200);
}
BENCHMARK(BM_SchoolBusWithBomb)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
