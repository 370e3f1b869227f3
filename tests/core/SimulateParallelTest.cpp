// Launches on every core: results in input order, the same whatever the number of workers
// and whatever ran before, and a worker that dies costs nothing but time.
#include <gtest/gtest.h>
#include <unistd.h>

#include "CoreTestKit.h"
#include "game/core/SimulateParallel.h"

namespace td {
namespace {

std::vector<SimulateOptions> mixedLaunches() {
    std::vector<SimulateOptions> out;
    auto add = [&](int32_t doll, int32_t vehicle, float power, uint64_t seed) {
        SimulateOptions o;
        o.level = 0;
        o.doll = doll;
        o.vehicle = vehicle;
        o.power = power;
        o.seed = seed;
        o.events = true;
        out.push_back(o);
    };
    add(0, -1, 1, 1);
    add(2, 0, 0.75f, 5);
    add(0, -1, 1, 2);  // another seed of the first
    add(4, -1, 0.5f, 9);
    return out;
}

TEST(SimulateParallelTest, ResultsComeInInputOrderWhateverTheWorkersOrWhatRanBefore) {
    const std::vector<SimulateOptions> launches = mixedLaunches();
    const std::vector<SimulateResult> here = runLaunches(launches, 1);
    ASSERT_EQ(here.size(), launches.size());
    for (const SimulateResult& r : here) EXPECT_GT(r.total, 0);
    EXPECT_NE(here[0].events, here[2].events);  // the seed tells two launches apart
    // Backwards in this process: a launch does not depend on the ones before it.
    for (size_t i = launches.size(); i-- > 0;) EXPECT_EQ(runSimulation(launches[i]), here[i]) << i;
    for (int workers : {2, 3, 8}) EXPECT_EQ(runLaunches(launches, workers), here) << workers << " workers";
    EXPECT_GE(simulateWorkers(), 1);
}

TEST(SimulateParallelTest, ALaunchWhoseWorkerDiesRunsAgainHere) {
    std::vector<SimulateOptions> launches = mixedLaunches();
    launches.resize(2);
    const SimulateResult expected = runSimulation(launches[1]);
    const pid_t self = ::getpid();
    launches[1].afterLaunch = [self](GameController&) {
        if (::getpid() != self) ::_exit(3);  // only a worker dies
    };
    const std::vector<SimulateResult> got = runLaunches(launches, 2);
    EXPECT_EQ(got[1], expected);
    EXPECT_EQ(got[0], runSimulation(launches[0]));
}

TEST(SimulateParallelTest, AResultSurvivesItsWayBackExactly) {
    SimulateResult r;
    r.total = 9007199254740993;  // beyond a double's integers
    r.endTime = 0.1 + 0.2;
    r.reason = "time \"limit\"\n";
    r.brokenParts = {"Head", "Left Arm"};
    r.events.push_back({-0.5, "award", "AIR", 100, 0});
    r.events.push_back({1.0 / 3.0, "partbreak", "Wheel", 40, 123.456f});
    r.physicsSteps = 42;
    r.finite = false;
    r.farthest = 1.0f / 7.0f;
    r.startX = -44.25f;
    r.vehicleFarthest = 3.5f;
    r.vehicleTopSpeed = 1.0f / 3.0f;
    r.vehiclePitch = 12;
    r.coreBrokeAt = 0.1;
    r.propActed = {true, false};
    r.slotNearest = {0.5f, 1e9f};
    r.stopped = true;
    SimulateResult back;
    ASSERT_TRUE(decodeSimulateResult(encodeSimulateResult(r), back));
    EXPECT_EQ(back, r);
    EXPECT_FALSE(decodeSimulateResult("{\"s\": [1]}", back));
    EXPECT_FALSE(decodeSimulateResult("not json", back));
}

}  // namespace
}  // namespace td
