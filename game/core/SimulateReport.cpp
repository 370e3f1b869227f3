// What the simulate command prints: one launch's score breakdown (as text or JSON) and the
// balance report of a sweep.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/assets/Prefab.h"
#include "game/core/SimulateCommand.h"

namespace td {

// Two pure formatters: they run nothing and only turn finished records into text the caller can
// print. The first describes one launch, branching early into JSON or readable lines from the same
// options and result. The second turns a sweep's rows into a fixed-width table and sums their
// shares as it goes for the closing line.
std::string formatSimulateResult(const SimulateOptions& o, const SimulateResult& r) {
    std::ostringstream out;
    if (o.json) {
        OrderedJson j;
        if (o.map > 0) {
            j["map"] = o.map;
            j["mapName"] = r.mapName;
        } else {
            j["level"] = o.level;
        }
        // On a map a negative doll means the one saved with it, which runSimulation leaves in
        // place: with doll -1 and mapDoll 2 this reads 2. The mapDoll key further down keeps the
        // saved doll even when the run asked for another.
        j["doll"] = o.map > 0 && o.doll < 0 ? r.mapDoll : o.doll;
        j["vehicle"] = o.vehicle;
        j["kit"] = o.kit;
        j["power"] = o.power;
        j["pose"] = o.pose;
        j["seed"] = o.seed;
        // JSON keys are strings, hence to_string. A slot listed twice keeps only its later id
        // here, while the text form prints both.
        if (!o.props.empty()) {
            j["props"] = OrderedJson::object();
            for (auto [slot, id] : o.props) j["props"][std::to_string(slot)] = id;
        }
        j["score"] = {{"total", r.total},         {"damage", r.damage},   {"air", r.air},
                      {"flip", r.flip},           {"boneBreak", r.boneBreak}, {"vehicle", r.vehicle},
                      {"dismember", r.dismember}};
        j["endTime"] = std::round(r.endTime * 1000) / 1000;
        j["reach"] = {{"from", std::round(r.startX * 100) / 100}, {"to", std::round(r.farthest * 100) / 100}};
        // On foot the key is absent, so a reader cannot take unmeasured values for a vehicle's. A
        // negative coreBrokeAt means that no core part broke, since the run overwrites it only
        // while it is below zero.
        if (o.vehicle >= 0)
            j["vehicleReach"] = {{"to", std::round(r.vehicleFarthest * 100) / 100},
                                 {"topSpeed", std::round(r.vehicleTopSpeed * 100) / 100},
                                 {"noseUp", std::round(r.vehiclePitch)}, {"coreBrokeAt", std::round(r.coreBrokeAt * 1000) / 1000}};
        j["reason"] = r.reason;
        // The same distance as reach.to, but to a tenth: 123.456 gives 123.46 there and 123.5
        // here.
        j["farthest"] = std::round(static_cast<double>(r.farthest) * 10) / 10;
        j["brokenParts"] = r.brokenParts;
        j["tornParts"] = r.tornParts;
        if (o.map > 0) {
            auto vec = [](Vec3 v) {
                // Widening to double before the division keeps the printed number short: 0.1f
                // comes out as 0.1, not 0.10000000149011612.
                auto q = [](float f) { return std::round(static_cast<double>(f) * 10000) / 10000; };
                return OrderedJson{{"x", q(v.x)}, {"y", q(v.y)}, {"z", q(v.z)}};
            };
            j["mapDoll"] = r.mapDoll;
            j["dollPosition"] = vec(r.mapDollPosition);
            j["bestScore"] = r.mapBestScore;
            j["canPlay"] = true;  // a map that cannot be played is refused
            j["nextObjectId"] = r.mapNextObjectId;
            j["objects"] = OrderedJson::array();
            for (const SimulateMapObject& m : r.mapObjects) {
                OrderedJson ob;
                ob["idObject"] = m.idObject;
                ob["item"] = m.item;
                ob["position"] = vec(m.position);
                ob["rotation"] = std::round(static_cast<double>(m.rotation) * 1000) / 1000;
                ob["scale"] = vec(m.scale);
                // The key's presence marks the object as a saw, and fanSpeed does the same for a
                // fan, so a speed of 0 still reads as a fan standing still.
                if (m.saw) ob["sawSide"] = m.sawSide;
                if (m.fan) ob["fanSpeed"] = m.fanSpeed;
                j["objects"].push_back(ob);
            }
        }
        if (o.events) {
            j["events"] = OrderedJson::array();
            for (const auto& e : r.events) {
                OrderedJson ev;
                // Times count from the launch. runSimulation shifts the events recorded during
                // set-up by the launch time, so those come out at or below zero.
                ev["t"] = std::round(e.t * 1000) / 1000;
                ev["kind"] = e.kind;
                ev["what"] = e.what;
                // Only these four kinds carry an amount; the run records the others with a fixed
                // 0, which would mean nothing to a reader.
                if (e.kind == "award" || e.kind == "bonebreak" || e.kind == "partbreak" || e.kind == "hit")
                    ev["amount"] = e.amount;
                if (e.kind == "partbreak") ev["force"] = std::round(e.force * 10) / 10;
                j["events"].push_back(ev);
            }
        }
        out << j.dump(2) << "\n";
        return out.str();
    }
    // One buffer serves every formatted piece below, so each must be appended to out before the
    // next snprintf overwrites it.
    char line[160];
    auto id = [](int32_t v) { return v < 0 ? std::string("none") : std::to_string(v); };
    if (o.map > 0)
        out << "map " << o.map << " \"" << r.mapName << "\" (doll at " << r.mapDollPosition.x << ", "
            << r.mapDollPosition.y << ", " << r.mapObjects.size() << " objects)  doll " << (o.doll < 0 ? r.mapDoll : o.doll);
    else
        out << "level " << o.level << "  doll " << o.doll;
    out << "  vehicle " << id(o.vehicle) << "  kit " << id(o.kit)
        << "  power " << o.power << "  pose " << o.pose << "  seed " << o.seed;
    // Inside this loop id is the prop's number and hides the lambda of the same name above.
    for (auto [slot, id] : o.props) out << "  prop " << slot << "=" << id;
    out << "\n";
    const std::pair<const char*, int64_t> rows[] = {{"damage", r.damage},         {"air", r.air},
                                                    {"flip", r.flip},             {"bone break", r.boneBreak},
                                                    {"vehicle", r.vehicle},       {"dismember", r.dismember}};
    // The cast makes the argument match %lld on platforms where int64_t is a plain long.
    std::snprintf(line, sizeof line, "score %12lld\n", static_cast<long long>(r.total));
    out << line;
    for (auto& [name, v] : rows) {
        std::snprintf(line, sizeof line, "  %-11s %8lld\n", name, static_cast<long long>(v));
        out << line;
    }
    std::snprintf(line, sizeof line, "ended %.3f s after the launch (%s), farthest x %.1f\n", r.endTime,
                  r.reason.c_str(), static_cast<double>(r.farthest));
    out << line;
    auto list = [](const std::vector<std::string>& v) {
        std::string s;
        // The separator goes before each name but the first: arm and leg give "arm, leg".
        for (const auto& n : v) s += (s.empty() ? "" : ", ") + n;
        return s.empty() ? std::string("none") : s;
    };
    out << "broken bones: " << list(r.brokenParts) << "\n";
    out << "torn parts: " << list(r.tornParts) << "\n";
    // No newline yet: the vehicle's part may continue this sentence, and the lone newline after it
    // ends the line in both cases.
    std::snprintf(line, sizeof line, "the doll from x %.1f to %.1f", static_cast<double>(r.startX), static_cast<double>(r.farthest));
    out << line;
    if (o.vehicle >= 0) {
        std::snprintf(line, sizeof line, "; the vehicle to x %.1f, top speed %.1f, nose up %.0f degrees",
                      static_cast<double>(r.vehicleFarthest), static_cast<double>(r.vehicleTopSpeed),
                      static_cast<double>(r.vehiclePitch));
        out << line;
        // Zero counts as a break at the very start; only a negative time means none.
        if (r.coreBrokeAt >= 0) {
            std::snprintf(line, sizeof line, "; a core part broke %.2f s in", r.coreBrokeAt);
            out << line;
        }
    }
    out << "\n";
    if (o.events) {
        out << "events:\n";
        for (const auto& e : r.events) {
            // The kind column is 9 wide to fit the longest kinds, bonebreak and partbreak. The
            // newline waits until any amount or force has been added.
            std::snprintf(line, sizeof line, "  %8.3f  %-9s %s", e.t, e.kind.c_str(), e.what.c_str());
            out << line;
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

std::string formatSweepReport(const SweepReport& r) {
    std::ostringstream out;
    char line[200];
    const char* kind = r.missionType == 2 ? "on a vehicle" : "";
    std::snprintf(line, sizeof line, "level %d \"%s\"  mission: score more than %lld %s\n", r.level,
                  r.levelName.c_str(), static_cast<long long>(r.missionAmount), kind);
    out << line;
    // The number titles end where their columns end in the row format below, so a width changed
    // there must be changed here too.
    out << "doll  mount     power      q1  median      q3  bone  tear  vpart  mission  90s  reach\n";
    // Takes a share from 0 to 1 and rounds halves away from zero: 0.125 gives 13.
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
        // Type 1 counts every row, type 2 only those on a vehicle, and other types none. With type
        // 2, a foot row and vehicle rows at 0.4 and 0.6, the mission share is 1.0 / 2, or 50%; the
        // foot row still counts towards the time limit.
        if (r.missionType == 1 || (r.missionType == 2 && row.vehicle >= 0)) {
            mission += row.mission;
            ++counting;
        }
        limit += row.timeLimit;
    }
    // Without rows the divisor is 1, so the time limit share is 0% rather than 0/0.
    const double n = r.rows.empty() ? 1.0 : static_cast<double>(r.rows.size());
    // Both percentages are plain means over rows: each row weighs the same, however many launches
    // it stands for. When no row counts for the mission, its share is given as 0%.
    std::snprintf(line, sizeof line,
                  "%lld launches in %.1f s: mission reached in %d%% of the launches it counts, time limit in %d%%\n",
                  static_cast<long long>(r.launches), r.seconds, pct(counting ? mission / counting : 0.0),
                  pct(limit / n));
    out << line;
    return out.str();
}

}  // namespace td
