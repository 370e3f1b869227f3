// The heaviest hazard load a launch meets: a meteor shower over the first level and three
// turrets (two arrow turrets and a blade turret) firing their volleys at a doll launched
// at full power. Measured as bench/launch.cpp measures the standard launch: how each
// fixed step divides between the Box2D step and the rest of the game (now including the
// projectiles' flight and look-ahead rays, the blasts' overlap queries, the stuck
// arrows' joints and the hazards' contact reactions). Prints the ratio of the whole step
// to its Box2D part (target: at most 2) and how much happened.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/SimulateCommand.h"
#include "game/objects/MeteorShower.h"
#include "game/objects/Prop.h"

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
class HazardStepStartProbe : public Component {
    TD_COMPONENT(HazardStepStartProbe, Component)
public:
    void fixedUpdate() override {
        g_times.start = BenchClock::now();
        g_times.open = true;
    }
};
TD_REGISTER_COMPONENT(HazardStepStartProbe)

// Registered after the physics world, so its physicsStep closes each step.
class HazardStepEndProbe : public EngineSystem {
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

void BM_HazardLaunch(benchmark::State& state) {
    td::log::setConsoleEcho(false);
    td::AudioDevice::disable("benchmark");
    static td::HazardStepEndProbe endProbe;
    double gameSeconds = 0, wallSeconds = 0;
    int64_t blasts = 0, hits = 0, stuck = 0;
    td::Subscription a = td::hazard::OnBlast.subscribe([&](const std::string&, td::Vec3) { ++blasts; });
    td::Subscription b = td::hazard::OnHazardHit.subscribe([&](const std::string&, const std::string&, int32_t) { ++hits; });
    td::Subscription c = td::hazard::OnArrowStuck.subscribe([&](const std::string&, const std::string&) { ++stuck; });
    for (auto _ : state) {
        td::g_times = {};
        blasts = hits = stuck = 0;
        td::SimulateOptions o;
        o.level = 0;
        o.doll = 0;
        o.power = 1;
        o.seed = 1;
        o.beforeBuild = [] {
            td::createObject("HazardStepStartProbe")->addComponent<td::HazardStepStartProbe>();
            td::PhysicsWorld::get().ensureRegistered();  // the physics step runs before the probe
            td::World::get().addSystem(&endProbe);
        };
        // Along the flight: the turrets stand where the doll flies past and lands, the
        // shower covers the whole way with twice the streams of a level's.
        o.afterLaunch = [](td::GameController&) {
            const struct {
                const char* path;
                float x;
            } turrets[] = {{"Props/Prop5", 30}, {"Props/Prop6", 5}, {"Props/Prop5", 20}};
            for (const auto& t : turrets)
                if (td::GameObject* templ = td::Resources::load(t.path))
                    td::instantiate(templ, td::Vec3(t.x, -4.5f, 0), td::Quat(1, 0, 0, 0));
            if (td::GameObject* templ = td::Resources::load("Hazards/MeteorShower")) {
                td::GameObject* s = td::instantiate(templ, td::Vec3(-5, 28, 0), td::Quat(1, 0, 0, 0));
                auto* shower = s->getComponent<td::MeteorShower>();
                shower->boundLeft = -40;
                shower->boundRight = 40;
                shower->numSpawn = 4;
            }
        };
        const auto t0 = td::BenchClock::now();
        const td::SimulateResult r = td::runSimulation(o);
        wallSeconds += std::chrono::duration<double>(td::BenchClock::now() - t0).count();
        gameSeconds += r.endTime;
        benchmark::DoNotOptimize(r.total);
    }
    const double ratio = td::g_times.box2d > 0 ? td::g_times.whole / td::g_times.box2d : 0;
    state.counters["game_s_per_wall_s"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["step_to_box2d_ratio"] = ratio;
    state.counters["blasts"] = static_cast<double>(blasts);
    state.counters["stuck"] = static_cast<double>(stuck);
    std::printf("hazard launch: %.1f game s per wall s; a fixed step takes %.1f us, %.1f us of it in Box2D; "
                "whole step / Box2D step = %.2f (target <= 2); %lld blasts, %lld hazard hits, %lld projectiles stuck\n",
                wallSeconds > 0 ? gameSeconds / wallSeconds : 0,
                td::g_times.steps ? td::g_times.whole / td::g_times.steps * 1e6 : 0,
                td::g_times.steps ? td::g_times.box2d / td::g_times.steps * 1e6 : 0, ratio,
                static_cast<long long>(blasts), static_cast<long long>(hits), static_cast<long long>(stuck));
}
BENCHMARK(BM_HazardLaunch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
