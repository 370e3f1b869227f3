// The balance report: the plan of launches, running them, and what they say against the
// targets (content/README, "What a purchase must do").
#include "game/core/BalanceReport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/IngameCamera.h"
#include "game/core/SimulateParallel.h"
#include "game/core/SimulateRun.h"
#include "game/objects/Level.h"
#include "game/progress/GameFlowData.h"
#include "game/shared/Vehicle.h"

namespace td {

namespace {

// The powers every kind is launched at: a weak, a middling and a full launch.
constexpr float kPowers[] = {0.25f, 0.6f, 1.0f};
// The props view of old framed every level at 20 units (half its height) or more.
constexpr double kOldPropsView = 40;
// A launch "reaches" a slot when some part of the doll comes this near its centre (a slot
// is 4 units across; a prop in it stands about as tall).
constexpr float kSlotReach = 5;
// The at-rest check: power 0 for this many game seconds; a vehicle that moved less than
// kRestDrift units stood at rest.
constexpr double kRestSeconds = 3;
constexpr float kRestDrift = 2;

using Group = BalanceLaunch::Group;

// Takes its own copy because it sorts. An even count averages the middle two, so {1, 3, 10, 20}
// gives 6.5; an empty list gives 0, which a table cannot tell from a real median of 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// No launches counts as a share of 0, so a target with a lower bound is missed, not met, when
// nothing was there to measure.
double share(int hits, int of) { return of > 0 ? static_cast<double>(hits) / of : 0; }

// Rounds for display only; the targets compare the raw share. A share of 0.248 prints as 25% and
// still misses a 25% target.
std::string pct(double v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }

// The format must take exactly one double. Text beyond 63 characters is cut by snprintf, so this
// suits short cells, not sentences.
std::string fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// A key for "the same launch": level, doll, mount, kit, power, seed and props.
std::string keyOf(const SimulateOptions& o) {
    // Level 3, doll 1, on foot, no kit, power 0.6, seed 7 and prop 5 in slot 0 give
    // "3|1|-1|-1|0.6|7|0=5". The pose, the kit's moment and the stop time are left out: an option
    // that starts to vary between launches must be added here, or different launches share a key.
    std::ostringstream k;
    k << o.level << '|' << o.doll << '|' << o.vehicle << '|' << o.kit << '|' << o.power << '|' << o.seed;
    for (auto [slot, id] : o.props) k << '|' << slot << '=' << id;
    return k.str();
}

const char* mark(bool met) { return met ? "ok" : "MISSED"; }

// A table with columns padded to their widest cell.
class Table {
public:
    // The heading is stored as the first row, so it takes part in the column widths like the
    // others.
    explicit Table(std::vector<std::string> head) { rows_.push_back(std::move(head)); }
    void row(std::vector<std::string> r) { rows_.push_back(std::move(r)); }
    std::string text() const {
        std::vector<size_t> w;
        for (const auto& r : rows_)
            for (size_t i = 0; i < r.size(); ++i) {
                // Rows may differ in length; the width list grows to the longest one. Widths count
                // bytes, so a name with multi-byte characters is padded too little.
                if (w.size() <= i) w.push_back(0);
                w[i] = std::max(w[i], r[i].size());
            }
        std::string out;
        for (const auto& r : rows_) {
            std::string line;
            for (size_t i = 0; i < r.size(); ++i) {
                std::string cell = r[i];
                // The last cell stays unpadded, which keeps trailing spaces out of the lines.
                // Padding never cuts a cell, as the width is the column's maximum.
                if (i + 1 < r.size()) cell.resize(w[i], ' ');
                line += (i ? "  " : "") + cell;
            }
            out += line + "\n";
        }
        return out;
    }

private:
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace

// True also for a report that holds no checks at all.
bool BalanceReport::allMet() const {
    return std::all_of(checks.begin(), checks.end(), [](const BalanceCheck& c) { return c.met; });
}

// Spearman's rank correlation: both lists are turned into ranks and the ordinary correlation of
// the ranks is returned, from -1 to 1. Only the order counts, not the distances. Prices {0, 100,
// 200} with effects {0, 50, 20} rank as 1, 2, 3 and 1, 3, 2, which gives 1 / sqrt(2 * 2) = 0.5.
// Only the common length of the two lists is used, and fewer than two pairs give 0.
double rankCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = std::min(a.size(), b.size());
    if (n < 2) return 0;
    auto ranks = [n](const std::vector<double>& v) {
        std::vector<size_t> idx(n);
        std::iota(idx.begin(), idx.end(), 0);
        std::stable_sort(idx.begin(), idx.end(), [&](size_t x, size_t y) { return v[x] < v[y]; });
        std::vector<double> r(n);
        // Walks runs of equal values; i is the first and j the last of a run, and its members
        // share the mean of their ranks. For {5, 5, 9} the first run has i = 0 and j = 1, so both
        // get (0 + 1) / 2 + 1 = 1.5 and the 9 gets 3.
        for (size_t i = 0; i < n;) {
            size_t j = i;
            while (j + 1 < n && v[idx[j + 1]] == v[idx[i]]) ++j;
            const double mean = (static_cast<double>(i) + static_cast<double>(j)) / 2 + 1;
            for (size_t k = i; k <= j; ++k) r[idx[k]] = mean;
            i = j + 1;
        }
        return r;
    };
    const std::vector<double> ra = ranks(a), rb = ranks(b);
    const double ma = std::accumulate(ra.begin(), ra.end(), 0.0) / static_cast<double>(n);
    const double mb = std::accumulate(rb.begin(), rb.end(), 0.0) / static_cast<double>(n);
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < n; ++i) {
        sab += (ra[i] - ma) * (rb[i] - mb);
        saa += (ra[i] - ma) * (ra[i] - ma);
        sbb += (rb[i] - mb) * (rb[i] - mb);
    }
    // A list whose values are all equal has no spread; the result is then 0 instead of a division
    // by zero.
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

// Reads the catalogue and the level templates into plain values, so planning and analysis need no
// live objects. The game data must be set up first: without it the facts come back empty. Items
// and levels without a template are left out, and the catalogue's order is kept, which matters
// because the first doll becomes the baseline.
BalanceFacts gatherBalanceFacts() {
    BalanceFacts f;
    GameFlowData* g = GameFlowData::instance();
    if (!g) return f;
    // One copier serves the four pools; what only vehicles have is filled in by the loop further
    // down.
    auto items = [](const std::vector<CatalogueItem>& pool, std::vector<BalanceFacts::Item>& out) {
        for (const CatalogueItem& c : pool)
            if (c.getTemplate()) {
                BalanceFacts::Item i;
                i.id = c.id;
                i.price = c.price;
                i.name = c.itemName;
                out.push_back(i);
            }
    };
    items(g->dollPoolPrefab, f.dolls);
    items(g->vehiclePoolPrefab, f.vehicles);
    items(g->kitPoolPrefab, f.kits);
    items(g->propPoolPrefab, f.props);
    for (auto& v : f.vehicles) {
        GameObject* t = g->getPrefab(SHOP_TYPE::VEHICLE, v.id);
        const Vehicle* veh = t ? t->getComponent<Vehicle>() : nullptr;
        // An item without a Vehicle component stays in the list but gets no kind, mass or wheels
        // from here.
        if (!veh) continue;
        v.kind = veh->typeInfo().name;
        // Compares the exact type name, so a derived kind such as the UFO or the cannon does not
        // count as wheeled and is spared the driving and at-rest checks.
        v.wheeled = v.kind == "Vehicle";
        int wheels = 0;
        for (Rigidbody* rb : t->getComponentsInChildren<Rigidbody>(true)) {
            // Bodies tagged CustomItem add neither mass nor wheels.
            if (rb->gameObject()->compareTag("CustomItem")) continue;
            v.mass += rb->mass();
            wheels += rb->gameObject()->name.find("Wheel") != std::string::npos;
        }
        // A bike is a wheeled vehicle with exactly two bodies named after a wheel whose prefix
        // mentions neither Car nor Bus. The wheel count rests on the object names, so renaming a
        // wheel body in a template can move a vehicle in or out of the bike comparison.
        v.bike = v.wheeled && wheels == 2 && veh->prefix.find("Car") == std::string::npos &&
                 veh->prefix.find("Bus") == std::string::npos;
    }
    for (const CatalogueLevel& l : g->levelList) {
        GameObject* t = l.getTemplate();
        const Level* level = t ? t->getComponent<Level>() : nullptr;
        // A level skipped here gets no launches and no rows, and the indexes used later count only
        // the levels kept.
        if (!level) continue;
        BalanceFacts::LevelFacts lf;
        lf.id = l.levelID;
        lf.name = l.levelName;
        lf.missionType = static_cast<int32_t>(l.specialUnlock.missionType);
        lf.missionAmount = l.specialUnlock.amount;
        lf.vehicleSpawnX = level->vehicleSpawn.x;
        for (PropPlacer* p : t->getComponentsInChildren<PropPlacer>(true)) lf.slots.push_back(Vec2(p->transform()->position()));
        // The first hazard a vehicle meets: the nearest one standing ahead of its spawn.
        lf.firstHazardX = lf.vehicleSpawnX + 40;
        // Tells the fallback of 40 units ahead from a real hazard, so that one farther away than
        // the fallback can still replace it.
        bool found = false;
        if (GameObject* hazards = t->find("Hazards"))
            for (Transform* h : hazards->transform()->children()) {
                const float x = h->position().x;
                // With the spawn at x = -50, hazards at -48, -20 and 10 give -20: the first lies
                // within 4 units of the spawn and is passed over. With no hazard ahead the value
                // stays -50 + 40 = -10.
                if (x > lf.vehicleSpawnX + 4 && (!found || x < lf.firstHazardX)) {
                    lf.firstHazardX = x;
                    found = true;
                }
            }
        f.levels.push_back(lf);
    }
    return f;
}

// Lays out the launches level by level, each item beside a baseline with the same level, power and
// seed. With 2 seeds, 3 dolls, 4 vehicles (2 of them wheeled), 2 kits, 5 props and 3 slots, one
// level takes 2 * 3 * (1 + 2 + 4 + 2) = 54 launches, 2 * 3 * 5 * 4 = 120 with props and 2 at rest,
// 176 in all. The position in the plan later finds the result, so the order must survive the run.
std::vector<BalanceLaunch> planBalance(const BalanceFacts& f, uint64_t seed, int32_t seeds) {
    std::vector<BalanceLaunch> plan;
    // The first doll of the catalogue is the baseline for everything else, whatever its price.
    const int32_t freeDoll = f.dolls.empty() ? 0 : f.dolls.front().id;
    auto launch = [&](Group g, size_t li, int32_t item, int32_t slot, int32_t doll, int32_t vehicle, int32_t kit,
                      float power, uint64_t s) {
        BalanceLaunch b;
        b.group = g;
        // An index into the facts' levels, while the options below carry the level's own id; the
        // two must not be mixed up.
        b.level = li;
        b.item = item;
        b.slot = slot;
        b.options.level = f.levels[li].id;
        b.options.doll = doll;
        b.options.vehicle = vehicle;
        b.options.kit = kit;
        b.options.power = power;
        b.options.seed = s;
        // One fixed pose for every launch, so a difference in score cannot come from the pose;
        // keyOf relies on it too.
        b.options.pose = 0;
        return b;
    };
    for (size_t li = 0; li < f.levels.size(); ++li) {
        for (int32_t k = 0; k < seeds; ++k) {
            const uint64_t s = seed + static_cast<uint64_t>(k);
            for (float p : kPowers) {
                // The baseline on foot. Items of -1 mean none, and the analysis looks these
                // launches up by that same -1.
                plan.push_back(launch(Group::Foot, li, -1, -1, freeDoll, -1, -1, p, s));
                for (const auto& d : f.dolls)
                    if (d.id != freeDoll) plan.push_back(launch(Group::Doll, li, d.id, -1, d.id, -1, -1, p, s));
                for (const auto& v : f.vehicles) plan.push_back(launch(Group::Vehicle, li, v.id, -1, freeDoll, v.id, -1, p, s));
                for (size_t ki = 0; ki < f.kits.size(); ++ki) {
                    BalanceLaunch b = launch(Group::Kit, li, f.kits[ki].id, -1, freeDoll, -1, f.kits[ki].id, p, s);
                    // Used at different moments of the flight, as players do.
                    b.options.useKitAt = 0.6 + 0.45 * static_cast<double>((k + static_cast<int32_t>(ki)) % 3);
                    plan.push_back(b);
                }
            }
            // Props: in every slot, once on foot at full power and three times on a vehicle (at
            // 0.6 and twice at full power; each seed, slot and prop other vehicles), against
            // those same launches without the prop: the launches that reach slots. Three rides
            // a seed, so a slot's share of a few seeds is not one launch's luck.
            const auto& slots = f.levels[li].slots;
            for (size_t si = 0; si < slots.size(); ++si)
                for (size_t pi = 0; pi < f.props.size(); ++pi) {
                    const int32_t prop = f.props[pi].id;
                    // Its power of 1 and the rides' 0.6 and 1 are also powers of the launches
                    // without props, with the same seeds. That is how the analysis finds a
                    // baseline for them; another power here would leave them without one.
                    BalanceLaunch foot = launch(Group::Prop, li, prop, static_cast<int32_t>(si), freeDoll, -1, -1, 1, s);
                    foot.options.props = {{static_cast<int32_t>(si), prop}};
                    plan.push_back(foot);
                    // The launch on foot is already in the plan, so a catalogue without vehicles
                    // still tests its props; this also keeps the remainder below from dividing by
                    // zero.
                    if (f.vehicles.empty()) continue;
                    for (int ride = 0; ride < 3; ++ride) {
                        // Spreads the vehicles over seeds, slots and props without random numbers,
                        // so a plan can be repeated. With 12 vehicles, seed step 1, slot 2, prop 3
                        // and ride 2 the sum is 2 + 2 + 9 + 10 = 23, and 23 % 12 picks vehicle 11.
                        const size_t vi = (static_cast<size_t>(k) * 2 + si + pi * 3 + static_cast<size_t>(ride) * 5) % f.vehicles.size();
                        BalanceLaunch b = launch(Group::Prop, li, prop, static_cast<int32_t>(si), freeDoll, f.vehicles[vi].id,
                                                 -1, ride == 0 ? 0.6f : 1.0f, s);
                        b.options.props = foot.options.props;
                        plan.push_back(b);
                    }
                }
        }
        // At rest: every wheeled vehicle at power 0 for a few seconds (the others launch
        // themselves whatever the power).
        for (const auto& v : f.vehicles) {
            if (!v.wheeled) continue;
            // Once per level with the base seed only, outside the loop over the seeds.
            BalanceLaunch b = launch(Group::AtRest, li, v.id, -1, freeDoll, v.id, -1, 0, seed);
            b.options.stopAt = kRestSeconds;
            plan.push_back(b);
        }
    }
    return plan;
}

// Turns the results into the text and the list of checks. The results must stand in plan order,
// one for each launch, because several loops below look a result up by its plan index. Nothing is
// launched here; every section filters the same plan and compares medians.
BalanceReport analyseBalance(const BalanceFacts& f, const std::vector<BalanceLaunch>& plan,
                             const std::vector<SimulateResult>& results, double seconds) {
    BalanceReport rep;
    rep.launches = static_cast<int64_t>(results.size());
    rep.seconds = seconds;
    // Finds a launch by its options, so a baseline can be looked up without knowing where the plan
    // put it. At-rest launches stay out: they end after a few seconds and their stop time is not
    // part of the key. When two launches share a key the first is kept.
    std::map<std::string, size_t> byKey;
    for (size_t i = 0; i < plan.size() && i < results.size(); ++i)
        if (plan[i].group != Group::AtRest) byKey.emplace(keyOf(plan[i].options), i);
    // The same launch without the item: the free doll, on foot, without the kit, the prop.
    auto without = [&](const BalanceLaunch& b) -> const SimulateResult* {
        // Works on a copy and takes away just the item under test; the level, power, seed and any
        // vehicle under a prop stay. A prop launch on vehicle 4 is therefore compared with vehicle
        // 4 and an empty slot, not with a launch on foot.
        SimulateOptions o = b.options;
        switch (b.group) {
            case Group::Doll: o.doll = f.dolls.empty() ? 0 : f.dolls.front().id; break;
            case Group::Vehicle: o.vehicle = -1; break;
            case Group::Kit: o.kit = -1; o.useKitAt = -1; break;
            case Group::Prop: o.props.clear(); break;
            // Launches on foot and at rest test no item against a baseline, so they have none.
            default: return nullptr;
        }
        auto it = byKey.find(keyOf(o));
        // Null when the plan holds no such launch; callers then leave the baseline out and still
        // count the launch itself.
        return it == byKey.end() ? nullptr : &results[it->second];
    };
    std::ostringstream out;
    // Records a target and returns its mark for the table in one go, so each call adds one entry
    // to the report. Call it once per target, and not at all where a target does not apply.
    auto check = [&](bool met, const std::string& what) {
        rep.checks.push_back({what, met});
        return mark(met);
    };

    // ---- per item: its launches' scores against the same launches without it ----
    struct Stats {
        // The two score lists are filled side by side but are not paired afterwards: an effect is
        // the difference of their medians. With scores {10, 20, 90} against {10, 30, 40} the
        // effect is 20 - 30 = -10, although one launch gained 50.
        std::vector<double> with, without, reach, length;
        int acted = 0, n = 0;
    };
    // Scans the whole plan for one item of one group; pick narrows it further, for example to one
    // level or one power. A baseline enters once for each launch compared with it, so both medians
    // weigh the seeds and powers alike.
    auto stats = [&](Group g, int32_t item, auto&& pick) {
        Stats s;
        for (size_t i = 0; i < plan.size() && i < results.size(); ++i) {
            const BalanceLaunch& b = plan[i];
            if (b.group != g || b.item != item || !pick(b)) continue;
            const SimulateResult& r = results[i];
            const SimulateResult* base = without(b);
            s.with.push_back(static_cast<double>(r.total));
            if (base) s.without.push_back(static_cast<double>(base->total));
            // Distance is measured from where the launch started, so levels with different spawn
            // points can be pooled.
            s.reach.push_back(r.farthest - r.startX);
            s.length.push_back(r.endTime);
            ++s.n;
        }
        return s;
    };
    auto all = [](const BalanceLaunch&) { return true; };

    out << "Tumbledoll balance report: " << f.levels.size() << " levels, " << f.dolls.size() << " dolls, "
        << f.vehicles.size() << " vehicles, " << f.kits.size() << " kits, " << f.props.size() << " props; "
        << results.size() << " launches in " << fmt("%.1f", seconds) << " s\n"
        << "Every item is launched beside the same launches without it (same level, power, seed).\n"
        << "median: the item's launches; without: the same launches without it; effect: their difference.\n\n";

    // ---- dolls ----
    {
        out << "DOLLS (on foot at powers 0.25, 0.6, 1; without: the free doll)\n";
        Table t({"doll", "price", "median", "without", "effect", "reach", "length"});
        std::vector<double> prices, effects;
        for (const auto& d : f.dolls) {
            // The free doll has no launches of its own group: it is the baseline, so its numbers
            // come from those on foot. Its effect is 0 by definition, and it still enters the
            // correlation as one point.
            if (d.id == f.dolls.front().id) {
                Stats s = stats(Group::Foot, -1, [](const BalanceLaunch&) { return true; });
                t.row({d.name, std::to_string(d.price), fmt("%.0f", median(s.with)), "-", "0", fmt("%.0f", median(s.reach)),
                       fmt("%.1f s", median(s.length))});
                prices.push_back(d.price);
                effects.push_back(0);
                continue;
            }
            Stats s = stats(Group::Doll, d.id, all);
            const double effect = median(s.with) - median(s.without);
            prices.push_back(d.price);
            effects.push_back(effect);
            t.row({d.name, std::to_string(d.price), fmt("%.0f", median(s.with)), fmt("%.0f", median(s.without)),
                   fmt("%+.0f", effect), fmt("%.0f", median(s.reach)), fmt("%.1f s", median(s.length))});
        }
        out << t.text();
        // The order of the prices is compared with the order of the effects, so how much better a
        // dearer doll scores plays no part.
        const double rho = rankCorrelation(prices, effects);
        out << "  effect rises with price: rank correlation " << fmt("%.2f", rho) << "  [target >= 0.6] "
            << check(rho >= 0.6, "dolls: effect rises with price (rank correlation >= 0.6)") << "\n\n";
    }

    // ---- vehicles ----
    std::vector<double> vehicleReachRatio(f.vehicles.size(), 0);
    {
        out << "VEHICLES (the free doll at powers 0.25, 0.6, 1; without: on foot)\n";
        Table t({"vehicle", "price", "median", "without", "effect", "above foot", "[>= half the levels]",
                 "past 1st hazard at 1", "[>= 50% on every level]", "reach .25 / 1", "[x1.5]", "core at rest",
                 "[none]", "length"});
        std::vector<double> prices, effects;
        for (size_t vi = 0; vi < f.vehicles.size(); ++vi) {
            const auto& v = f.vehicles[vi];
            Stats s = stats(Group::Vehicle, v.id, all);
            // A vehicle without launches gets no row and no checks, and its reach ratio stays 0.
            if (s.n == 0) continue;
            const double effect = median(s.with) - median(s.without);
            prices.push_back(v.price);
            effects.push_back(effect);
            // Per level: above foot, and past the first hazard at full power.
            int above = 0;
            // Starts above any possible share, so the first level always replaces it, even one at
            // 100%. The display caps it at 1 for the case of no levels.
            double worstPast = 2;
            std::string worstLevel;
            for (size_t li = 0; li < f.levels.size(); ++li) {
                Stats ls = stats(Group::Vehicle, v.id, [li](const BalanceLaunch& b) { return b.level == li; });
                // Adds 1 when the vehicle's median on this level beats the one on foot; a tie does
                // not count.
                above += median(ls.with) > median(ls.without);
                int past = 0, n = 0;
                for (size_t i = 0; i < plan.size(); ++i) {
                    const BalanceLaunch& b = plan[i];
                    // Only the full-power launches count here: whether the vehicle can pass the
                    // hazard is asked of its best launch, not its weak ones.
                    if (b.group != Group::Vehicle || b.item != v.id || b.level != li || b.options.power < 1) continue;
                    ++n;
                    past += results[i].vehicleFarthest > f.levels[li].firstHazardX;
                }
                // On a tie the earlier level keeps the place, so the table names the first of the
                // worst levels.
                if (share(past, n) < worstPast) {
                    worstPast = share(past, n);
                    worstLevel = f.levels[li].name;
                }
            }
            // The exact comparison works because 0.25 and 1 are the very values the plan was built
            // from and have exact binary forms.
            auto reachAt = [&](float power) {
                Stats r = stats(Group::Vehicle, v.id, [power](const BalanceLaunch& b) { return b.options.power == power; });
                return median(r.reach);
            };
            const double lo = reachAt(0.25f), hi = reachAt(1.0f);
            // Guards against dividing by a weak launch that hardly moved. Reaches of 40 and 70
            // give 1.75 and pass 1.5; 0.3 and 50 give 99, counted as a clear gain; 0.3 and 0.8
            // give 0, as neither launch went anywhere.
            vehicleReachRatio[vi] = lo > 0.5 ? hi / lo : (hi > 1 ? 99 : 0);
            int restBreaks = 0, restRuns = 0;
            for (size_t i = 0; i < plan.size(); ++i) {
                const BalanceLaunch& b = plan[i];
                if (b.group != Group::AtRest || b.item != v.id) continue;
                ++restRuns;
                const SimulateResult& r = results[i];
                restBreaks += r.coreBrokeAt >= 0 && std::fabs(r.vehicleFarthest - f.levels[b.level].vehicleSpawnX) < kRestDrift + 6;
            }
            const bool paid = v.price > 0;
            // Twice the count avoids rounding the half: with 5 levels, 3 above gives 6 >= 5 and
            // passes, while 2 gives 4 and misses. Free vehicles are exempt.
            const bool aboveOk = !paid || above * 2 >= static_cast<int>(f.levels.size());
            const bool pastOk = !v.wheeled || worstPast >= 0.5;
            const bool reachOk = !(v.wheeled || v.kind == "UFO") || vehicleReachRatio[vi] >= 1.5;
            // A dash stands where a target does not apply. The check is then not called at all, so
            // the vehicle adds nothing to the total at the end.
            t.row({v.name, std::to_string(v.price), fmt("%.0f", median(s.with)), fmt("%.0f", median(s.without)),
                   fmt("%+.0f", effect), std::to_string(above) + "/" + std::to_string(f.levels.size()),
                   paid ? check(aboveOk, "vehicles: " + v.name + " scores above on foot on half the levels") : "-",
                   v.wheeled ? pct(std::min(worstPast, 1.0)) + " (" + worstLevel + ")" : "-",
                   v.wheeled ? check(pastOk, "vehicles: " + v.name + " drives past the first hazard on every level") : "-",
                   fmt("%.0f", lo) + " / " + fmt("%.0f", hi),
                   (v.wheeled || v.kind == "UFO")
                       ? check(reachOk, "vehicles: " + v.name + " reaches 1.5x farther at power 1 than at 0.25")
                       : "-",
                   v.wheeled ? std::to_string(restBreaks) + "/" + std::to_string(restRuns) : "-",
                   v.wheeled ? check(restBreaks == 0, "vehicles: " + v.name + " breaks no core part at rest") : "-",
                   fmt("%.1f s", median(s.length))});
        }
        out << t.text();
        const double rho = rankCorrelation(prices, effects);
        out << "  effect rises with price: rank correlation " << fmt("%.2f", rho) << "  [target >= 0.6] "
            << check(rho >= 0.6, "vehicles: effect rises with price (rank correlation >= 0.6)") << "\n";
        // Level by level: the vehicle's median and, below, on foot's.
        {
            std::vector<std::string> head{"per level"};
            for (const auto& l : f.levels) head.push_back("L" + std::to_string(l.id));
            Table m(head);
            std::vector<std::string> foot{"on foot"};
            for (size_t li = 0; li < f.levels.size(); ++li) {
                // These launches are recorded under item -1, so the baseline row is picked by
                // group and level alone.
                Stats ls = stats(Group::Foot, -1, [li](const BalanceLaunch& b) { return b.level == li; });
                foot.push_back(fmt("%.0f", median(ls.with)));
            }
            m.row(foot);
            for (const auto& v : f.vehicles) {
                std::vector<std::string> row{v.name};
                for (size_t li = 0; li < f.levels.size(); ++li) {
                    Stats ls = stats(Group::Vehicle, v.id, [li](const BalanceLaunch& b) { return b.level == li; });
                    // The plus sign marks a level where the vehicle beats the launches on foot;
                    // the blank in its place keeps the cells the same shape.
                    row.push_back(fmt("%.0f", median(ls.with)) + (median(ls.with) > median(ls.without) ? "+" : " "));
                }
                m.row(row);
            }
            // The finished table is split into lines again just to indent it under the vehicles.
            std::istringstream in(m.text());
            for (std::string l; std::getline(in, l);) out << "    " << l << "\n";
        }

        // Each feels its own: the bikes' speed, weight and wheelie; the cannon's throw.
        Table b({"bike", "top speed", "mass", "wheelie"});
        std::vector<std::array<double, 3>> bikes;
        for (const auto& v : f.vehicles) {
            if (!v.bike) continue;
            // Top speed and pitch are taken at full power over all levels and seeds, then reduced
            // to medians; the mass comes from the template and needs no launch.
            std::vector<double> speed, pitch;
            for (size_t i = 0; i < plan.size(); ++i)
                if (plan[i].group == Group::Vehicle && plan[i].item == v.id && plan[i].options.power == 1) {
                    speed.push_back(results[i].vehicleTopSpeed);
                    pitch.push_back(results[i].vehiclePitch);
                }
            bikes.push_back({median(speed), v.mass, median(pitch)});
            b.row({v.name, fmt("%.1f", median(speed)), fmt("%.1f", v.mass), fmt("%.0f deg", median(pitch))});
        }
        // Speed and mass a tenth apart for every pair; the wheelies not all alike (one bike
        // lifts its nose 8 degrees more than another).
        bool differ = bikes.size() >= 2;
        double lift = 0;
        for (size_t i = 0; i < bikes.size(); ++i)
            for (size_t j = i + 1; j < bikes.size(); ++j) {
                // The gap is measured against the larger value: 20 and 17 differ by 3, at least
                // 10% of 20, and count as apart, while 20 and 19 do not.
                auto apart = [](double a, double c, double by) { return std::fabs(a - c) >= by * std::max(std::fabs(a), std::fabs(c)); };
                differ = differ && apart(bikes[i][0], bikes[j][0], 0.1) && apart(bikes[i][1], bikes[j][1], 0.1);
                // Speed and mass must differ for every pair, but the pitch needs only one wide
                // gap: pitches of 5, 7 and 14 degrees give a lift of 9, which is enough.
                lift = std::max(lift, std::fabs(bikes[i][2] - bikes[j][2]));
            }
        differ = differ && lift >= 8;
        if (!bikes.empty()) {
            out << "  the bikes (full power, the first 3 s; speed and mass a tenth apart, one wheelie 8 degrees above another) "
                << check(differ, "vehicles: the bikes differ in speed, weight and wheelie") << "\n";
            // The lambda returns the lines by value, and the loop keeps that temporary alive until
            // its last line is written.
            for (const std::string& line : [&] {
                     std::vector<std::string> lines;
                     std::istringstream in(b.text());
                     for (std::string l; std::getline(in, l);) lines.push_back(l);
                     return lines;
                 }())
                out << "    " << line << "\n";
        }
        for (size_t vi = 0; vi < f.vehicles.size(); ++vi) {
            const auto& v = f.vehicles[vi];
            // The name must match the type's own spelling, one n in the middle, or the section is
            // silently left out.
            if (v.kind != "Canon") continue;
            Stats lo = stats(Group::Vehicle, v.id, [](const BalanceLaunch& b) { return b.options.power == 0.25f; });
            Stats hi = stats(Group::Vehicle, v.id, [](const BalanceLaunch& b) { return b.options.power == 1.0f; });
            const double a = median(lo.reach), c = median(hi.reach);
            // The limits hold the weak throw from below and the full one from above: 45 and 80
            // units pass, 45 and 95 miss, and so do equal throws.
            out << "  the cannon throws " << fmt("%.0f", a) << " units at 0.25 and " << fmt("%.0f", c)
                << " at 1  [40-90, growing] " << check(a >= 40 && c <= 90 && c > a, "vehicles: the cannon throws 40-90 units with power")
                << "\n";
        }
        out << "\n";
    }

    // ---- kits ----
    {
        out << "KITS (the free doll on foot, used 0.6-1.5 s into the flight; without: no kit)\n";
        Table t({"kit", "price", "median", "without", "effect", "used", "reach", "length"});
        std::vector<double> prices, effects, medians;
        for (const auto& k : f.kits) {
            Stats s = stats(Group::Kit, k.id, all);
            int used = 0;
            // Counts launches with at least one kit event, not the events themselves, so a kit
            // that reports several times cannot push the share above 100%.
            for (size_t i = 0; i < plan.size(); ++i)
                if (plan[i].group == Group::Kit && plan[i].item == k.id)
                    used += std::any_of(results[i].events.begin(), results[i].events.end(),
                                        [](const SimulateEvent& e) { return e.kind == "kit"; });
            const double effect = median(s.with) - median(s.without);
            prices.push_back(k.price);
            effects.push_back(effect);
            medians.push_back(median(s.with));
            t.row({k.name, std::to_string(k.price), fmt("%.0f", median(s.with)), fmt("%.0f", median(s.without)),
                   fmt("%+.0f", effect), pct(share(used, s.n)), fmt("%.0f", median(s.reach)), fmt("%.1f s", median(s.length))});
        }
        out << t.text();
        const double rho = rankCorrelation(prices, effects);
        out << "  effect rises with price: rank correlation " << fmt("%.2f", rho) << "  [target >= 0.6] "
            << check(rho >= 0.6, "kits: effect rises with price (rank correlation >= 0.6)") << "\n";
        // Sorted by score, not by price: the question is whether one kit stands far above the one
        // just below it.
        std::vector<double> sorted = medians;
        std::sort(sorted.begin(), sorted.end());
        bool twice = true;
        // Medians of 100, 180 and 400 fail, because 180 <= 200 holds but 400 <= 360 does not. The
        // floor of 1 gives the next kit some room after a median of 0. With one kit or none the
        // target is met.
        for (size_t i = 1; i < sorted.size(); ++i) twice = twice && sorted[i] <= 2 * std::max(sorted[i - 1], 1.0);
        out << "  no kit's median above twice the next kit's " << check(twice, "kits: no median above twice the next") << "\n\n";
    }

    // ---- props ----
    {
        out << "PROPS (in every slot, on foot at full power and on vehicles at 0.6 and twice at 1; without: the empty slot)\n";
        Table t({"prop", "price", "median", "without", "effect", "acted", "worst slot", "[>= 25% in every slot]"});
        std::vector<double> prices, effects;
        std::string detail;
        for (const auto& p : f.props) {
            Stats s = stats(Group::Prop, p.id, all);
            // Works as for the vehicles' worst level: 2 is above any share, so the first slot
            // replaces it. If the levels have no slots it stays there and the target counts as
            // met.
            double worst = 2;
            std::string worstSlot;
            int acted = 0;
            for (size_t li = 0; li < f.levels.size(); ++li)
                for (size_t si = 0; si < f.levels[li].slots.size(); ++si) {
                    int hits = 0, n = 0;
                    for (size_t i = 0; i < plan.size(); ++i) {
                        const BalanceLaunch& b = plan[i];
                        if (b.group != Group::Prop || b.item != p.id || b.level != li || b.slot != static_cast<int32_t>(si)) continue;
                        ++n;
                        // A prop launch carries a single prop, so its flag is the first in the
                        // list; an empty list counts as not acted.
                        hits += !results[i].propActed.empty() && results[i].propActed[0];
                    }
                    // The sum over the slots gives the overall share, while the target looks at
                    // the worst slot alone. A prop that acts often in one place cannot make up for
                    // a slot where it hardly acts.
                    acted += hits;
                    if (share(hits, n) < worst) {
                        worst = share(hits, n);
                        worstSlot = "L" + std::to_string(f.levels[li].id) + " slot " + std::to_string(si);
                    }
                }
            const double effect = median(s.with) - median(s.without);
            prices.push_back(p.price);
            effects.push_back(effect);
            t.row({p.name, std::to_string(p.price), fmt("%.0f", median(s.with)), fmt("%.0f", median(s.without)),
                   fmt("%+.0f", effect), pct(share(acted, s.n)), pct(std::min(worst, 1.0)) + " (" + worstSlot + ")",
                   check(worst >= 0.25, "props: " + p.name + " acts in a quarter of the launches in every slot")});
        }
        out << t.text();
        const double rho = rankCorrelation(prices, effects);
        out << "  effect rises with price: rank correlation " << fmt("%.2f", rho) << "  [target >= 0.6] "
            << check(rho >= 0.6, "props: effect rises with price (rank correlation >= 0.6)") << "\n";
        // Per slot: how often each prop acted there, and what the props there did to the
        // score (a slot where rides arrive slow stops them dead whatever stands in it).
        Table d({"level", "slot", "at", "effect", "acted by prop (in catalogue order)"});
        for (size_t li = 0; li < f.levels.size(); ++li)
            for (size_t si = 0; si < f.levels[li].slots.size(); ++si) {
                std::string cells;
                // Collected over all props in this slot, so the effect column describes the place
                // and not a single prop.
                std::vector<double> with, without_;
                for (const auto& p : f.props) {
                    int hits = 0, n = 0;
                    for (size_t i = 0; i < plan.size(); ++i) {
                        const BalanceLaunch& b = plan[i];
                        if (b.group != Group::Prop || b.item != p.id || b.level != li || b.slot != static_cast<int32_t>(si)) continue;
                        ++n;
                        hits += !results[i].propActed.empty() && results[i].propActed[0];
                        with.push_back(static_cast<double>(results[i].total));
                        if (const SimulateResult* base = without(b)) without_.push_back(static_cast<double>(base->total));
                    }
                    // A fixed width of four digits keeps the props in line within one cell; their
                    // order is that of the catalogue, as the heading says.
                    cells += fmt("%4.0f", share(hits, n) * 100) + "%";
                }
                const Vec2 at = f.levels[li].slots[si];
                d.row({"L" + std::to_string(f.levels[li].id), std::to_string(si), fmt("(%.0f,", at.x) + fmt(" %.0f)", at.y),
                       fmt("%+.0f", median(with) - median(without_)), cells});
            }
        std::istringstream in(d.text());
        for (std::string l; std::getline(in, l);) out << "    " << l << "\n";
        out << "\n";
    }

    // ---- slots: reached by on-foot full-power and vehicle launches ----
    {
        out << "SLOTS (reached: some part of the doll within " << fmt("%.0f", kSlotReach)
            << " units; launches on foot at full power and on every vehicle)\n";
        Table t({"level", "slot", "at", "reached", "[>= 25%]"});
        for (size_t li = 0; li < f.levels.size(); ++li)
            for (size_t si = 0; si < f.levels[li].slots.size(); ++si) {
                int hits = 0, n = 0;
                for (size_t i = 0; i < plan.size() && i < results.size(); ++i) {
                    const BalanceLaunch& b = plan[i];
                    if (b.level != li) continue;
                    // Prop launches are left out because a prop may change the flight; this
                    // section asks whether the empty slot gets visited at all. Dolls and kits do
                    // not count either.
                    const bool counts = (b.group == Group::Foot && b.options.power == 1) || b.group == Group::Vehicle;
                    // A result that holds no distance for this slot is left out of the total as
                    // well, so it does not lower the share.
                    if (!counts || results[i].slotNearest.size() <= si) continue;
                    ++n;
                    hits += results[i].slotNearest[si] <= kSlotReach;
                }
                const Vec2 at = f.levels[li].slots[si];
                t.row({f.levels[li].name, std::to_string(si), fmt("(%.0f,", at.x) + fmt(" %.0f)", at.y), pct(share(hits, n)),
                       check(share(hits, n) >= 0.25, f.levels[li].name + " slot " + std::to_string(si) + " is reached")});
            }
        out << t.text() << "\n";
    }

    // ---- the props view: the slots framed close enough to show props twice as large ----
    {
        out << "PROPS VIEW (the slots framed at 16:9; props drawn this many times as large as in a view "
            << fmt("%.0f", kOldPropsView) << " units high, the old one)\n";
        Table t({"level", "view", "props", "[x2]"});
        for (const auto& l : f.levels) {
            // Without slots there is nothing to frame, so such a level gets neither a row nor a
            // check.
            if (l.slots.empty()) continue;
            std::vector<Vec3> at;
            for (const Vec2& p : l.slots) at.emplace_back(p.x, p.y, 0);
            const float size = IngameCamera::fitPlacers(at, 16.0f / 9.0f, IngameCamera::kPropsFill, 9).size;
            // The size is half the view's height, hence half of the old view is divided by it: a
            // size of 8 gives 20 / 8 = 2.5 times, and 10 gives exactly 2.
            const double times = kOldPropsView / 2 / size;
            // The small tolerance lets a view that lands on 2 pass despite rounding in the float
            // size.
            t.row({l.name, fmt("%.1f", 2 * size), fmt("x%.1f", times),
                   check(times >= 2 - 1e-6, l.name + ": the props view shows props twice as large")});
        }
        out << t.text() << "\n";
    }

    // ---- launches: none to the limit, 95 % within 20 s ----
    {
        int limit = 0, within = 0, n = 0;
        std::vector<double> lengths;
        std::string longest;
        std::vector<std::string> atLimit;  // the first few, to replay with `simulate`
        double longestT = 0;
        // Spells out the options behind a launch so it can be run again by hand. One prop is
        // enough to name, since the plan never puts more into a launch.
        auto describe = [](const SimulateOptions& o) {
            return "level " + std::to_string(o.level) + " doll " + std::to_string(o.doll) + " vehicle " +
                   std::to_string(o.vehicle) + " kit " + std::to_string(o.kit) + " power " + fmt("%.2f", o.power) +
                   " seed " + std::to_string(o.seed) +
                   (o.props.empty() ? "" : " prop " + std::to_string(o.props[0].first) + "=" + std::to_string(o.props[0].second));
        };
        for (size_t i = 0; i < plan.size() && i < results.size(); ++i) {
            // At-rest launches are stopped after 3 seconds on purpose and would flatter the share
            // that ends within 20.
            if (plan[i].group == Group::AtRest) continue;
            const SimulateResult& r = results[i];
            ++n;
            // Relies on the exact wording of the simulation's reason; if that text changes there,
            // this count stays at 0 and the target looks met.
            if (r.reason == "time limit") {
                ++limit;
                // Only the first five are listed, while the count above goes on.
                if (atLimit.size() < 5) atLimit.push_back(describe(plan[i].options));
            }
            within += r.endTime <= 20;
            lengths.push_back(r.endTime);
            if (r.endTime > longestT) {
                longestT = r.endTime;
                longest = describe(plan[i].options);
            }
        }
        out << "LAUNCHES\n  ended by the 90 s limit: " << limit << "  [none] "
            << check(limit == 0, "launches: none ends by the 90 s limit") << "\n  ended within 20 s: " << pct(share(within, n))
            << "  [>= 95%] " << check(share(within, n) >= 0.95, "launches: 95% end within 20 s") << "\n  median "
            << fmt("%.1f s", median(lengths)) << ", longest " << fmt("%.1f s", longestT) << " (" << longest << ")\n";
        for (const std::string& l : atLimit) out << "  to the limit: " << l << "\n";
        out << "\n";
    }

    // ---- missions ----
    {
        out << "MISSIONS (launches scoring more than the amount; a vehicle mission counts launches on vehicles)\n";
        Table t({"level", "mission", "reached", "[15-50%]"});
        for (size_t li = 0; li < f.levels.size(); ++li) {
            const auto& l = f.levels[li];
            // Type 0 stands for no score mission here: the level gets neither a row nor a check.
            if (l.missionType == 0) continue;
            int hits = 0, n = 0;
            for (size_t i = 0; i < plan.size() && i < results.size(); ++i) {
                const BalanceLaunch& b = plan[i];
                // Prop launches would swamp the rest, as there are four for each seed, slot and
                // prop, so they do not count towards a mission.
                if (b.level != li || b.group == Group::AtRest || b.group == Group::Prop) continue;
                // Type 2 asks for a vehicle, so launches without one leave the total too and do
                // not lower the share.
                if (l.missionType == 2 && b.options.vehicle < 0) continue;
                ++n;
                // Strictly more than the amount: a score equal to it does not reach the mission.
                hits += results[i].total > l.missionAmount;
            }
            const double sh = share(hits, n);
            // The target has two sides, as a mission can be too easy as well as too hard: 12 of 60
            // launches is 20% and passes, 33 of 60 is 55% and misses.
            t.row({l.name, "more than " + std::to_string(l.missionAmount) + (l.missionType == 2 ? " on a vehicle" : ""), pct(sh),
                   check(sh >= 0.15 && sh <= 0.5, l.name + ": the mission is reached in 15-50% of launches")});
        }
        out << t.text() << "\n";
    }

    // Counts the targets recorded by the sections above, so this summary has to come last.
    const auto met = std::count_if(rep.checks.begin(), rep.checks.end(), [](const BalanceCheck& c) { return c.met; });
    out << met << " of " << rep.checks.size() << " targets met";
    if (met < static_cast<long>(rep.checks.size())) {
        out << "; missed:\n";
        for (const auto& c : rep.checks)
            if (!c.met) out << "  " << c.what << "\n";
    } else {
        out << "\n";
    }
    rep.text = out.str();
    return rep;
}

// The content's facts for a report (only the level asked for, when one is), read in a
// scratch store and a world that is reset afterwards.
static BalanceFacts factsFor(const SimulateOptions& o) {
    BalanceFacts facts;
    // Must stand before the set-up, so that the run's reads and writes go to the scratch store
    // from the start.
    ScratchPrefs scratch;
    setUpRun(o);
    // Gathered before the world is reset, because it reads the templates that the set-up provides.
    facts = gatherBalanceFacts();
    // A negative level keeps them all; an id that matches none leaves no levels, and the plan is
    // then empty.
    if (o.balanceLevel >= 0)
        std::erase_if(facts.levels, [&](const BalanceFacts::LevelFacts& l) { return l.id != o.balanceLevel; });
    World::get().reset();
    return facts;
}

// Measures where launches pass, as a help in placing slots: a grid of points is added to each
// launch as probes, and each cell shows the share of launches that came near its point. It runs
// its own launches, level by level, and records no checks.
std::string runReachMap(const SimulateOptions& o) {
    const BalanceFacts facts = factsFor(o);
    // These bounds give (100 + 64) / 4 + 1 = 42 columns and (32 + 40) / 4 + 1 = 19 rows, 798
    // probes for each launch. Keep the ranges multiples of the step, or the column count below may
    // disagree with the loops.
    constexpr float x0 = -64, x1 = 100, y0 = -40, y1 = 32, step = 4;
    // Filled row by row from the top left; the printing below depends on this order.
    std::vector<Vec2> grid;
    for (float y = y1; y >= y0; y -= step)
        for (float x = x0; x <= x1; x += step) grid.push_back({x, y});
    const int cols = static_cast<int>((x1 - x0) / step) + 1;
    std::ostringstream out;
    out << "Reach map: the share of launches (on foot at full power, every vehicle at 0.25, 0.6 and 1) that bring\n"
           "a part of the doll within " << fmt("%.0f", kSlotReach) << " units of a point; ' ' under 10%, '.' 10%, ':' 25%, '+' 50%, '#' 75%;\n"
           "S a prop slot (a digit: its index), x every " << fmt("%.0f", step) << " units from " << fmt("%.0f", x0) << ", y from "
        << fmt("%.0f", y1) << " down.\n";
    for (const auto& l : facts.levels) {
        // Plans for this level alone, with the kits and props left empty so that no launches are
        // made for them; the dolls and at-rest launches still planned are filtered out next.
        const std::vector<BalanceLaunch> all = planBalance(BalanceFacts{facts.dolls, facts.vehicles, {}, {}, {l}}, o.seed, o.seeds);
        std::vector<SimulateOptions> launches;
        for (const auto& b : all)
            if ((b.group == Group::Foot && b.options.power == 1) || b.group == Group::Vehicle) {
                launches.push_back(b.options);
                launches.back().probes = grid;
            }
        const std::vector<SimulateResult> results = runLaunches(launches, o.jobs);
        // The distances to the level's own slots come first in a result and those to the probes
        // follow, so probe k is found at the number of slots plus k. With 3 slots, probe 0 is
        // entry 3.
        std::vector<int> hits(grid.size(), 0);
        for (const auto& r : results)
            for (size_t k = 0; k < grid.size() && l.slots.size() + k < r.slotNearest.size(); ++k)
                hits[k] += r.slotNearest[l.slots.size() + k] <= kSlotReach;
        out << "\nL" << l.id << " " << l.name << " (" << results.size() << " launches)\n";
        std::vector<std::string> rows;
        for (size_t k = 0; k < grid.size(); ++k) {
            // A new line starts after each full row, so k = 42 opens the second one.
            if (k % static_cast<size_t>(cols) == 0) rows.emplace_back();
            const double sh = results.empty() ? 0 : static_cast<double>(hits[k]) / static_cast<double>(results.size());
            // The highest threshold is tested first and each bound belongs to the denser mark:
            // exactly 50% prints a plus sign.
            rows.back() += sh >= 0.75 ? '#' : sh >= 0.5 ? '+' : sh >= 0.25 ? ':' : sh >= 0.1 ? '.' : ' ';
        }
        // Slots are drawn last and replace the mark under them. A slot at (9, 7) falls on column
        // (9 + 64) / 4 = 18.25, rounded to 18, and row (32 - 7) / 4 = 6.25, rounded to 6. From the
        // eleventh slot on the digits start again at 0.
        for (size_t si = 0; si < l.slots.size(); ++si) {
            const int c = static_cast<int>(std::lround((l.slots[si].x - x0) / step));
            const int rr = static_cast<int>(std::lround((y1 - l.slots[si].y) / step));
            // A slot beyond the mapped area is left out; without this test the write would land
            // outside the rows.
            if (c >= 0 && c < cols && rr >= 0 && rr < static_cast<int>(rows.size()))
                rows[static_cast<size_t>(rr)][static_cast<size_t>(c)] = static_cast<char>('0' + static_cast<int>(si % 10));
        }
        for (size_t rr = 0; rr < rows.size(); ++rr)
            out << fmt("%4.0f |", y1 - step * static_cast<float>(rr)) << rows[rr] << "|\n";
    }
    return out.str();
}

// The whole path of a report: facts, plan, launches, analysis. A caller may pass a runner of its
// own, which must return one result for each launch in the same order; without one the launches
// are spread over the jobs asked for.
BalanceReport runBalance(const SimulateOptions& o, const BalanceRunner& runner) {
    const auto began = std::chrono::steady_clock::now();
    const BalanceFacts facts = factsFor(o);
    const std::vector<BalanceLaunch> plan = planBalance(facts, o.seed, o.seeds);
    std::vector<SimulateOptions> launches;
    launches.reserve(plan.size());
    // Copied in plan order, which ties each result back to its entry in the plan.
    for (const auto& b : plan) launches.push_back(b.options);
    const std::vector<SimulateResult> results = runner ? runner(launches) : runLaunches(launches, o.jobs);
    // Covers reading the facts and planning as well as the launches, but not the analysis. The
    // steady clock keeps it right when the system time is changed meanwhile.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return analyseBalance(facts, plan, results, seconds);
}

}  // namespace td
