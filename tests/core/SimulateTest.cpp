// The simulate command: bad input is refused with status 2 and a message naming it;
// a whole launch ends, stays finite and replays the same for the same seed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CoreTestKit.h"
#include "game/core/SimulateCommand.h"

namespace td {
namespace {

TEST(SimulateTest, BadOptionsAreRefusedWithTheirName) {
    struct Case {
        std::vector<std::string> args;
        const char* names;
    };
    const Case cases[] = {
        {{"--level", "0"}, "--doll"},
        {{"--doll", "0"}, "--level"},
        {{"--level", "0", "--doll", "0", "--power", "1.5"}, "--power 1.5"},
        {{"--level", "0", "--doll", "0", "--power", "-0.1"}, "--power -0.1"},
        {{"--level", "0", "--doll", "0", "--power", "nan"}, "--power nan"},
        {{"--level", "0", "--doll", "0", "--power", "abc"}, "--power abc"},
        {{"--level", "x", "--doll", "0"}, "--level x"},
        {{"--level", "0", "--doll", "0", "--fast"}, "--fast"},
        {{"--level", "0", "--doll"}, "--doll needs a value"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(parseSimulateOptions(c.args, err).has_value()) << c.names;
        EXPECT_NE(err.find(c.names), std::string::npos) << err;
    }
    std::string err;
    auto ok = parseSimulateOptions({"--level", "0", "--doll", "3", "--power", "0.5", "--seed", "7", "--json"}, err);
    ASSERT_TRUE(ok.has_value()) << err;
    EXPECT_EQ(ok->doll, 3);
    EXPECT_FLOAT_EQ(ok->power, 0.5f);
    EXPECT_EQ(ok->seed, 7u);
    EXPECT_TRUE(ok->json);
}

TEST(SimulateTest, IdsOutsideTheirPoolsExitWithStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--level", "99", "--doll", "0"},
        {"--level", "0", "--doll", "42"},
        {"--level", "0", "--doll", "0", "--kit", "77"},
        {"--level", "0", "--doll", "0", "--vehicle", "-5"},
        {"--level", "0", "--doll", "0", "--pose", "9"},
    };
    for (const auto& args : cases) EXPECT_EQ(runSimulateCommand(args), 2) << args[1] << " " << args[3];
}

TEST(SimulateTest, AStandardLaunchEndsFiniteAndReplaysTheSame) {
    SimulateOptions o;
    o.level = 0;
    o.doll = 0;
    o.power = 1;
    o.seed = 1;
    o.events = true;
    const SimulateResult a = runSimulation(o);
    if (std::getenv("TD_TEST_LOG")) std::printf("%s", formatSimulateResult(o, a).c_str());
    EXPECT_TRUE(a.finite);
    EXPECT_GT(a.total, 0);
    EXPECT_LE(a.endTime, 90.1);
    EXPECT_EQ(a.total, a.damage + a.air + a.flip + a.boneBreak + a.vehicle + a.dismember);
    const SimulateResult b = runSimulation(o);
    EXPECT_EQ(a.total, b.total);
    EXPECT_EQ(a.endTime, b.endTime);
    EXPECT_EQ(a.events.size(), b.events.size());
    EXPECT_EQ(a.tornParts, b.tornParts);
}

}  // namespace
}  // namespace td
