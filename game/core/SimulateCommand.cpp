/*
 * Turns the arguments of the simulate command into options, checks them against a live catalogue,
 * plays one launch or a whole sweep of launches frame by frame, and formats the outcome as text or
 * JSON. A run goes through setUpRun, which rebuilds the engine's world, then the gameplay scene, a
 * settling period, the launch and the frame loop; event handlers fill the result on the way. A
 * sweep repeats that run for each mount, doll, power and seed and boils the results down to rows.
 * World, prefs store, random generator and catalogue are process-wide, so runs follow one another
 * and each starts from a reset.
 */
#include "game/core/SimulateCommand.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "game/shared/Doll.h"
#include "game/shared/DollAnima.h"
#include "game/core/DebugKeys.h"
#include "game/core/GameController.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/core/GameplayScene.h"
#include "game/objects/Kit.h"
#include "game/objects/Level.h"
#include "game/objects/Prop.h"
#include "game/shared/Vehicle.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"

namespace td {

namespace {

// The whole string must be the number: "12x" stops early and fails, and so do an empty string and
// one with a leading space or plus. A minus sign fails for an unsigned target such as the seed. On
// "12x" the target has already been overwritten with 12, so callers must drop it after a false.
template <class T>
bool parseInt(const std::string& s, T& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && !s.empty();
}

// "SLOT=ID": a prop for one of the level's slots.
bool parsePropSlot(const std::string& v, std::vector<std::pair<int32_t, int32_t>>& props) {
    // "2=5" splits at index 1 into slot 2 and prop 5; "=5" and "2=5=6" fail in parseInt. A
    // negative prop id passes here and is left to the pool lookup in checkSimulateOptions.
    const size_t eq = v.find('=');
    std::pair<int32_t, int32_t> p;
    if (eq == std::string::npos || !parseInt(v.substr(0, eq), p.first) || !parseInt(v.substr(eq + 1), p.second) ||
        p.first < 0)
        return false;
    // Pairs pile up over repeated options, and a slot named twice stays in the list twice, in the
    // order given.
    props.push_back(p);
    return true;
}

// strtof also reads "inf" and "nan" and turns an overflow into infinity, so callers that need a
// finite number test for it themselves. Unlike parseInt, this leaves the target untouched on
// failure.
bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

// Isolates the run's stored values from the player's: a throw-away store in memory
// (nothing to sync to disk), the previous store reopened afterwards.
class ScratchPrefs {
public:
    // The folder is read in the initializer list because openInMemory in the body replaces the
    // open store.
    ScratchPrefs() : previous_(Prefs::folder()) { Prefs::openInMemory(); }
    ~ScratchPrefs() {
        // An empty folder means there is nothing to reopen, so the memory store is just closed.
        if (!previous_.empty()) Prefs::open(previous_);
        else Prefs::close();
    }

private:
    std::filesystem::path previous_;
};

}  // namespace

// The ids are checked against the catalogue's pools (and the template must exist).
std::string checkSimulateOptions(const SimulateOptions& o) {
    // Needs the catalogue that setUpRun creates, so call that first. The checks stop at the first
    // error, and the later ones lean on the earlier: slots are counted on a template already known
    // to be a level.
    GameFlowData* g = GameFlowData::instance();
    if (!g) return "simulate: no catalogue";
    const CatalogueLevel* level = g->findLevel(o.level);
    if (!level) return "simulate: --level " + std::to_string(o.level) + " is not in the level list";
    GameObject* levelTemplate = level->getTemplate();
    if (!levelTemplate) return "simulate: level " + std::to_string(o.level) + " has no template";
    if (!levelTemplate->getComponent<Level>())
        return "simulate: level " + std::to_string(o.level) + "'s template " + level->prefab + " is not a level";
    struct Pool {
        const char* option;
        SHOP_TYPE type;
        int32_t id;
    };
    for (const Pool& p : {Pool{"--doll", SHOP_TYPE::DOLL, o.doll}, Pool{"--vehicle", SHOP_TYPE::VEHICLE, o.vehicle},
                          Pool{"--kit", SHOP_TYPE::KIT, o.kit}}) {
        // -1 stands for "none" for the vehicle and the kit. A doll is required, so its -1 goes on
        // to the pool lookup like any other id.
        if (p.type != SHOP_TYPE::DOLL && p.id == -1) continue;  // none
        if (!g->findItem(p.type, p.id))
            return std::string("simulate: ") + p.option + " " + std::to_string(p.id) + " is not in the " +
                   shopTypeName(p.type) + " pool";
        GameObject* t = g->getPrefab(p.type, p.id);
        if (!t) return std::string("simulate: ") + p.option + " " + std::to_string(p.id) + " has no template yet";
        // A template of another kind would run to the time limit and report nothing useful.
        const bool right = p.type == SHOP_TYPE::DOLL      ? t->getComponent<Doll>() != nullptr
                           : p.type == SHOP_TYPE::VEHICLE ? t->getComponent<Vehicle>() != nullptr
                                                          : t->getComponent<Kit>() != nullptr;
        if (!right) {
            const CatalogueItem* item = g->findItem(p.type, p.id);
            return std::string("simulate: ") + p.option + " " + std::to_string(p.id) + "'s template " +
                   (item ? item->prefab : std::string()) + " is not a " + shopTypeName(p.type) + " template";
        }
    }
    // Slots count from 0, so a level with 3 of them takes 0, 1 and 2, and --prop 3=5 is refused.
    const size_t slots = levelTemplate->getComponentsInChildren<PropPlacer>(true).size();
    for (auto [slot, id] : o.props) {
        if (static_cast<size_t>(slot) >= slots)
            return "simulate: --prop " + std::to_string(slot) + "=" + std::to_string(id) + ": level " +
                   std::to_string(o.level) + " has " + std::to_string(slots) + " prop slots";
        if (!g->findItem(SHOP_TYPE::PROP, id) || !g->getPrefab(SHOP_TYPE::PROP, id))
            return "simulate: --prop " + std::to_string(slot) + "=" + std::to_string(id) + ": no such prop";
    }
    // Poses belong to a prefix: the vehicle's own, or "NoVehicle" on foot. A prefix without an
    // entry in the pose sets counts as having one pose, so pose 0 is accepted for it; one with 4
    // poses takes 0 to 3.
    std::string prefix = "NoVehicle";
    if (o.vehicle >= 0)
        if (GameObject* v = g->getPrefab(SHOP_TYPE::VEHICLE, o.vehicle))
            if (auto* veh = v->getComponent<Vehicle>()) prefix = veh->prefix;
    int32_t poses = 0;
    for (auto& [name, count] : DollAnima::poseSets())
        if (name == prefix) poses = count;
    if (o.pose < 0 || o.pose >= std::max(poses, 1))
        return "simulate: --pose " + std::to_string(o.pose) + " is not a pose of " + prefix + " (0.." +
               std::to_string(std::max(poses, 1) - 1) + ")";
    return {};
}

namespace {

// Gives every run the same starting point. The caller opens the store it wants beforehand, since
// the player data is set up here, and the seed is set after the reset and before the scene so that
// the same seed starts the run from the same random state.
void setUpRun(const SimulateOptions& o) {
    World::get().reset();
    Random::seed(o.seed);
    GameData::gameMode = GameMode::NORMAL;
    World::get().newScene("Gameplay");
    PlayerPersistentData::ensure();
    if (!GameFlowData::instance()) createObject("GameFlowData")->addComponent<GameFlowData>();
}

// A moment of the launch: game seconds from it, finite and not negative.
bool parseTime(const std::string& s, double& out) {
    // Negative times are refused because a negative useKitAt or ejectAt in the options means that
    // it does not happen.
    float t = 0;
    if (!parseFloat(s, t) || !std::isfinite(t) || t < 0) return false;
    out = t;
    return true;
}

}  // namespace

// The sweep's powers and the default of 3 seeds are typed out here by hand; they repeat the list
// in runSweep and the default in SimulateOptions, so change them together.
const char* simulateUsage() {
    return "usage: tumbledoll simulate --level ID --doll ID [--vehicle ID] [--kit ID] [--power P]\n"
           "                           [--pose K] [--seed N] [--prop SLOT=ID ...] [--json] [--events]\n"
           "                           [--data-dir DIR] [--use-kit T] [--eject T]\n"
           "--use-kit T and --eject T use the kit / eject T game seconds after the launch;\n"
           "--prop SLOT=ID (repeatable) puts a prop into the level's slot SLOT (from 0);\n"
           "--events lists awards, breaks, torn parts, vehicle part breaks, kit uses,\n"
           "hazard blasts, hazard hits and stuck arrows.\n"
           "       tumbledoll simulate --level ID --sweep [--seeds N] [--seed N] [--vehicles A,B,..]\n"
           "Runs one launch headless and prints its score breakdown, when it ended and why.\n"
           "It never touches the saves (its store lives in memory); --data-dir is accepted\n"
           "for symmetry with the other commands. --sweep prints a balance report instead: every\n"
           "doll at powers 0.25, 0.5, 0.75 and 1, on foot and on a few vehicles, over N seeds\n"
           "(3 unless --seeds says), per row the score quartiles and the shares of launches that\n"
           "break a bone, tear a part, break a vehicle part, reach the mission, hit the time limit.\n"
           "Exit status: 0 done, 2 bad options or ids.\n";
}

// Walks the arguments once, matching each against the flag table and then the table of options
// with a value; what is required is checked after the walk. Pass an empty error string: text left
// in it from before would make good arguments fail at the end.
std::optional<SimulateOptions> parseSimulateOptions(const std::vector<std::string>& args, std::string& error) {
    SimulateOptions o;
    bool haveLevel = false, haveDoll = false;
    // Flags, then options with a value: one row each, so a new option is one line.
    struct Flag {
        const char* name;
        bool SimulateOptions::*field;
    };
    static const Flag flags[] = {
        {"--json", &SimulateOptions::json}, {"--events", &SimulateOptions::events}, {"--help", &SimulateOptions::help},
        {"--sweep", &SimulateOptions::sweep}};
    struct Valued {
        const char* name;
        std::function<bool(SimulateOptions&, const std::string&)> set;
    };
    // Not static like the flags, because the --level and --doll setters capture this call's
    // haveLevel and haveDoll. Their comma expression notes that the option was seen and then
    // returns whether its value parsed.
    const Valued valued[] = {
        {"--level", [&](SimulateOptions& so, const std::string& v) { return haveLevel = true, parseInt(v, so.level); }},
        {"--doll", [&](SimulateOptions& so, const std::string& v) { return haveDoll = true, parseInt(v, so.doll); }},
        {"--vehicle", [](SimulateOptions& so, const std::string& v) { return parseInt(v, so.vehicle); }},
        {"--kit", [](SimulateOptions& so, const std::string& v) { return parseInt(v, so.kit); }},
        {"--pose", [](SimulateOptions& so, const std::string& v) { return parseInt(v, so.pose); }},
        {"--seed", [](SimulateOptions& so, const std::string& v) { return parseInt(v, so.seed); }},
        {"--vehicles",
         [](SimulateOptions& so, const std::string& v) {
             // A repeated --vehicles replaces the earlier list, whereas --prop adds to its own.
             so.sweepVehicles.clear();
             size_t at = 0;
             // The bound is <= so that an empty last piece is seen and refused: "3," has length 2,
             // the second round starts at 2 and parses "". For "0,3" the rounds start at 0 and 2,
             // and the next start, 4, is past the length of 3 and ends the loop.
             while (at <= v.size()) {
                 const size_t comma = std::min(v.find(',', at), v.size());
                 int32_t id = 0;
                 if (!parseInt(v.substr(at, comma - at), id) || id < 0) return false;
                 so.sweepVehicles.push_back(id);
                 at = comma + 1;
             }
             return !so.sweepVehicles.empty();
         }},
        {"--seeds",
         [](SimulateOptions& so, const std::string& v) { return parseInt(v, so.seeds) && so.seeds >= 1 && so.seeds <= 100; }},
        {"--power",
         [](SimulateOptions& so, const std::string& v) { return parseFloat(v, so.power) && std::isfinite(so.power); }},
        {"--data-dir", [](SimulateOptions& so, const std::string& v) { return so.dataDir = v, !v.empty(); }},
        {"--use-kit", [](SimulateOptions& so, const std::string& v) { return parseTime(v, so.useKitAt); }},
        {"--eject", [](SimulateOptions& so, const std::string& v) { return parseTime(v, so.ejectAt); }},
        {"--prop", [](SimulateOptions& so, const std::string& v) { return parsePropSlot(v, so.props); }},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h") {
            o.help = true;
            continue;
        }
        bool matched = false;
        // Sets the flag through its member pointer and notes the match in one assignment.
        for (const Flag& f : flags)
            if (a == f.name) o.*(f.field) = matched = true;
        if (matched) continue;
        const Valued* opt = nullptr;
        for (const Valued& v : valued)
            if (a == v.name) opt = &v;
        if (!opt) {
            error = "simulate: unknown option " + a;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = "simulate: " + a + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like, so "--level --json"
        // fails as a bad number instead of setting the JSON flag.
        const std::string& v = args[++i];
        if (!opt->set(o, v)) {
            error = "simulate: " + a + " " + v + " is not a valid value";
            return std::nullopt;
        }
        // The range is tested apart from the setter so that a well-formed number such as 1.5 gets
        // a message naming the limits.
        if (a == "--power" && (o.power < 0 || o.power > 1)) {
            error = "simulate: --power " + v + " is outside 0..1";
            return std::nullopt;
        }
    }
    // Help comes before the required options, so --help alone is enough. A bad option elsewhere on
    // the line still wins, as the loop has already returned its error.
    if (o.help) return o;
    if (!haveLevel) error = "simulate: --level is required";
    else if (!haveDoll && !o.sweep) error = "simulate: --doll is required";
    // The check before the sweep needs some doll id, so 0 stands in; runSweep then puts its own
    // doll into each launch.
    if (o.sweep && !haveDoll) o.doll = 0;
    if (!error.empty()) return std::nullopt;
    return o;
}

// Builds the scene, lets it settle, launches, steps frames until the controller leaves SIMULATING,
// and copies the scores out before the world is reset. The handlers write straight into r and read
// launch by reference, so both must outlive the scene.
SimulateResult runSimulation(const SimulateOptions& o) {
    SimulateResult r;
    std::optional<ScratchPrefs> scratch;
    // Declared early so that it is destroyed after the reset at the end: whatever the scene stores
    // while it is torn down still goes to the throw-away store.
    if (!o.keepStore) scratch.emplace();
    setUpRun(o);
    GameFlowData* flow = GameFlowData::instance();
    // The level and the ids below must be in place before the first frame, which is when the scene
    // start creates the level, doll, vehicle and kit.
    if (const CatalogueLevel* l = flow ? flow->findLevel(o.level) : nullptr) flow->levelPrefab.reset(l->getTemplate());

    if (o.beforeBuild) o.beforeBuild();
    Scene* scene = World::get().activeScene();
    GameController* gc = buildGameplay(*scene, GameplaySetup{false});
    if (auto* keys = gc->getComponent<DebugKeys>()) keys->setEnabled(false);
    gc->lastDollID = o.doll;
    gc->lastVehicleID = o.vehicle;
    gc->lastKitID = o.kit;
    gc->lastSelectedPose = o.pose;

    // Until the launch this is 0, so earlier events are stamped with plain game time and shifted
    // once the launch moment is known.
    double launch = 0;
    auto now = [&] { return Time::time() - launch; };
    gc->OnStateChange.subscribe(gc, [&](GAMESTATE s) { r.events.push_back({now(), "state", gameStateName(s), 0}); });
    gc->score.OnAward.subscribe(gc, [&](int64_t amount, SCORE_TYPE t) {
        r.events.push_back({now(), "award", scoreTypeName(t), amount});
    });

    // The hazards tell of their blasts, hits and stuck arrows.
    Subscription blasts = hazard::OnBlast.subscribe([&](const std::string& n, Vec3) { r.events.push_back({now(), "blast", n, 0}); });
    // The hazard events are not members of an object in this scene, so their subscriptions are
    // held in locals for the length of the run.
    Subscription hits = hazard::OnHazardHit.subscribe([&](const std::string& h, const std::string& part, int32_t d) {
        r.events.push_back({now(), "hit", h + " " + part, d});
    });
    Subscription stuck = hazard::OnArrowStuck.subscribe([&](const std::string& a, const std::string& into) {
        r.events.push_back({now(), "stuck", a + " " + into, 0});
    });

    // A fixed step ties game time to the number of frames and not to the speed of the machine.
    constexpr double dt = 1.0 / 60.0;
    World::get().frame(dt);  // scene start: level, doll, vehicle, kit
    // The built level exists from the first frame on, so props go in here. The slot is tested
    // again because the earlier check counted the template's placers, not this list.
    if (Level* level = gc->currentLevel.get())
        for (auto [slot, id] : o.props)
            if (static_cast<size_t>(slot) < level->placers.size()) gc->placeProp(id, level->placers[slot].get());
    // The first game's vehicle set-up loads its pose prefix with index 0 (the doll came
    // with another prefix), so the asked-for pose is applied once the set-up is done.
    if (Doll* d = gc->currentDoll.get(); d && d->currentPose != o.pose) d->loadPose(d->savedPrefix, o.pose);
    // These objects come into being in the first frame, so they can't be subscribed to sooner. A
    // bone broken while the pose settles is recorded too, with a negative time.
    if (Doll* d = gc->currentDoll.get()) {
        d->OnBoneBreakEvent.subscribe(d, [&](const std::string& part, int32_t dmg) {
            r.events.push_back({now(), "bonebreak", part, dmg});
        });
        d->OnTearEvent.subscribe(d, [&](const std::string& part) { r.events.push_back({now(), "tear", part, 0}); });
    }
    if (Vehicle* v = gc->currentVehicle.get())
        v->OnPartBreak.subscribe(v, [&](const std::string& part, float force, int64_t points) {
            r.events.push_back({now(), "partbreak", part, points, force});
        });
    if (Kit* k = gc->currentKit.get())
        k->OnKitEvent.subscribe(k, [&](const std::string& what) { r.events.push_back({now(), "kit", what, 0}); });
    // 30 frames of 1/60 s make half a second of game time.
    for (int i = 0; i < 30; ++i) World::get().frame(dt);  // the pose settles
    launch = Time::time();
    // Must run before startSimulate, since events from then on are already relative to the launch.
    // With the launch at 0.5, an event stamped 0.1 becomes -0.4.
    for (auto& e : r.events) e.t -= launch;
    gc->startSimulate(o.power);
    if (o.afterLaunch) o.afterLaunch(*gc);
    // Taken after the launch hook, so the count leaves out the steps of the scene start and of the
    // settling.
    const int64_t stepsBefore = World::get().physicsStepCount();

    // The doll's watch ends every launch by 90 s; the loop's own bound is a backstop
    // for a doll that lost its body.
    auto track = [&] {
        if (Doll* d = gc->currentDoll.get())
            if (Transform* t = d->transformToFollow()) {
                const float x = t->position().x;
                // An infinite x would stick as the maximum for the rest of the run, so such
                // positions are skipped.
                if (std::isfinite(x)) r.farthest = std::max(r.farthest, x);
            }
    };
    // Starts from the doll's own x and not from 0: a doll going from -5 to -2 should report -2.
    if (Doll* d = gc->currentDoll.get())
        if (Transform* t = d->transformToFollow()) r.farthest = t->position().x;
    bool kitUsed = false, ejected = false;
    // The bound is 24000 frames, 400 s at this step. The test on now() below normally comes first:
    // it ends a launch that is still simulating after 91 game seconds.
    for (int frame = 0; gc->State() == GAMESTATE::SIMULATING && frame < 60 * 400; ++frame) {
        // Each action fires once, at the top of the first frame whose time has reached it, so T =
        // 0 acts before the first step after the launch. With equal times the kit goes before the
        // eject.
        if (!kitUsed && o.useKitAt >= 0 && now() >= o.useKitAt) {
            kitUsed = true;
            gc->UseKit();
        }
        if (!ejected && o.ejectAt >= 0 && now() >= o.ejectAt) {
            ejected = true;
            // Logged before the call so that whatever the eject sets off comes after it in the
            // list.
            r.events.push_back({now(), "eject", "", 0});
            gc->Eject();
        }
        World::get().frame(dt);
        track();
        if (gc->State() == GAMESTATE::SIMULATING && now() > 91) gc->endGame(EndReason::TimeLimit);
    }
    // Closes a launch that used up the frame bound, so that the scores and end time below belong
    // to an ended game.
    if (gc->State() == GAMESTATE::SIMULATING) gc->endGame(EndReason::TimeLimit);

    const Score& s = gc->score;
    r.total = s.totalScore;
    r.damage = s.damageScore;
    r.air = s.airScore;
    r.flip = s.flipScore;
    r.boneBreak = s.boneBreakScore;
    r.vehicle = s.vehicleScore;
    r.dismember = s.dismemberScore;
    // The controller keeps the end as absolute game time; the result wants it from the launch.
    r.endTime = gc->endTime - launch;
    // runSweep compares this text with "time limit" to count such launches, so the wording has to
    // change in both places.
    r.reason = gc->lastEndReason == EndReason::TimeLimit    ? "time limit"
               : gc->lastEndReason == EndReason::OutOfLevel ? "out of the level"
                                                            : "countdown";
    r.physicsSteps = World::get().physicsStepCount() - stepsBefore;
    if (Doll* d = gc->currentDoll.get()) {
        r.brokenParts = d->listBreakPart;
        r.tornParts = d->listTearedPart;
        // One body with a position or velocity that is not finite clears the flag, and nothing
        // sets it again. The vehicle and kit below are tested the same way, with null standing for
        // one that is absent.
        for (Rigidbody* rb : d->gameObject()->getComponentsInChildren<Rigidbody>(true))
            if (!isFinite(rb->position()) || !isFinite(rb->velocity())) r.finite = false;
    }
    for (GameObject* g : {gc->currentVehicle ? gc->currentVehicle->gameObject() : nullptr,
                          gc->currentKit ? gc->currentKit->gameObject() : nullptr})
        if (g)
            for (Rigidbody* rb : g->getComponentsInChildren<Rigidbody>(true))
                if (!isFinite(rb->position()) || !isFinite(rb->velocity())) r.finite = false;
    // Done while r and launch still exist, because handlers subscribed on the scene's objects
    // refer to them.
    World::get().reset();
    return r;
}

// JSON returns early with the full structure; otherwise the same figures go out as aligned text.
// The event list appears in either form if o.events is set, though runSimulation records events
// regardless.
std::string formatSimulateResult(const SimulateOptions& o, const SimulateResult& r) {
    std::ostringstream out;
    if (o.json) {
        OrderedJson j;
        j["level"] = o.level;
        j["doll"] = o.doll;
        j["vehicle"] = o.vehicle;
        j["kit"] = o.kit;
        j["power"] = o.power;
        j["pose"] = o.pose;
        j["seed"] = o.seed;
        if (!o.props.empty()) {
            j["props"] = OrderedJson::object();
            // Slots become string keys, so if one was given twice the last id is shown.
            for (auto [slot, id] : o.props) j["props"][std::to_string(slot)] = id;
        }
        j["score"] = {{"total", r.total},         {"damage", r.damage},   {"air", r.air},
                      {"flip", r.flip},           {"boneBreak", r.boneBreak}, {"vehicle", r.vehicle},
                      {"dismember", r.dismember}};
        // Rounded to milliseconds: 12.34567 becomes 12.346.
        j["endTime"] = std::round(r.endTime * 1000) / 1000;
        j["reason"] = r.reason;
        j["brokenParts"] = r.brokenParts;
        j["tornParts"] = r.tornParts;
        if (o.events) {
            j["events"] = OrderedJson::array();
            for (const auto& e : r.events) {
                OrderedJson ev;
                ev["t"] = std::round(e.t * 1000) / 1000;
                ev["kind"] = e.kind;
                ev["what"] = e.what;
                // Other kinds carry an amount of 0 that means nothing, so the key is left out for
                // them.
                if (e.kind == "award" || e.kind == "bonebreak" || e.kind == "partbreak" || e.kind == "hit")
                    ev["amount"] = e.amount;
                if (e.kind == "partbreak") ev["force"] = std::round(e.force * 10) / 10;
                j["events"].push_back(ev);
            }
        }
        out << j.dump(2) << "\n";
        return out.str();
    }
    // snprintf cuts a line that is too long for the buffer, so an overlong name loses its tail and
    // does not overrun.
    char line[160];
    auto id = [](int32_t v) { return v < 0 ? std::string("none") : std::to_string(v); };
    out << "level " << o.level << "  doll " << o.doll << "  vehicle " << id(o.vehicle) << "  kit " << id(o.kit)
        << "  power " << o.power << "  pose " << o.pose << "  seed " << o.seed;
    // The id bound here hides the lambda of the same name, so the prop id is printed as a plain
    // number.
    for (auto [slot, id] : o.props) out << "  prop " << slot << "=" << id;
    out << "\n";
    const std::pair<const char*, int64_t> rows[] = {{"damage", r.damage},         {"air", r.air},
                                                    {"flip", r.flip},             {"bone break", r.boneBreak},
                                                    {"vehicle", r.vehicle},       {"dismember", r.dismember}};
    std::snprintf(line, sizeof line, "score %12lld\n", static_cast<long long>(r.total));
    out << line;
    for (auto& [name, v] : rows) {
        std::snprintf(line, sizeof line, "  %-11s %8lld\n", name, static_cast<long long>(v));
        out << line;
    }
    std::snprintf(line, sizeof line, "ended %.3f s after the launch (%s)\n", r.endTime, r.reason.c_str());
    out << line;
    // Joins with commas: "arm" and "leg" give "arm, leg", and an empty list reads "none".
    auto list = [](const std::vector<std::string>& v) {
        std::string s;
        for (const auto& n : v) s += (s.empty() ? "" : ", ") + n;
        return s.empty() ? std::string("none") : s;
    };
    out << "broken bones: " << list(r.brokenParts) << "\n";
    out << "torn parts: " << list(r.tornParts) << "\n";
    if (o.events) {
        out << "events:\n";
        for (const auto& e : r.events) {
            std::snprintf(line, sizeof line, "  %8.3f  %-9s %s", e.t, e.kind.c_str(), e.what.c_str());
            out << line;
            // A part break is left out here because its points are printed with the force just
            // below.
            if (e.kind == "award" || e.kind == "bonebreak" || e.kind == "hit") out << " " << e.amount;
            if (e.kind == "partbreak") {
                std::snprintf(line, sizeof line, " force %.1f points %lld", e.force, static_cast<long long>(e.amount));
                out << line;
            }
            out << "\n";
        }
    }
    return out.str();
}

// First reads the catalogue in a short-lived world, then runs the launches one after another.
// base.seeds must be at least 1, as the parser ensures: with none, the median below would index an
// empty list. The kit, pose, doll, vehicle, power and seed of base are replaced for each launch,
// while its props and its kit and eject times stay in force.
SweepReport runSweep(const SimulateOptions& base, std::vector<int32_t> vehicles) {
    SweepReport rep;
    rep.level = base.level;
    const auto began = std::chrono::steady_clock::now();
    // Plain ids are kept instead of catalogue items, because the world they were read from is
    // reset before the launches.
    std::vector<int32_t> dolls;
    {
        ScratchPrefs scratch;
        setUpRun(base);
        if (GameFlowData* g = GameFlowData::instance()) {
            if (const CatalogueLevel* l = g->findLevel(base.level)) {
                rep.levelName = l->levelName;
                rep.missionType = static_cast<int32_t>(l->specialUnlock.missionType);
                rep.missionAmount = l->specialUnlock.amount;
            }
            for (const CatalogueItem& d : g->dollPoolPrefab)
                if (d.getTemplate()) dolls.push_back(d.id);
            if (vehicles.empty()) {
                // A few vehicles spread over the pool: the first, one from the middle, the last.
                std::vector<int32_t> have;
                for (const CatalogueItem& v : g->vehiclePoolPrefab)
                    if (v.getTemplate()) have.push_back(v.id);
                if (!have.empty()) {
                    // With 7 usable vehicles this picks indices 0, 3 and 6. With 2 it gives 0, 1,
                    // 1 and with 1 it gives 0, 0, 0, so repeats are dropped.
                    for (size_t k : {size_t(0), have.size() / 2, have.size() - 1})
                        if (std::find(vehicles.begin(), vehicles.end(), have[k]) == vehicles.end())
                            vehicles.push_back(have[k]);
                }
            }
        }
        World::get().reset();
    }
    rep.vehicles = vehicles;
    // -1 is on foot and comes first. The launches multiply quickly: 3 vehicles and 10 dolls at 4
    // powers and 3 seeds make 4 * 10 * 4 * 3 = 480.
    std::vector<int32_t> mounts{-1};
    mounts.insert(mounts.end(), vehicles.begin(), vehicles.end());
    for (int32_t vehicle : mounts) {
        for (int32_t doll : dolls) {
            for (float power : {0.25f, 0.5f, 0.75f, 1.0f}) {
                SweepRow row;
                row.doll = doll;
                row.vehicle = vehicle;
                row.power = power;
                std::vector<int64_t> scores;
                std::vector<float> reach;
                int bone = 0, tear = 0, vpart = 0, mission = 0, limit = 0;
                for (int32_t k = 0; k < base.seeds; ++k) {
                    SimulateOptions o = base;
                    o.doll = doll;
                    o.vehicle = vehicle;
                    o.kit = -1;
                    // Pose 0 is the one that checkSimulateOptions accepts for every prefix, so it
                    // suits each mount.
                    o.pose = 0;
                    o.power = power;
                    // Each row uses the same seeds, for instance 1, 2 and 3, so rows differ by
                    // doll, mount and power and not by the seeds drawn.
                    o.seed = base.seed + static_cast<uint64_t>(k);
                    o.events = false;
                    const SimulateResult r = runSimulation(o);
                    scores.push_back(r.total);
                    reach.push_back(r.farthest);
                    // Each comparison adds 0 or 1, so these count launches and not parts: three
                    // broken bones in one launch add 1.
                    bone += !r.brokenParts.empty();
                    tear += !r.tornParts.empty();
                    vpart += r.vehicle > 0;
                    // A mission counts launches scoring more than its amount; one asking
                    // for a vehicle counts only those.
                    const bool counts = rep.missionType == 1 || (rep.missionType == 2 && vehicle >= 0);
                    // Strictly more than the amount; a launch that equals it does not reach the
                    // mission.
                    mission += counts && r.total > rep.missionAmount;
                    limit += r.reason == "time limit";
                    ++rep.launches;
                }
                std::sort(scores.begin(), scores.end());
                std::sort(reach.begin(), reach.end());
                // With an even number of launches this takes the upper of the two middle values,
                // while the score median below is interpolated.
                row.reach = reach[reach.size() / 2];
                // Interpolates between neighbours in the sorted scores. For 100, 200, 400 and q =
                // 0.25 the position is 0.5, halfway between the first two, which gives 150. With a
                // single score, j is held at 0 and every quantile is that score.
                auto quantile = [&](double q) {
                    const double at = q * static_cast<double>(scores.size() - 1);
                    const size_t i = static_cast<size_t>(at);
                    const size_t j = std::min(i + 1, scores.size() - 1);
                    const double f = at - static_cast<double>(i);
                    return static_cast<int64_t>(std::llround(static_cast<double>(scores[i]) * (1 - f) +
                                                             static_cast<double>(scores[j]) * f));
                };
                row.q1 = quantile(0.25);
                row.median = quantile(0.5);
                row.q3 = quantile(0.75);
                const double n = static_cast<double>(scores.size());
                row.brokeBone = bone / n;
                row.tore = tear / n;
                row.brokeVehicle = vpart / n;
                row.mission = mission / n;
                row.timeLimit = limit / n;
                rep.rows.push_back(row);
            }
        }
    }
    rep.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return rep;
}

// Prints one line per row and then a closing line with averages over the rows.
std::string formatSweepReport(const SweepReport& r) {
    std::ostringstream out;
    char line[200];
    const char* kind = r.missionType == 2 ? "on a vehicle" : "";
    std::snprintf(line, sizeof line, "level %d \"%s\"  mission: score more than %lld %s\n", r.level,
                  r.levelName.c_str(), static_cast<long long>(r.missionAmount), kind);
    out << line;
    out << "doll  mount     power      q1  median      q3  bone  tear  vpart  mission  90s  reach\n";
    // Shares become whole percents, so 1 launch in 3 shows as 33.
    auto pct = [](double v) { return static_cast<int>(std::lround(v * 100)); };
    double mission = 0, limit = 0;
    int counting = 0;
    for (const SweepRow& row : r.rows) {
        const std::string mount = row.vehicle < 0 ? "foot" : "vehicle" + std::to_string(row.vehicle);
        std::snprintf(line, sizeof line, "%4d  %-9s %5.2f %7lld %7lld %7lld  %3d%%  %3d%%   %3d%%     %3d%%  %2d%%  %5.0f\n",
                      row.doll, mount.c_str(), static_cast<double>(row.power), static_cast<long long>(row.q1),
                      static_cast<long long>(row.median), static_cast<long long>(row.q3), pct(row.brokeBone),
                      pct(row.tore), pct(row.brokeVehicle), pct(row.mission), pct(row.timeLimit),
                      static_cast<double>(row.reach));
        out << line;
        // The same rule as in runSweep: rows on foot are left out of the average if the mission
        // asks for a vehicle. Averaging the rows' shares gives the share of launches, since each
        // row has the same number of seeds.
        if (r.missionType == 1 || (r.missionType == 2 && row.vehicle >= 0)) {
            mission += row.mission;
            ++counting;
        }
        limit += row.timeLimit;
    }
    // A report without rows divides by 1 and shows 0%.
    const double n = r.rows.empty() ? 1.0 : static_cast<double>(r.rows.size());
    std::snprintf(line, sizeof line,
                  "%lld launches in %.1f s: mission reached in %d%% of the launches it counts, time limit in %d%%\n",
                  static_cast<long long>(r.launches), r.seconds, pct(counting ? mission / counting : 0.0),
                  pct(limit / n));
    out << line;
    return out.str();
}

// Parses, checks every id in a throw-away world, and only then runs. Once the console echo is off,
// each way out turns it back on before printing, so log lines don't mix with the report.
int runSimulateCommand(const std::vector<std::string>& args) {
    std::string error;
    auto opts = parseSimulateOptions(args, error);
    if (!opts) {
        std::cerr << error << "\n";
        return 2;
    }
    if (opts->help) {
        std::cout << simulateUsage();
        return 0;
    }
    log::setConsoleEcho(false);
    LogCapture capture;
    AudioDevice::disable("simulate runs silent");
    {
        // The check has its own store and world, both gone before the run sets up its own.
        ScratchPrefs scratch;
        setUpRun(*opts);
        error = checkSimulateOptions(*opts);
        // Each swept vehicle is checked as if it were the launch's own, which also tests the pose
        // against that vehicle's prefix. The test at the top of the loop keeps a later good id
        // from wiping out an earlier error.
        for (int32_t v : opts->sweepVehicles) {
            if (!error.empty()) break;
            SimulateOptions one = *opts;
            one.vehicle = v;
            error = checkSimulateOptions(one);
        }
        World::get().reset();
    }
    if (!error.empty()) {
        log::setConsoleEcho(true);
        std::cerr << error << "\n";
        return 2;
    }
    if (opts->sweep) {
        const SweepReport rep = runSweep(*opts, opts->sweepVehicles);
        log::setConsoleEcho(true);
        std::cout << formatSweepReport(rep);
        return 0;
    }
    SimulateResult r = runSimulation(*opts);
    log::setConsoleEcho(true);
    // Captured errors go to stderr, which leaves the JSON on stdout parseable; they include errors
    // logged during the check above. They do not change the exit status.
    for (const auto& l : capture.lines())
        if (l.level == LogLevel::Error) std::cerr << l.text << "\n";
    std::cout << formatSimulateResult(*opts, r);
    return 0;
}

}  // namespace td
