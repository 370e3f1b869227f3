// One frame of an empty scene with 1,000 objects carrying an update component, against a
// plain loop calling the same function on 1,000 objects. Prints the overhead ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

// The work both sides do per object, kept out of line so neither side can fold it away.
[[gnu::noinline]] void spinOnce(float& angle) { angle += 0.5f; }

class BenchSpinner : public Component {
    TD_COMPONENT(BenchSpinner, Component)
public:
    float angle = 0;
    void update() override { spinOnce(angle); }
};
TD_REGISTER_COMPONENT(BenchSpinner)

}  // namespace td

namespace {
constexpr int kObjects = 1000;

void BM_EngineFrame(benchmark::State& state) {
    td::World::get().reset();
    td::World::get().newScene("Bench");
    for (int i = 0; i < kObjects; ++i) td::createObject("o")->addComponent<td::BenchSpinner>();
    td::World::get().frame(1.0 / 60.0);
    for (auto _ : state) td::World::get().frame(1.0 / 60.0);
    td::World::get().reset();
}
BENCHMARK(BM_EngineFrame);

struct Plain {
    float angle = 0;
};

void BM_PlainLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(std::make_unique<Plain>());
    for (auto _ : state) {
        for (auto& o : objects) td::spinOnce(o->angle);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoop);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.benchmark_name() == "BM_EngineFrame") engine_ = r.GetAdjustedRealTime();
            if (r.benchmark_name() == "BM_PlainLoop") plain_ = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (engine_ > 0 && plain_ > 0)
            std::printf("engine frame / plain loop over %d objects: %.2fx\n", kObjects, engine_ / plain_);
    }

private:
    double engine_ = 0, plain_ = 0;
};
}  // namespace

int main(int argc, char** argv) {
    td::log::setConsoleEcho(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
