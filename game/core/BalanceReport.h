#pragma once
// `tumbledoll simulate --balance`: whether what a player buys pays off. Launches every
// level with every doll, vehicle and kit and every prop in every slot, compares each with
// the same launches without it (same level, power and seed), and prints per item the
// median score against those launches, how often it acted, how far the doll got and how
// long launches ran, per slot how often launches reach it, and every figure's target
// beside it. Judged by events (a prop that acted, a vehicle past the first hazard), not by
// score alone.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/core/SimulateCommand.h"

namespace td {

// What the report knows of the catalogue: items with their prices, and per level what
// the launches are measured against.
struct BalanceFacts {
    struct Item {
        int32_t id = 0;
        int32_t price = 0;
        std::string name;
        bool wheeled = false;  // vehicles: a plain vehicle that drives on its wheels
        std::string kind;      // vehicles: the vehicle's class ("Vehicle", "Canon", "UFO", ...)
        bool bike = false;     // vehicles: two wheels
        float mass = 0;        // vehicles: the sum of its parts' masses
    };
    struct LevelFacts {
        int32_t id = 0;
        std::string name;
        int32_t missionType = 0;  // 0 none, 1 score, 2 score on a vehicle
        int64_t missionAmount = 0;
        std::vector<Vec2> slots;
        float firstHazardX = 0;  // the nearest built-in hazard ahead of the vehicle spawn
        float vehicleSpawnX = 0;
    };
    std::vector<Item> dolls, vehicles, kits, props;
    std::vector<LevelFacts> levels;
};

// Reads the facts from the live catalogue (GameFlowData::instance()): only items and
// levels whose templates exist.
BalanceFacts gatherBalanceFacts();

// One launch of the report and what it stands for.
struct BalanceLaunch {
    enum class Group { Foot, Doll, Vehicle, AtRest, Kit, Prop };
    Group group = Group::Foot;
    size_t level = 0;  // index into the facts' levels
    int32_t item = -1;  // the doll, vehicle, kit or prop id the launch is about
    int32_t slot = -1;  // props: the slot
    SimulateOptions options;
};

// The launches for `seeds` seeds from `seed` on. Every launch that has an item has its
// counterpart without it in the plan (same level, power, seed and mount).
std::vector<BalanceLaunch> planBalance(const BalanceFacts& facts, uint64_t seed, int32_t seeds);

// Runs launches and gives their results in the same order (runLaunches: on every core).
using BalanceRunner = std::function<std::vector<SimulateResult>(const std::vector<SimulateOptions>&)>;

struct BalanceCheck {
    std::string what;    // the target, as printed
    bool met = false;
};

struct BalanceReport {
    std::string text;  // the whole report as printed
    std::vector<BalanceCheck> checks;
    int64_t launches = 0;
    double seconds = 0;
    bool allMet() const;
};

// Analyses the results of a plan against its facts.
BalanceReport analyseBalance(const BalanceFacts& facts, const std::vector<BalanceLaunch>& plan,
                             const std::vector<SimulateResult>& results, double seconds);

// The whole report for `o.seed` and `o.seeds`, on `o.jobs` workers unless `runner` is given.
BalanceReport runBalance(const SimulateOptions& o, const BalanceRunner& runner = {});

// Where the launches go: per level, over the launches on foot at full power and on every
// vehicle, how often some part of the doll comes within 5 units of each point of a grid,
// printed as a map with the level's slots (S) on it.
std::string runReachMap(const SimulateOptions& o);

// Spearman's rank correlation of two equally long lists (ties share their mean rank);
// 0 for fewer than two values or a list without spread.
double rankCorrelation(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace td
