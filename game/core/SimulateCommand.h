#pragma once
// `tumbledoll simulate`: one whole launch, headless, for level design, tests and
// benchmarks. Prints the score breakdown, when the launch ended and why.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace td {

struct SimulateOptions {
    int32_t level = -1;
    // A saved editor map to play instead of a level (--map ID); its doll unless --doll says.
    int32_t map = -1;
    int32_t doll = -1;
    int32_t vehicle = -1;
    int32_t kit = -1;
    float power = 1;
    int32_t pose = 0;
    uint64_t seed = 1;
    bool json = false;
    bool events = false;
    // A balance report instead of one launch: every doll at four powers, on foot and
    // on a few vehicles, over `seeds` seeds (from `seed` on).
    bool sweep = false;
    // The balance report over every level and item (BalanceReport.h), `seeds` seeds from `seed`.
    bool balance = false;
    int32_t balanceLevel = -1;  // --level with --balance: that level only (-1: every level)
    bool reachMap = false;      // --reach-map with --balance: where the launches go, as a map
    // Points the run measures the doll's nearest approach to, after the level's slots (the
    // reach map's grid).
    std::vector<Vec2> probes;
    int32_t seeds = 3;
    std::vector<int32_t> sweepVehicles;  // --vehicles 0,3,6; empty: a few spread over the pool
    // Worker processes for a sweep (--jobs N): 0 every core this process may use, 1 none.
    int32_t jobs = 0;
    // Game seconds after the launch at which the kit is used / the rider ejects (<0: never).
    double useKitAt = -1;
    double ejectAt = -1;
    // Game seconds after the launch at which the run stops, ended or not (<0: at its end);
    // the balance report's at-rest checks need only the first seconds.
    double stopAt = -1;
    bool help = false;    // --help: print the usage and run nothing
    // Prop slots filled before the launch: (slot index, prop id), from --prop SLOT=ID.
    std::vector<std::pair<int32_t, int32_t>> props;
    std::string dataDir;  // --data-dir (accepted; a simulation never touches the saves)
    // Writes to the store that is open instead of a throw-away one in memory (the store
    // soak test kills launches that write to a real file).
    bool keepStore = false;
    // Leaves the world as the launch ended it instead of tearing it down (a command that
    // exits right after; the next run resets it anyway).
    bool leaveWorld = false;
    // Runs before the scene is built (benchmarks install their probes here).
    std::function<void()> beforeBuild;
    // Runs right after the launch (tests push the doll to extremes here).
    std::function<void(class GameController&)> afterLaunch;
    // Runs just before (true) and just after (false) every frame of the launch itself
    // (benchmarks time and count whole frames here).
    std::function<void(bool before)> aroundFrame;
};

struct SimulateEvent {
    double t = 0;       // game seconds after the launch (negative before it)
    std::string kind;   // "state", "award", "bonebreak", "tear", "partbreak", "kit", "eject",
                        // "blast", "hit", "stuck"
    std::string what;   // state name, score type, part name, kit action ("use", "blast"),
                        // hazard (and part) name
    int64_t amount = 0;
    float force = 0;    // partbreak: the force that broke the joint
    bool operator==(const SimulateEvent&) const = default;
};

// One object a saved map built, as it stood when the launch began.
struct SimulateMapObject {
    int32_t idObject = 0, item = 0;
    Vec3 position{0, 0, 0};
    float rotation = 0;  // degrees about z
    Vec3 scale{1, 1, 1};
    bool saw = false, fan = false;
    int32_t sawSide = 0;
    float fanSpeed = 0;  // the fan's motor target, degrees per second
    bool operator==(const SimulateMapObject&) const = default;
};

struct SimulateResult {
    int64_t total = 0, damage = 0, air = 0, flip = 0, boneBreak = 0, vehicle = 0, dismember = 0;
    double endTime = 0;     // game seconds from the launch to the end
    std::string reason;     // "countdown" or "time limit"
    std::vector<std::string> brokenParts, tornParts;
    std::vector<SimulateEvent> events;
    int64_t physicsSteps = 0;
    bool finite = true;     // every body stayed finite
    float farthest = 0;     // the largest x the doll's followed part reached (level design)
    // Set when the launch could not be run as asked (a --prop slot the level dropped, a prop
    // that would not go in): nothing was launched and nothing else here holds.
    std::string error;
    float startX = 0;       // where the doll's followed part stood at the launch
    // The vehicle, if any: the largest x its first part reached, its top speed along x
    // in the first 3 s and its largest nose-up turn (degrees, under 90) in the first 1.5 s
    // while the rider held on,
    // and when a core part broke (game seconds after the launch; -1: none did).
    float vehicleFarthest = 0;
    float vehicleTopSpeed = 0;
    float vehiclePitch = 0;
    double coreBrokeAt = -1;
    // Per entry of the options' props: whether that prop acted on the launch (blew up, cut,
    // punched, pushed, opened fire).
    std::vector<bool> propActed;
    // Per prop slot of the level, then per probe point: the nearest any part of the doll
    // came to it.
    std::vector<float> slotNearest;
    bool stopped = false;   // the run stopped at stopAt before the launch ended
    // A saved map's run: its name, its own doll and doll position, its best score, and
    // the objects it built.
    std::string mapName;
    int32_t mapDoll = 0;
    Vec3 mapDollPosition{0, 0, 0};
    int64_t mapBestScore = 0;
    int32_t mapNextObjectId = 1;  // what the editor numbers the map's next object
    std::vector<SimulateMapObject> mapObjects;
    bool operator==(const SimulateResult&) const = default;
};

// Parses the arguments after "simulate"; on a bad one returns nullopt with `error` naming it.
std::optional<SimulateOptions> parseSimulateOptions(const std::vector<std::string>& args, std::string& error);
// The usage text of --help (ends with a newline).
const char* simulateUsage();
// Checks ids and templates against the live catalogue (GameFlowData::instance()): each id
// in its pool, its template present and of the right kind, the pose one of the prefix's.
// An error naming the option, or "".
std::string checkSimulateOptions(const SimulateOptions& o);
// Runs one launch in the current process (resets the engine first and after).
SimulateResult runSimulation(const SimulateOptions& o);
// Formats a result as the command prints it.
std::string formatSimulateResult(const SimulateOptions& o, const SimulateResult& r);
// One row of the balance report: one doll, mount and power over every seed.
struct SweepRow {
    int32_t doll = 0, vehicle = -1;
    float power = 1;
    int64_t q1 = 0, median = 0, q3 = 0;
    float reach = 0;  // median of the farthest x the doll reached
    // Shares (0..1) of the row's launches.
    double brokeBone = 0, tore = 0, brokeVehicle = 0, mission = 0, timeLimit = 0;
};
struct SweepReport {
    int32_t level = 0;
    std::string levelName;
    int32_t missionType = 0;
    int64_t missionAmount = 0;
    std::vector<int32_t> vehicles;  // the vehicles swept, besides on foot
    std::vector<SweepRow> rows;
    int64_t launches = 0;
    double seconds = 0;  // real time the sweep took
};
// Runs the sweep for `o.level` (the ids must be valid); `vehicles` empty picks a few.
SweepReport runSweep(const SimulateOptions& o, std::vector<int32_t> vehicles = {});
std::string formatSweepReport(const SweepReport& r);
// The command: 0 on success, 2 for bad ids, power or options (with a message).
int runSimulateCommand(const std::vector<std::string>& args);

}  // namespace td
