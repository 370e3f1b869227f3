// 500 arrows shot into a yard of crates: the game's own arrow template, fired ten a step from
// above, sticks into the ground and the crates (a fixed joint each, to the world or to the
// crate). Past the cap on stuck projectiles the oldest go, so the pile stops growing. Timed
// is the whole step a player pays for (World::frame of one fixed step: every behaviour, the
// arrows' flight rays, the physics layer, the destroy queue) beside Box2D's own step in it,
// over the steps from the first that reached the cap (arrows still flying in, sticking and
// pushing the oldest out, then the pile at its largest). Repetitions run one after another
// and the figures are medians over them. Exits 1 when the 95th percentile of the whole step
// is above its target, or when fewer than 500 arrows stuck (the work was not done).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/objects/Arrow.h"
#include "game/objects/Prop.h"

namespace {

using namespace td;
using Clock = std::chrono::steady_clock;

constexpr int kArrows = 500, kPerStep = 10, kSettleSteps = 240;
constexpr int kCrates = 24;
constexpr double kTargetMs = 2.0;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double wholeMs = 0, box2dMs = 0, p95Ms = 0, worstMs = 0;
    int64_t stuckEvents = 0;
    size_t stuckAtEnd = 0, bodiesAtEnd = 0;
};

// One repetition; false when the arrow template did not load.
bool runOnce(Figures& f) {
    World::get().reset();
    World::get().newScene("Arrows");
    // Loaded after the reset, which drops the templates of the run before.
    GameObject* arrowTemplate = Resources::load("Hazards/Arrow");
    if (!arrowTemplate) return false;
    Random::seed(7);
    GameObject* ground = createObject("Ground");
    ground->transform()->setPosition({0, -1, 0});
    ground->addComponent<BoxCollider>()->size = Vec3(120, 2, 1);
    for (int i = 0; i < kCrates; ++i) {
        GameObject* c = createObject("Crate");
        c->transform()->setPosition({-23.0f + 2.0f * static_cast<float>(i), 0.5f + static_cast<float>(i % 3), 0});
        c->addComponent<Rigidbody>()->setMass(5);
        c->addComponent<BoxCollider>()->size = Vec3(1, 1, 1);
    }
    int64_t stuck = 0;
    Subscription counted = hazard::OnArrowStuck.subscribe([&](const std::string&, const std::string&) { ++stuck; });

    const float dt = Time::fixedDeltaTime();
    std::vector<double> whole, box2d;
    int shot = 0;
    bool capped = false;
    for (int step = 0; shot < kArrows || step < kArrows / kPerStep + kSettleSteps; ++step) {
        for (int k = 0; k < kPerStep && shot < kArrows; ++k, ++shot) {
            // Down onto the yard at 50-130 degrees below the horizon, from 8-12 m up.
            const Vec3 from(Random::range(-26.0f, 26.0f), Random::range(8.0f, 12.0f), 0);
            const float angle = -Random::range(50.0f, 130.0f);
            GameObject* a = instantiate(arrowTemplate, from, Quat(1, 0, 0, 0));
            a->transform()->setEulerZ(angle);
            if (Arrow* arrow = a->getComponent<Arrow>()) arrow->shoot();
        }
        const auto t0 = Clock::now();
        World::get().frame(dt);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // From the step the cap is first reached: arrows still fly in, stick, and push the
        // oldest out, then the pile lies at its largest.
        capped = capped || projectile::stuckCount() >= projectile::kMaxStuck;
        if (capped) {
            whole.push_back(ms);
            box2d.push_back(PhysicsWorld::get().world().GetProfile().step);
        }
    }
    f.wholeMs = median(whole);
    f.box2dMs = median(box2d);
    f.worstMs = whole.empty() ? 0 : *std::max_element(whole.begin(), whole.end());
    std::sort(whole.begin(), whole.end());
    f.p95Ms = whole.empty() ? 0 : whole[whole.size() * 95 / 100];
    f.stuckEvents = stuck;
    f.stuckAtEnd = projectile::stuckCount();
    f.bodiesAtEnd = PhysicsWorld::get().bodyCount();
    World::get().reset();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 5;
    if (argc > 1) reps = std::max(1, std::atoi(argv[1]));
    log::setConsoleEcho(false);
    AudioDevice::disable("benchmark");
    std::vector<double> whole, box2d, p95, worst;
    Figures last;
    for (int r = 0; r < reps; ++r) {
        if (!runOnce(last)) {
            std::fprintf(stderr, "the arrow template (Hazards/Arrow) did not load\n");
            return 1;
        }
        whole.push_back(last.wholeMs);
        box2d.push_back(last.box2dMs);
        p95.push_back(last.p95Ms);
        worst.push_back(last.worstMs);
    }
    const double w = median(whole), b = median(box2d), w95 = median(p95);
    const bool done = last.stuckEvents >= kArrows;
    std::printf("%d repetitions: %d arrows shot %d a step into %d crates and the ground, then %d steps; medians over "
                "the steps from the first that reached the cap on stuck arrows\n",
                reps, kArrows, kPerStep, kCrates, kSettleSteps);
    std::printf("whole step:      %6.3f ms, 95th percentile %.3f ms (target <= %.1f)%s; the slowest %.3f ms\n", w, w95,
                kTargetMs, w95 <= kTargetMs ? "" : "  MISSED", median(worst));
    std::printf("Box2D's step:    %6.3f ms of it (whole / Box2D = %.2f)\n", b, b > 0 ? w / b : 0);
    std::printf("arrows stuck: %lld (of %d shot; target all)%s; stuck at the end %zu (the cap %zu), bodies %zu\n",
                static_cast<long long>(last.stuckEvents), kArrows, done ? "" : "  NOT THE SAME WORK", last.stuckAtEnd,
                projectile::kMaxStuck, last.bodiesAtEnd);
    return w95 <= kTargetMs && done ? 0 : 1;
}
