// The simulate command's options: parsing the command line, the usage text, and checking
// the ids against the catalogue.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "game/core/SimulateCommand.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/objects/Kit.h"
#include "game/objects/Level.h"
#include "game/progress/GameFlowData.h"
#include "game/shared/Doll.h"
#include "game/shared/DollAnima.h"
#include "game/shared/Vehicle.h"

namespace td {

namespace {

// from_chars skips no blanks and takes no plus sign, and a number too large for T comes back as an
// error. The p == e test refuses trailing text, but by then the digits are already stored: "12x"
// returns false with 12 in out. Callers must therefore drop out on false. With the unsigned seed a
// minus sign fails too.
template <class T>
bool parseInt(const std::string& s, T& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && !s.empty();
}

// "SLOT=ID": a prop for one of the level's slots.
bool parsePropSlot(const std::string& v, std::vector<std::pair<int32_t, int32_t>>& props) {
    // Splits at the first '=', so "2=5" gives slot 2 and prop 5, while "1=2=3" fails because "2=3"
    // is no integer. A missing half leaves an empty string, which parseInt refuses. Only the slot
    // is held to 0 or more here; the prop id is left to checkSimulateOptions, which has the
    // catalogue.
    const size_t eq = v.find('=');
    std::pair<int32_t, int32_t> p;
    if (eq == std::string::npos || !parseInt(v.substr(0, eq), p.first) || !parseInt(v.substr(eq + 1), p.second) ||
        p.first < 0)
        return false;
    // Appends, so repeated --prop options add up where other valued options overwrite the earlier
    // value.
    props.push_back(p);
    return true;
}

// A slot named by two --prop options: which one was meant cannot be told.
std::string repeatedSlot(const std::vector<std::pair<int32_t, int32_t>>& props) {
    // Compares each entry with those before it and reports the first repeat, earlier entry first:
    // 1=4, 2=5, 1=6 gives "names slot 1 twice (1=4 and 1=6)". Giving the same pair twice is
    // refused as well.
    for (size_t i = 0; i < props.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (props[i].first == props[j].first)
                return "simulate: --prop names slot " + std::to_string(props[i].first) + " twice (" +
                       std::to_string(props[j].first) + "=" + std::to_string(props[j].second) + " and " +
                       std::to_string(props[i].first) + "=" + std::to_string(props[i].second) + ")";
    return {};
}

// out is written only on success. strtof also reads "inf" and "nan" and turns an overflow into
// infinity, so a caller that needs a finite number has to test for it, as parseTime and --power
// do.
bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

// A moment of the launch: game seconds from it, finite and not negative.
bool parseTime(const std::string& s, double& out) {
    // Refusing negative times keeps them free to mean "not asked for" in useKitAt, ejectAt and
    // stopAt; 0 is a real moment, the launch itself. The value passes through a float, so the
    // double holds no more than float precision.
    float t = 0;
    if (!parseFloat(s, t) || !std::isfinite(t) || t < 0) return false;
    out = t;
    return true;
}

}  // namespace

// The ids are checked against the catalogue's pools (and the template must exist).
std::string checkSimulateOptions(const SimulateOptions& o) {
    // Stops at the first problem and returns its text. The order matters: the level or map comes
    // first, then the doll, vehicle and kit, because the slot count needs the level's template and
    // the pose check needs the vehicle's prefix.
    GameFlowData* g = GameFlowData::instance();
    if (!g) return "simulate: no catalogue";
    // Stays null for a map, which makes the slot count below 0, so any --prop given with --map is
    // refused.
    GameObject* levelTemplate = nullptr;
    if (o.map > 0) {
        // Points into the local list maps, so it must not be used after this block. The loop does
        // not break: should two live entries share the id, the last one counts.
        const LevelEditor* found = nullptr;
        const std::vector<LevelEditor> maps = GameDataEditorMode::GetLevelEditor();
        for (const LevelEditor& m : maps)
            if (m.id == o.map && !m.isDelete) found = &m;
        if (!found) return "simulate: --map " + std::to_string(o.map) + " is not a saved map";
        if (!found->canPlay)
            return "simulate: map " + std::to_string(o.map) + " cannot be played (the editor found items overlapping)";
    } else {
        // Three separate failures get their own message: the id is not listed, its template does
        // not load, or the template loads but carries no Level component.
        const CatalogueLevel* level = g->findLevel(o.level);
        if (!level) return "simulate: --level " + std::to_string(o.level) + " is not in the level list";
        levelTemplate = level->getTemplate();
        if (!levelTemplate)
            return "simulate: level " + std::to_string(o.level) + ": " + templateLoadError(level->prefab);
        if (!levelTemplate->getComponent<Level>())
            return "simulate: level " + std::to_string(o.level) + "'s template " + level->prefab + " is not a level";
    }
    struct Pool {
        const char* option;
        SHOP_TYPE type;
        int32_t id;
    };
    for (const Pool& p : {Pool{"--doll", SHOP_TYPE::DOLL, o.doll}, Pool{"--vehicle", SHOP_TYPE::VEHICLE, o.vehicle},
                          Pool{"--kit", SHOP_TYPE::KIT, o.kit}}) {
        // Exactly -1 means "none" for vehicle and kit, and for the doll only with a map. Any other
        // negative id goes on to the pool lookup. Without a map, a doll of -1 is looked up like
        // any id.
        if ((p.type != SHOP_TYPE::DOLL || o.map > 0) && p.id == -1) continue;  // none (a map brings its doll)
        // Has to come before the template check, whose message reads the item's prefab through the
        // pointer this lookup returns.
        if (!g->findItem(p.type, p.id))
            return std::string("simulate: ") + p.option + " " + std::to_string(p.id) + " is not in the " +
                   shopTypeName(p.type) + " pool";
        GameObject* t = g->getPrefab(p.type, p.id);
        if (!t)
            return std::string("simulate: ") + p.option + " " + std::to_string(p.id) + ": " +
                   templateLoadError(g->findItem(p.type, p.id)->prefab);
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
    // Counts the placers on the level's template itself, without building the level. Since the
    // count comes from the template, a slot accepted here may still be dropped in the launch,
    // which SimulateResult::error then reports.
    const size_t slots = levelTemplate ? levelTemplate->getComponentsInChildren<PropPlacer>(true).size() : 0;
    for (auto [slot, id] : o.props) {
        // With 3 slots, 0 to 2 pass. The cast would turn a negative slot into a huge number, so
        // options filled in by code rather than by parsePropSlot are refused here too.
        if (static_cast<size_t>(slot) >= slots)
            return "simulate: --prop " + std::to_string(slot) + "=" + std::to_string(id) + ": " +
                   (o.map > 0 ? "map " + std::to_string(o.map) : "level " + std::to_string(o.level)) + " has " +
                   std::to_string(slots) + " prop slots";
        const CatalogueItem* prop = g->findItem(SHOP_TYPE::PROP, id);
        if (!prop) return "simulate: --prop " + std::to_string(slot) + "=" + std::to_string(id) + ": no such prop";
        if (!g->getPrefab(SHOP_TYPE::PROP, id))
            return "simulate: --prop " + std::to_string(slot) + "=" + std::to_string(id) + ": " +
                   templateLoadError(prop->prefab);
    }
    // The times default to -1, so these two rules apply only when the option was given. They sit
    // here rather than in the parser, so options built in code are held to them as well.
    if (o.useKitAt >= 0 && o.kit < 0) return "simulate: --use-kit needs a kit (--kit ID): there is none to use";
    if (o.ejectAt >= 0 && o.vehicle < 0)
        return "simulate: --eject needs a vehicle (--vehicle ID): on foot there is nothing to eject from";
    // On foot the poses come from the set named "NoVehicle"; with a vehicle, from the set named by
    // its prefix.
    std::string prefix = "NoVehicle";
    if (o.vehicle >= 0)
        if (GameObject* v = g->getPrefab(SHOP_TYPE::VEHICLE, o.vehicle))
            if (auto* veh = v->getComponent<Vehicle>()) prefix = veh->prefix;
    // Stays 0 when no set carries the prefix. The max with 1 below then still allows pose 0, the
    // default, and nothing else; a set of 4 allows 0 to 3.
    int32_t poses = 0;
    for (auto& [name, count] : DollAnima::poseSets())
        if (name == prefix) poses = count;
    if (o.pose < 0 || o.pose >= std::max(poses, 1))
        return "simulate: --pose " + std::to_string(o.pose) + " is not a pose of " + prefix + " (0.." +
               std::to_string(std::max(poses, 1) - 1) + ")";
    return {};
}

// Adjacent literals join into one string with static storage, so the caller may keep the pointer.
// Defaults and limits such as the 3 seeds are typed out in the text and must be changed together
// with SimulateOptions and the code that applies them.
const char* simulateUsage() {
    return "usage: tumbledoll simulate --level ID --doll ID [--vehicle ID] [--kit ID] [--power P]\n"
           "                           [--pose K] [--seed N] [--prop SLOT=ID ...] [--json] [--events]\n"
           "                           [--data-dir DIR] [--use-kit T] [--eject T] [--stop T]\n"
           "--use-kit T and --eject T use the kit / eject T game seconds after the launch\n"
           "(--use-kit needs --kit, --eject needs --vehicle);\n"
           "--stop T stops the run T game seconds after the launch (how far things got by then);\n"
           "--prop SLOT=ID (repeatable) puts a prop into the level's slot SLOT (from 0);\n"
           "--events lists awards, breaks, torn parts, vehicle part breaks, kit uses,\n"
           "hazard blasts, hazard hits and stuck arrows.\n"
           "       tumbledoll simulate --map ID [--doll ID] [launch options as above]\n"
           "       tumbledoll simulate --level ID --sweep [--seeds N] [--seed N] [--vehicles A,B,..]\n"
           "                           [--jobs N]\n"
           "       tumbledoll simulate --balance [--seeds N] [--seed N] [--jobs N] [--level ID] [--reach-map]\n"
           "Runs one launch headless and prints its score breakdown, when it ended and why.\n"
           "It never writes the saves (its store lives in memory); --data-dir is accepted\n"
           "for symmetry with the other commands. --map plays a saved editor map of the data\n"
           "folder instead of a level, with the map's doll at its doll position unless --doll\n"
           "names another; --json then adds the map's doll, doll position and best score and\n"
           "every object it built (item id, position, rotation, scale, saw side, fan motor speed);\n"
           "a map that cannot be played is refused. --sweep prints a balance report instead: every\n"
           "doll at powers 0.25, 0.5, 0.75 and 1, on foot and on a few vehicles, over N seeds\n"
           "(3 unless --seeds says), per row the score quartiles and the shares of launches that\n"
           "break a bone, tear a part, break a vehicle part, reach the mission, hit the time limit.\n"
           "The sweep runs its launches in parallel, one worker process per core this process may\n"
           "use (--jobs N: N workers, 1 runs them here); the report is the same for any N.\n"
           "--balance launches every level with every doll, vehicle and kit and every prop in\n"
           "every slot, over N seeds (3 unless --seeds says), in parallel as the sweep does, and\n"
           "prints per item its median score against the same launches without it, how often it\n"
           "acted, reach and launch length, per slot how often launches reach it, and each\n"
           "figure's target (--level ID: that level only, for level design); exit status 0 when\n"
           "every target is met, 1 when one is missed. --reach-map prints instead, per level, a\n"
           "map of how often launches on foot at full power and on vehicles come within 5 units\n"
           "of each point (where slots and hazards get met).\n"           "Exit status: 0 done, 2 bad options or ids.\n";
}

std::optional<SimulateOptions> parseSimulateOptions(const std::vector<std::string>& args, std::string& error) {
    // Works in two passes: the loop reads each argument by itself, then the rules after it judge
    // the combination and fill in ids a mode does not need. No catalogue is touched, so an id that
    // parses may still fail in checkSimulateOptions.
    SimulateOptions o;
    error.clear();
    // Record that the option was given, which the value cannot tell: "--level -1" leaves the same
    // number as no --level at all.
    bool haveLevel = false, haveDoll = false;
    // Flags, then options with a value: one row each, so a new option is one line.
    struct Flag {
        const char* name;
        bool SimulateOptions::*field;
    };
    // Flags only switch on; giving one twice changes nothing.
    static const Flag flags[] = {
        {"--json", &SimulateOptions::json}, {"--events", &SimulateOptions::events}, {"--help", &SimulateOptions::help},
        {"--sweep", &SimulateOptions::sweep}, {"--balance", &SimulateOptions::balance},
        {"--reach-map", &SimulateOptions::reachMap}};
    struct Valued {
        const char* name;
        std::function<bool(SimulateOptions&, const std::string&)> set;
    };
    // Not static, unlike the flags: the --level and --doll setters capture this call's haveLevel
    // and haveDoll by reference, and a table kept between calls would refer to dead variables. A
    // setter returns false to refuse its value. --jobs refuses 0, so "every core" is reached only
    // by leaving the option out.
    const Valued valued[] = {
        {"--level", [&](SimulateOptions& so, const std::string& v) { return haveLevel = true, parseInt(v, so.level); }},
        {"--map", [](SimulateOptions& so, const std::string& v) { return parseInt(v, so.map) && so.map > 0; }},
        {"--doll", [&](SimulateOptions& so, const std::string& v) { return haveDoll = true, parseInt(v, so.doll); }},
        {"--vehicle", [](SimulateOptions& so, const std::string& v) { return parseInt(v, so.vehicle); }},
        {"--kit", [](SimulateOptions& so, const std::string& v) { return parseInt(v, so.kit); }},
        {"--pose", [](SimulateOptions& so, const std::string& v) { return parseInt(v, so.pose); }},
        {"--seed", [](SimulateOptions& so, const std::string& v) { return parseInt(v, so.seed); }},
        {"--vehicles",
         [](SimulateOptions& so, const std::string& v) {
             // A second --vehicles replaces the first list instead of extending it.
             so.sweepVehicles.clear();
             size_t at = 0;
             // The <= lets a trailing comma be seen: in "0,3," the last round starts at 4, the
             // length, finds an empty piece and fails. "0,3,6" ends normally, as its last piece
             // moves at to 6, past the length of 5. An empty value fails in the first round.
             while (at <= v.size()) {
                 // With no comma left, find returns npos, and min brings that down to the end of
                 // the string.
                 const size_t comma = std::min(v.find(',', at), v.size());
                 int32_t id = 0;
                 if (!parseInt(v.substr(at, comma - at), id) || id < 0) return false;
                 so.sweepVehicles.push_back(id);
                 at = comma + 1;
             }
             return !so.sweepVehicles.empty();
         }},
        {"--jobs",
         [](SimulateOptions& so, const std::string& v) { return parseInt(v, so.jobs) && so.jobs >= 1 && so.jobs <= 1024; }},
        {"--seeds",
         [](SimulateOptions& so, const std::string& v) { return parseInt(v, so.seeds) && so.seeds >= 1 && so.seeds <= 100; }},
        {"--power",
         [](SimulateOptions& so, const std::string& v) { return parseFloat(v, so.power) && std::isfinite(so.power); }},
        {"--data-dir", [](SimulateOptions& so, const std::string& v) { return so.dataDir = v, !v.empty(); }},
        {"--use-kit", [](SimulateOptions& so, const std::string& v) { return parseTime(v, so.useKitAt); }},
        {"--eject", [](SimulateOptions& so, const std::string& v) { return parseTime(v, so.ejectAt); }},
        {"--stop", [](SimulateOptions& so, const std::string& v) { return parseTime(v, so.stopAt); }},
        {"--prop", [](SimulateOptions& so, const std::string& v) { return parsePropSlot(v, so.props); }},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h") {
            o.help = true;
            continue;
        }
        bool matched = false;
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
        // Tested before the index moves on, so an option at the very end gives a message instead
        // of a read past the arguments.
        if (i + 1 >= args.size()) {
            error = "simulate: " + a + " needs a value";
            return std::nullopt;
        }
        // Moves past the value so the loop does not read it as an option. Whatever follows is
        // taken, dashes included, which is how a negative number gets to its setter.
        const std::string& v = args[++i];
        // The setter writes straight into o and may leave it half changed on failure; that does no
        // harm, since o is dropped with the nullopt.
        if (!opt->set(o, v)) {
            error = "simulate: " + a + " " + v + " is not a valid value";
            return std::nullopt;
        }
        // Kept apart from the setter to give the range its own message. The setter must have
        // refused "nan" already, because both comparisons are false for it. 0 and 1 themselves are
        // allowed.
        if (a == "--power" && (o.power < 0 || o.power > 1)) {
            error = "simulate: --power " + v + " is outside 0..1";
            return std::nullopt;
        }
    }
    // Comes before the required-option rules so that --help works alone, but after the loop, so an
    // unknown option beside it is still an error.
    if (o.help) return o;
    if (o.reachMap && !o.balance) {
        error = "simulate: --reach-map goes with --balance";
        return std::nullopt;
    }
    error = repeatedSlot(o.props);
    if (!error.empty()) return std::nullopt;
    if (o.balance) {
        if (o.sweep || haveDoll || o.map > 0) error = "simulate: --balance covers every item; it takes --seeds, --seed, --jobs and --level";
        if (!error.empty()) return std::nullopt;
        // Saved before level is overwritten: balanceLevel keeps "every level" (-1) apart from a
        // level that was asked for.
        o.balanceLevel = haveLevel ? o.level : -1;
        // Level 0 and doll 0 are filled in because checkSimulateOptions runs in this mode too and
        // wants a listed level and doll. Both must therefore exist in the catalogue.
        if (!haveLevel) o.level = 0;
        o.doll = 0;
        return o;
    }
    // Handled before the --level and --doll requirements, since a map replaces the level and
    // brings its own doll. A doll of -1 is what checkSimulateOptions lets through for a map.
    if (o.map > 0) {
        if (haveLevel) error = "simulate: --map and --level cannot both be given";
        else if (o.sweep) error = "simulate: --sweep sweeps a level, not a map";
        if (!haveDoll) o.doll = -1;
        if (!error.empty()) return std::nullopt;
        return o;
    }
    // Only one message is given, so with both options missing the level is named first.
    if (!haveLevel) error = "simulate: --level (or --map) is required";
    else if (!haveDoll && !o.sweep) error = "simulate: --doll is required";
    // A sweep covers every doll, so none has to be named; 0 is there to get past the doll check in
    // checkSimulateOptions.
    if (o.sweep && !haveDoll) o.doll = 0;
    if (!error.empty()) return std::nullopt;
    return o;
}

}  // namespace td
