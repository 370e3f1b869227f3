// Whole launches of every vehicle and kit of the catalogue: every vehicle breaks up and
// scores going over the Canyon Drop's cliff, everything stays finite and ends in time,
// each kit used in the air in the first level changes the outcome, and a blast shakes the
// camera.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "CoreTestKit.h"
#include "game/core/IngameCamera.h"
#include "game/core/SimulateCommand.h"

namespace td {
namespace {

SimulateOptions launch(int vehicle, int kit, double useKitAt = -1, int level = 0) {
    SimulateOptions o;
    o.level = level;
    o.doll = 0;
    o.vehicle = vehicle;
    o.kit = kit;
    o.power = 1;
    o.seed = 1;
    o.events = true;
    o.useKitAt = useKitAt;
    return o;
}

TEST(VehicleLaunchTest, EveryVehicleBreaksUpScoresAndEndsInTime) {
    // The Canyon Drop: a cliff every vehicle goes over at full power (in the Training Yard
    // a car may land its jump whole).
    for (int v = 0; v <= 10; ++v) {
        const SimulateResult r = runSimulation(launch(v, -1, -1, 3));
        if (std::getenv("TD_TEST_LOG")) std::printf("vehicle %d: %s", v, formatSimulateResult(launch(v, -1, -1, 3), r).c_str());
        EXPECT_GT(r.vehicle, 0) << "vehicle " << v;
        EXPECT_TRUE(r.finite) << "vehicle " << v;
        EXPECT_LE(r.endTime, 90.1) << "vehicle " << v;
        int breaks = 0;
        int64_t points = 0;
        for (const SimulateEvent& e : r.events)
            if (e.kind == "partbreak") {
                ++breaks;
                points += e.amount;
                EXPECT_GT(e.force, 0) << e.what;
            }
        EXPECT_GT(breaks, 0) << "vehicle " << v;
        EXPECT_EQ(points, r.vehicle) << "the listed breaks add up to the VEHICLE points of vehicle " << v;
    }
}

TEST(VehicleLaunchTest, EveryKitUsedInTheAirChangesTheOutcome) {
    for (int kit = 0; kit <= 2; ++kit) {
        // The kit is carried but not used here, so the comparison measures its use and not merely
        // its presence.
        const SimulateResult quiet = runSimulation(launch(-1, kit));
        const SimulateResult used = runSimulation(launch(-1, kit, 0.8));
        EXPECT_TRUE(used.finite) << kit;
        EXPECT_LE(used.endTime, 90.1) << kit;
        EXPECT_NE(used.total, quiet.total) << "kit " << kit;
        bool listed = false;
        for (const SimulateEvent& e : used.events) listed = listed || (e.kind == "kit" && e.what == "use");
        EXPECT_TRUE(listed) << "kit " << kit;
    }
}

TEST(VehicleLaunchTest, ABlastShakesTheCamera) {
    SimulateOptions o = launch(6, 0);
    float strength = 0;
    // The kit is used from the hook and not through useKitAt, so that the shake can be read one
    // frame later, before it has time to die away. If there is no camera, strength stays 0 and the
    // test fails.
    o.afterLaunch = [&](GameController& gc) {
        gc.UseKit();
        World::get().frame(1.0 / 60);
        if (gc.iCamera) strength = gc.iCamera->_shakeStrength;
    };
    const SimulateResult r = runSimulation(o);
    EXPECT_GT(strength, 0);
    bool blast = false;
    for (const SimulateEvent& e : r.events) blast = blast || (e.kind == "kit" && e.what == "blast");
    EXPECT_TRUE(blast);
}

TEST(VehicleLaunchTest, UseKitAndEjectTimesAreParsedAndEjectingChangesTheRide) {
    std::string err;
    auto ok = parseSimulateOptions({"--level", "0", "--doll", "0", "--use-kit", "1.5", "--eject", "2"}, err);
    ASSERT_TRUE(ok.has_value()) << err;
    EXPECT_DOUBLE_EQ(ok->useKitAt, 1.5);
    EXPECT_DOUBLE_EQ(ok->ejectAt, 2);
    // -1 marks an unset time inside the options, but typed on the command line it is refused like
    // any other negative time.
    for (const char* bad : {"-1", "nan", "soon"}) {
        EXPECT_FALSE(parseSimulateOptions({"--level", "0", "--doll", "0", "--use-kit", bad}, err).has_value()) << bad;
        EXPECT_NE(err.find(std::string("--use-kit ") + bad), std::string::npos) << err;
        EXPECT_FALSE(parseSimulateOptions({"--level", "0", "--doll", "0", "--eject", bad}, err).has_value()) << bad;
    }
    SimulateOptions o = launch(1, -1);
    const SimulateResult ride = runSimulation(o);
    // The same options are launched again with only the eject time changed, so the ride without
    // ejecting serves as the baseline.
    o.ejectAt = 0.5;
    const SimulateResult ejected = runSimulation(o);
    bool listed = false;
    for (const SimulateEvent& e : ejected.events) listed = listed || e.kind == "eject";
    EXPECT_TRUE(listed);
    EXPECT_NE(ejected.total, ride.total);
}

}  // namespace
}  // namespace td
