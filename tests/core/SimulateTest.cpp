// The simulate command: bad input is refused with status 2 and a message naming it;
// a whole launch ends, stays finite and replays the same for the same seed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CoreTestKit.h"
#include "support/ContentFarm.h"
#include "game/shared/Doll.h"
#include "game/core/SimulateCommand.h"
#include "game/progress/GameFlowData.h"

namespace td {

// Failure messages show events as the command prints them.
void PrintTo(const SimulateEvent& e, std::ostream* os) { *os << e.t << " " << e.kind << " " << e.what << " " << e.amount; }

namespace {

TEST(SimulateTest, BadOptionsAreRefusedWithTheirName) {
    struct Case {
        std::vector<std::string> args;
        const char* names;
    };
    // `names` is text the error must contain: the option's name alone when it is missing, the name
    // and the value as typed when the value is bad. A power of nan earns its own case, because it
    // compares false with both bounds and would slip past a plain test for below 0 or above 1.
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
    // Well-formed numbers that name no entry must end in a status, not a crash. The -5 matters
    // because -1 is a vehicle value that launches do run with, and not every negative number may
    // pass for it.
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
    // The total has to be the sum of its six parts, so points added to one side and not the other
    // show up here.
    EXPECT_EQ(a.total, a.damage + a.air + a.flip + a.boneBreak + a.vehicle + a.dismember);
    // Fatal, unlike the checks around it: with hardly any events, two equal lists would say little
    // about replaying.
    ASSERT_GT(a.events.size(), 3u);
    const SimulateResult b = runSimulation(o);
    // The same events, in order, at the same times with the same amounts: not just as many.
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(formatSimulateResult(o, a), formatSimulateResult(o, b));
    EXPECT_EQ(a.total, b.total);
    // Compared exactly, without a tolerance: a replay has to reach the very same double.
    EXPECT_EQ(a.endTime, b.endTime);
    EXPECT_EQ(a.brokenParts, b.brokenParts);
    EXPECT_EQ(a.tornParts, b.tornParts);
    EXPECT_EQ(a.physicsSteps, b.physicsSteps);
}

TEST(SimulateTest, PoseOptionLaunchesInThatPose) {
    for (int32_t pose : {0, 1, 2}) {
        SimulateOptions o;
        o.level = 0;
        o.doll = 0;
        o.pose = pose;
        // -1 is none of the poses tried, so if the callback never runs or finds no doll, the check
        // below fails even for pose 0.
        int32_t atLaunch = -1;
        std::string prefix;
        // Captures the locals by reference, so it must run before `runSimulation` returns and the
        // loop round ends.
        o.afterLaunch = [&](GameController& gc) {
            if (Doll* d = gc.currentDoll.get()) {
                atLaunch = d->currentPose;
                prefix = d->savedPrefix;
            }
        };
        runSimulation(o);
        EXPECT_EQ(atLaunch, pose);
        EXPECT_EQ(prefix, "NoVehicle");
    }
}

TEST(SimulateTest, HelpAndDataDirAreAccepted) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(runSimulateCommand({"--help"}), 0);
    const std::string help = testing::internal::GetCapturedStdout();
    EXPECT_NE(help.find("--level"), std::string::npos);
    EXPECT_EQ(help.back(), '\n');
    std::string err;
    // Only parsed, not run, so the folder need not exist.
    auto o = parseSimulateOptions({"--data-dir", "/tmp/x", "--level", "0", "--doll", "0"}, err);
    ASSERT_TRUE(o.has_value()) << err;
    EXPECT_EQ(o->dataDir, "/tmp/x");
}

TEST(SimulateTest, ABrokenTemplateIsReportedWithTheLoadersOwnReason) {
    const std::string doll1 = *Resources::loadText("prefabs/Dolls/Doll1.json");
    std::string doll2 = *Resources::loadText("prefabs/Dolls/Doll2.json");
    // Goes in right behind the first brace, so the file is still valid JSON and is refused for its
    // unknown key. Doll 1 is cut in half below and fails earlier, in the parser.
    doll2.insert(doll2.find('{') + 1, "\"colur\": 1, ");  // a mistyped key
    test::ContentFarm farm(Resources::contentRoot(), {{"prefabs/Dolls/Doll1.json", doll1.substr(0, doll1.size() / 2)},
                                                      {"prefabs/Dolls/Doll2.json", doll2}});
    Resources::setContentRoot(farm.root());
    struct Case {
        const char* doll;
        const char* says;
    } cases[] = {{"1", "simulate: --doll 1: prefabs/Dolls/Doll1.json is not JSON (parse error"},
                 {"2", "simulate: --doll 2: prefabs/Dolls/Doll2.json: /colur: unknown key"}};
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(runSimulateCommand({"--level", "0", "--doll", c.doll}), 2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // A general message would hide the loader's reason, so it must not appear alongside it.
        EXPECT_EQ(err.find("no template yet"), std::string::npos) << err;
    }
    // Goes back to the default content root while `farm` still exists. The checks above do not end
    // the test when they fail, so this line is reached then too.
    Resources::setContentRoot({});
}

TEST(SimulateTest, TemplatesOfTheWrongKindAreRefused) {
    struct Case {
        const char* name;
        void (*spoil)(GameFlowData& g);
        const char* expected;
    };
    const Case cases[] = {
        {"a level as a doll", [](GameFlowData& g) { g.dollPoolPrefab[0].prefab = "Levels/Level0"; }, "is not a DOLL"},
        {"a doll as a level", [](GameFlowData& g) { g.levelList[0].prefab = "Dolls/Doll1"; }, "is not a level"},
    };
    for (const Case& c : cases) {
        World::get().reset();
        World::get().newScene("Gameplay");
        auto* g = createObject("GameFlowData")->addComponent<GameFlowData>();
        SimulateOptions o;
        o.level = 0;
        o.doll = 0;
        // With an untouched catalogue the options pass, which shows that the error found below
        // comes from the spoiled entry.
        EXPECT_EQ(checkSimulateOptions(o), "") << c.name;
        c.spoil(*g);
        World::get().reset();  // templates are loaded once per catalogue entry
        World::get().newScene("Gameplay");
        // The old catalogue went with the world that was reset, so `g` must be set anew and the
        // entry spoiled again, this time before any template has been loaded through it.
        g = createObject("GameFlowData")->addComponent<GameFlowData>();
        c.spoil(*g);
        const std::string err = checkSimulateOptions(o);
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.name << ": " << err;
    }
    World::get().reset();
}

}  // namespace
}  // namespace td
