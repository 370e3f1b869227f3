// simulate --prop SLOT=ID: bad slots and ids are refused; a launch past a filled slot
// replays the same, lists the hazard's events and scores differently from an empty one.
#include <gtest/gtest.h>

#include <algorithm>

#include "CoreTestKit.h"
#include "support/ContentFarm.h"
#include "game/core/SimulateCommand.h"

namespace td {
namespace {

TEST(SimulatePropTest, BadPropSlotsAreRefused) {
    for (const char* v : {"0", "x=1", "-1=2", "1=", "=3", "1=2=3"}) {
        std::string err;
        EXPECT_FALSE(parseSimulateOptions({"--level", "0", "--doll", "0", "--prop", v}, err).has_value()) << v;
        EXPECT_NE(err.find(std::string("--prop ") + v), std::string::npos) << err;
    }
    std::string err;
    auto ok = parseSimulateOptions({"--level", "0", "--doll", "0", "--prop", "0=3", "--prop", "2=5"}, err);
    ASSERT_TRUE(ok.has_value()) << err;
    EXPECT_EQ(ok->props, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {2, 5}}));
    // A slot the level lacks, a prop the catalogue lacks.
    EXPECT_EQ(runSimulateCommand({"--level", "0", "--doll", "0", "--prop", "9=0"}), 2);
    EXPECT_EQ(runSimulateCommand({"--level", "0", "--doll", "0", "--prop", "0=99"}), 2);
    // One slot named twice: which prop was meant cannot be told.
    EXPECT_FALSE(parseSimulateOptions({"--level", "0", "--doll", "0", "--prop", "1=3", "--prop", "1=5"}, err));
    EXPECT_NE(err.find("--prop names slot 1 twice (1=3 and 1=5)"), std::string::npos) << err;
    EXPECT_EQ(runSimulateCommand({"--level", "0", "--doll", "0", "--prop", "1=3", "--prop", "1=5"}), 2);
}

TEST(SimulatePropTest, APropForASlotTheLevelDroppedIsAnErrorNotEchoedAsPlaced) {
    // Level 0 with its last (third) slot moved far outside its ground: the level drops that
    // slot when it starts, so a prop asked for there would never stand anywhere.
    std::string level = *Resources::loadText("prefabs/Levels/Level0.json");
    ASSERT_EQ(level.find("\"name\": \"PropSlot4\","), std::string::npos) << "three slots";
    const std::string slot = "\"name\": \"PropSlot3\",";
    const size_t at = level.find(slot);
    ASSERT_NE(at, std::string::npos);
    const size_t pos = level.find("\"position\": [", at);
    level.replace(pos, level.find(']', pos) + 1 - pos, "\"position\": [5000, 5000]");
    test::ContentFarm farm(Resources::contentRoot(), {{"prefabs/Levels/Level0.json", level}});
    Resources::setContentRoot(farm.root());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = runSimulateCommand({"--level", "0", "--doll", "0", "--prop", "2=0"});
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    const int kept = runSimulateCommand({"--level", "0", "--doll", "0", "--prop", "1=0"});
    Resources::setContentRoot({});
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out.find("prop 2=0"), std::string::npos) << out;
    EXPECT_NE(err.find("simulate: --prop 2=0: level 0 keeps 2 prop slots (0..1); slot 2 is not among them"),
              std::string::npos)
        << err;
    EXPECT_EQ(kept, 0);
}

// A timed action needs what it acts on: a kit to use, a vehicle to eject from.
TEST(SimulatePropTest, UsingAKitNeedsAKitAndEjectingNeedsAVehicle) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--use-kit", "1"}, "--use-kit needs a kit (--kit ID)"},
        {{"--eject", "1"}, "--eject needs a vehicle (--vehicle ID)"},
        {{"--kit", "0", "--eject", "1"}, "--eject needs a vehicle (--vehicle ID)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--level", "0", "--doll", "0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.front());
        testing::internal::CaptureStderr();
        EXPECT_EQ(runSimulateCommand(args), 2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
    testing::internal::CaptureStdout();
    const int rode = runSimulateCommand({"--level", "0", "--doll", "0", "--vehicle", "0", "--eject", "0.5"});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rode, 0);
}

TEST(SimulatePropTest, AnArrowTurretInTheFirstSlotFiresReplaysAndChangesTheScore) {
    SimulateOptions o;
    o.level = 0;
    o.doll = 0;
    o.power = 1;
    o.events = true;
    const SimulateResult none = runSimulation(o);
    o.props = {{0, 5}};  // on the launch deck, beside the doll's way off it
    const SimulateResult a = runSimulation(o);
    const SimulateResult b = runSimulation(o);
    EXPECT_TRUE(a.finite);
    EXPECT_NE(a.total, none.total);
    EXPECT_EQ(a.total, b.total);
    EXPECT_EQ(a.events.size(), b.events.size());
    auto count = [&](const char* kind, const char* prefix) {
        return std::count_if(a.events.begin(), a.events.end(), [&](const SimulateEvent& e) {
            return e.kind == kind && e.what.rfind(prefix, 0) == 0;
        });
    };
    EXPECT_GT(count("stuck", "Arrow "), 0);
    EXPECT_GT(count("hit", "Arrow "), 0);
    EXPECT_EQ(count("blast", ""), 0);
}

}  // namespace
}  // namespace td
