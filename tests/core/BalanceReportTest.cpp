// The balance report: its plan pairs every launch with the same launch without the item,
// and its checks read the events (a prop that acted, a vehicle past the first hazard, a
// core part broken at rest), not the score alone. Driven here with made-up results, so
// each check is seen to hold and to miss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "game/core/BalanceReport.h"

namespace td {
namespace {

TEST(BalanceReportTest, RankCorrelation) {
    struct Case {
        std::vector<double> a, b;
        double expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, {10, 20, 30, 40}, 1},
        {{1, 2, 3, 4}, {4, 3, 2, 1}, -1},
        {{1, 2, 3}, {5, 5, 5}, 0},          // no spread
        {{7}, {1}, 0},                      // too few
        {{1, 2, 3, 4}, {1, 3, 2, 4}, 0.8},  // one swap
        {{1, 2, 3}, {1, 1, 2}, 0.8660254},  // a tie shares its mean rank
    };
    for (const Case& c : cases) EXPECT_NEAR(rankCorrelation(c.a, c.b), c.expected, 1e-6);
}

BalanceFacts::Item item(int32_t id, int32_t price, const char* name, const char* kind = "") {
    BalanceFacts::Item i;
    i.id = id;
    i.price = price;
    i.name = name;
    i.kind = kind;
    i.wheeled = i.kind == "Vehicle";
    return i;
}

// One level with one slot, the free doll and a dearer one, a car and a cannon, a kit, a prop.
BalanceFacts smallFacts() {
    BalanceFacts f;
    f.dolls = {item(0, 0, "Rookie"), item(1, 500, "Dummy")};
    f.vehicles = {item(0, 300, "Car", "Vehicle"), item(1, 900, "Cannon", "Canon")};
    f.kits = {item(0, 200, "Bomb")};
    f.props = {item(0, 100, "Barrel")};
    BalanceFacts::LevelFacts l;
    l.id = 4;
    l.name = "Yard";
    l.missionType = 1;
    l.missionAmount = 1000;
    l.slots = {{10, -4}};
    l.firstHazardX = 0;
    l.vehicleSpawnX = -50;
    f.levels = {l};
    return f;
}

std::string key(const SimulateOptions& o) {
    std::string k = std::to_string(o.level) + "|" + std::to_string(o.doll) + "|" + std::to_string(o.vehicle) + "|" +
                    std::to_string(o.kit) + "|" + std::to_string(o.power) + "|" + std::to_string(o.seed);
    for (auto [s, id] : o.props) k += "|" + std::to_string(s) + "=" + std::to_string(id);
    return k;
}

TEST(BalanceReportTest, EveryLaunchWithAnItemHasItsTwinWithoutIt) {
    const BalanceFacts f = smallFacts();
    const auto plan = planBalance(f, 10, 2);
    std::set<std::string> keys;
    for (const auto& b : plan) keys.insert(key(b.options));
    std::map<BalanceLaunch::Group, int> groups;
    for (const auto& b : plan) {
        ++groups[b.group];
        EXPECT_EQ(b.options.level, 4);
        EXPECT_TRUE(b.options.seed == 10 || b.options.seed == 11);
        SimulateOptions twin = b.options;
        switch (b.group) {
            case BalanceLaunch::Group::Doll: twin.doll = 0; break;
            case BalanceLaunch::Group::Vehicle: twin.vehicle = -1; break;
            case BalanceLaunch::Group::Kit: twin.kit = -1; break;
            case BalanceLaunch::Group::Prop: twin.props.clear(); break;
            case BalanceLaunch::Group::AtRest:
                EXPECT_EQ(b.options.power, 0);
                EXPECT_GT(b.options.stopAt, 0);
                continue;
            case BalanceLaunch::Group::Foot: continue;
        }
        EXPECT_TRUE(keys.count(key(twin))) << "no twin for " << key(b.options);
    }
    EXPECT_EQ(groups[BalanceLaunch::Group::Foot], 2 * 3);
    EXPECT_EQ(groups[BalanceLaunch::Group::Vehicle], 2 * 3 * 2);
    EXPECT_EQ(groups[BalanceLaunch::Group::AtRest], 1) << "only the wheeled vehicle stands at rest";
    EXPECT_EQ(groups[BalanceLaunch::Group::Prop], 2 * 4) << "on foot and three times on a vehicle, each seed";
}

// Results for a plan: what `make` says for each launch, scores from `score`.
std::vector<SimulateResult> fake(const std::vector<BalanceLaunch>& plan,
                                 const std::function<void(const BalanceLaunch&, SimulateResult&)>& make) {
    std::vector<SimulateResult> out;
    for (const auto& b : plan) {
        SimulateResult r;
        r.reason = "countdown";
        r.endTime = 6;
        r.startX = -45;
        r.farthest = 10;
        r.slotNearest = {50};
        r.propActed.assign(b.options.props.size(), false);
        make(b, r);
        out.push_back(r);
    }
    return out;
}

bool met(const BalanceReport& r, const std::string& what) {
    for (const auto& c : r.checks)
        if (c.what.find(what) != std::string::npos) return c.met;
    ADD_FAILURE() << "no check " << what;
    return false;
}

TEST(BalanceReportTest, ChecksReadTheEventsOfTheLaunches) {
    const BalanceFacts f = smallFacts();
    const auto plan = planBalance(f, 1, 3);
    // A good world: the car drives past the hazard and farther with power, scores above
    // foot, stands still at rest; the prop acts, launches reach the slot, end early.
    auto good = [](const BalanceLaunch& b, SimulateResult& r) {
        r.total = 800;
        if (b.group == BalanceLaunch::Group::Vehicle) {
            r.total = 2000;
            r.vehicleFarthest = b.options.power >= 1 ? 20 : -40;
            r.farthest = -45 + 60 * b.options.power;
            r.slotNearest = {2};
        }
        if (b.group == BalanceLaunch::Group::AtRest) r.vehicleFarthest = -50;
        if (b.group == BalanceLaunch::Group::Prop) r.propActed = {true};
        if (b.group == BalanceLaunch::Group::Doll) r.total = 900;
        if (b.group == BalanceLaunch::Group::Foot && b.options.power == 1.0f) r.total = 1200;
    };
    const BalanceReport ok = analyseBalance(f, plan, fake(plan, good), 1);
    EXPECT_TRUE(met(ok, "Car drives past the first hazard"));
    EXPECT_TRUE(met(ok, "Car reaches 1.5x farther"));
    EXPECT_TRUE(met(ok, "Car breaks no core part at rest"));
    EXPECT_TRUE(met(ok, "Car scores above on foot"));
    EXPECT_TRUE(met(ok, "Barrel acts in a quarter"));
    EXPECT_TRUE(met(ok, "Yard slot 0 is reached"));
    EXPECT_TRUE(met(ok, "none ends by the 90 s limit"));
    EXPECT_TRUE(met(ok, "dolls: effect rises with price"));
    EXPECT_NE(ok.text.find("Car"), std::string::npos);

    // The faults the report is there to show.
    auto bad = [&](const BalanceLaunch& b, SimulateResult& r) {
        good(b, r);
        if (b.group == BalanceLaunch::Group::Vehicle) r.vehicleFarthest = -10;  // stops short of the hazard
        if (b.group == BalanceLaunch::Group::AtRest) r.coreBrokeAt = 0.8;      // falls apart standing
        if (b.group == BalanceLaunch::Group::Prop) r.propActed = {false};      // never touched
        if (b.group == BalanceLaunch::Group::Foot && b.options.seed == 2) {
            r.reason = "time limit";
            r.endTime = 90;
        }
        if (b.group == BalanceLaunch::Group::Doll) r.total = 100;  // the dear doll pays less
        r.total = b.group == BalanceLaunch::Group::Vehicle ? 100 : r.total;
    };
    const BalanceReport missed = analyseBalance(f, plan, fake(plan, bad), 1);
    EXPECT_FALSE(met(missed, "Car drives past the first hazard"));
    EXPECT_FALSE(met(missed, "Car breaks no core part at rest"));
    EXPECT_FALSE(met(missed, "Car scores above on foot"));
    EXPECT_FALSE(met(missed, "Barrel acts in a quarter"));
    EXPECT_FALSE(met(missed, "none ends by the 90 s limit"));
    EXPECT_FALSE(met(missed, "dolls: effect rises with price"));
    EXPECT_FALSE(missed.allMet());
    EXPECT_NE(missed.text.find("MISSED"), std::string::npos);
}

TEST(BalanceReportTest, TheCommandLineAsksForItWithSeedsAndOneLevelAtMost) {
    std::string error;
    auto o = parseSimulateOptions({"--balance", "--seeds", "2", "--seed", "7"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->balance);
    EXPECT_EQ(o->seeds, 2);
    EXPECT_EQ(o->balanceLevel, -1);
    o = parseSimulateOptions({"--balance", "--level", "3"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->balanceLevel, 3);
    EXPECT_FALSE(parseSimulateOptions({"--balance", "--doll", "1"}, error));
    EXPECT_NE(error.find("--balance"), std::string::npos);
    EXPECT_FALSE(parseSimulateOptions({"--balance", "--sweep"}, error));
}

}  // namespace
}  // namespace td
