// The balance sweep: every doll at four powers, on foot and on a few vehicles, over several
// seeds, gathered into one row per doll, mount and power.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "game/core/SimulateParallel.h"
#include "game/core/SimulateRun.h"
#include "game/progress/GameFlowData.h"

namespace td {

// Works in three passes: a short-lived engine lists the dolls and picks the vehicles, a nested
// loop flattens mount, doll, power and seed into one vector of launches, and the same nesting
// walks the results again to fold them into rows. The two nestings must stay identical, because a
// result is matched to its row purely by position. The base options supply the level, the first
// seed, the seed count and the job count, while doll, vehicle, kit, pose, power and events are
// overwritten. A vehicle list from the caller is used as given; an empty one asks for a selection
// from the pool.
SweepReport runSweep(const SimulateOptions& base, std::vector<int32_t> vehicles) {
    SweepReport rep;
    rep.level = base.level;
    const auto began = std::chrono::steady_clock::now();
    std::vector<int32_t> dolls;
    {
        // The inner block ends this setup before the launches start: the world is reset while the
        // scratch store is still open, and then the previous store comes back.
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
                    // Ten vehicles give indices 0, 5 and 9. In a pool of one or two some indices
                    // coincide, and the find drops the repeats.
                    for (size_t k : {size_t(0), have.size() / 2, have.size() - 1})
                        if (std::find(vehicles.begin(), vehicles.end(), have[k]) == vehicles.end())
                            vehicles.push_back(have[k]);
                }
            }
        }
        World::get().reset();
    }
    rep.vehicles = vehicles;
    // -1 means on foot. It goes first, so the unmounted rows lead the report.
    std::vector<int32_t> mounts{-1};
    mounts.insert(mounts.end(), vehicles.begin(), vehicles.end());
    const std::vector<float> powers{0.25f, 0.5f, 0.75f, 1.0f};
    // Every launch of the report, row by row, run on every core; then gathered in that order.
    std::vector<SimulateOptions> launches;
    for (int32_t vehicle : mounts)
        for (int32_t doll : dolls)
            for (float power : powers)
                for (int32_t k = 0; k < base.seeds; ++k) {
                    SimulateOptions o = base;
                    o.doll = doll;
                    o.vehicle = vehicle;
                    o.kit = -1;
                    o.pose = 0;
                    o.power = power;
                    // Every row uses the same run of seeds, so two rows differ by their settings
                    // and not by the seeds they drew.
                    o.seed = base.seed + static_cast<uint64_t>(k);
                    o.events = false;
                    launches.push_back(o);
                }
    const std::vector<SimulateResult> results = runLaunches(launches, base.jobs);
    size_t at = 0;
    for (int32_t vehicle : mounts) {
        for (int32_t doll : dolls) {
            for (float power : powers) {
                SweepRow row;
                row.doll = doll;
                row.vehicle = vehicle;
                row.power = power;
                std::vector<int64_t> scores;
                std::vector<float> reach;
                int bone = 0, tear = 0, vpart = 0, mission = 0, limit = 0;
                for (int32_t k = 0; k < base.seeds; ++k) {
                    // The cursor runs on across rows and is never reset, which is what ties a
                    // result to its launch.
                    const SimulateResult& r = results[at++];
                    scores.push_back(r.total);
                    reach.push_back(r.farthest);
                    bone += !r.brokenParts.empty();
                    tear += !r.tornParts.empty();
                    vpart += r.vehicle > 0;
                    // A mission counts launches scoring more than its amount; one asking
                    // for a vehicle counts only those.
                    const bool counts = rep.missionType == 1 || (rep.missionType == 2 && vehicle >= 0);
                    mission += counts && r.total > rep.missionAmount;
                    limit += r.reason == "time limit";
                    ++rep.launches;
                }
                std::sort(scores.begin(), scores.end());
                std::sort(reach.begin(), reach.end());
                // Takes a real sample instead of a blend: with four seeds it is index 2, the upper
                // of the two middle values. At least one seed is needed, as an empty list has no
                // element to read.
                row.reach = reach[reach.size() / 2];
                auto quantile = [&](double q) {
                    // A fractional index into the sorted scores, separate from the outer cursor of
                    // the same name. With four scores and q = 0.25 it is 0.75, so the result is a
                    // quarter of the first score plus three quarters of the second.
                    const double at = q * static_cast<double>(scores.size() - 1);
                    const size_t i = static_cast<size_t>(at);
                    // Clamped so that a position on the last score does not read past the end.
                    const size_t j = std::min(i + 1, scores.size() - 1);
                    const double f = at - static_cast<double>(i);
                    return static_cast<int64_t>(std::llround(static_cast<double>(scores[i]) * (1 - f) +
                                                             static_cast<double>(scores[j]) * f));
                };
                row.q1 = quantile(0.25);
                row.median = quantile(0.5);
                row.q3 = quantile(0.75);
                // A double, so the counts below divide into shares from 0 to 1 and not into whole
                // numbers.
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

}  // namespace td
