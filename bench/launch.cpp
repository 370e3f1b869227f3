// A standard launch (simulate --level 0 --doll 0 --power 1 --seed 1) and the School Bus
// with the bomb (--vehicle 6 --kit 0 --use-kit 1.5), headless: game
// seconds simulated per wall second, and how each fixed step divides between the
// Box2D step and the rest of the game (contacts, damage, ground tests, the camera,
// the anti-tunnelling rays). Prints the ratio of the whole step to its Box2D part.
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
    int64_t steps = 0;
    bool open = false;
};
StepTimes g_times;

// Made before every other component of the scene, so its fixedUpdate opens each step.
class StepStartProbe : public Component {
    TD_COMPONENT(StepStartProbe, Component)
public:
    void fixedUpdate() override {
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
void measureLaunch(benchmark::State& state, const char* what, int vehicle, int kit, double useKitAt) {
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
    const double ratio = td::g_times.box2d > 0 ? td::g_times.whole / td::g_times.box2d : 0;
    state.counters["game_s_per_wall_s"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["box2d_share"] = td::g_times.whole > 0 ? td::g_times.box2d / td::g_times.whole : 0;
    state.counters["step_to_box2d_ratio"] = ratio;
    state.counters["steps"] = static_cast<double>(td::g_times.steps);
    std::printf("%s: %.1f game s per wall s; a fixed step takes %.1f us, %.1f us of it in Box2D; "
                "whole step / Box2D step = %.2f (target <= 2)\n",
                what, wallSeconds > 0 ? gameSeconds / wallSeconds : 0,
                td::g_times.steps ? td::g_times.whole / td::g_times.steps * 1e6 : 0,
                td::g_times.steps ? td::g_times.box2d / td::g_times.steps * 1e6 : 0, ratio);
}
void BM_StandardLaunch(benchmark::State& state) { measureLaunch(state, "standard launch", -1, -1, -1); }
BENCHMARK(BM_StandardLaunch)->Unit(benchmark::kMillisecond)->Iterations(3);

// The heaviest ride: the School Bus (fifteen bodies, two motors) with the bomb, set off
// in the air, at full power.
void BM_SchoolBusWithBomb(benchmark::State& state) { measureLaunch(state, "school bus with the bomb", 6, 0, 1.5); }
BENCHMARK(BM_SchoolBusWithBomb)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
