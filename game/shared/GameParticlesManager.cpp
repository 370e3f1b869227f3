/*
 * Shows short-lived particle effects by reusing copies of their templates, so that a launch seldom
 * has to create objects. Each request runs as a routine that takes a copy from the pool or makes
 * one, hands it the ground beneath it, waits out its time and puts it away. The highest number of
 * copies seen live at once is kept for the whole process by template name, and a later manager
 * makes that many ready in start. A tear is a series of such requests following a moving part. One
 * limit on live effects covers all the templates together.
 */
#include "game/shared/GameParticlesManager.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/base/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "game/shared/Ground.h"

namespace td {

TD_REGISTER_COMPONENT(GameParticlesManager)
TD_REGISTER_COMPONENT(SetRotateParticle)

void GameParticlesManager::reflect(TypeBuilder<GameParticlesManager>& t) {
    t.field("bloodParticlePrefab", &GameParticlesManager::bloodParticlePrefab)
        .field("dustParticlePrefab", &GameParticlesManager::dustParticlePrefab)
        .field("gearParticlePrefab", &GameParticlesManager::gearParticlePrefab)
        .field("meteorParticle", &GameParticlesManager::meteorParticle)
        .field("explodeParticle", &GameParticlesManager::explodeParticle)
        .field("exploSmallParticle", &GameParticlesManager::exploSmallParticle)
        .field("maxLiveEffects", &GameParticlesManager::maxLiveEffects);
}

void GameParticlesManager::awake() {
    // A manager that does not get the instance slot leaves its lists unprepared.
    if (!claimInstance(this, instance, false)) return;
    instantiatedPaticles.clear();
    // The limit is an editable field; the clamp keeps a negative value from turning into an
    // enormous size and a huge one from reserving needless memory.
    instantiatedPaticles.reserve(static_cast<size_t>(std::clamp(maxLiveEffects, 0, 4096)));
    live_.reserve(32);  // one entry per effect template shown
}

void GameParticlesManager::onDestroy() { releaseInstance(this, instance); }

namespace {
// The most copies of each effect template (by name) live at once in any launch of this run.
std::map<std::string, int32_t>& peakLive() {
    static std::map<std::string, int32_t> peaks;
    return peaks;
}
}  // namespace

void GameParticlesManager::start() {
    for (const Ref<GameObject>* r : {&bloodParticlePrefab, &dustParticlePrefab, &gearParticlePrefab, &meteorParticle,
                                     &explodeParticle, &exploSmallParticle})
        if (*r) warm(r->get());
}

// A template with no record yet is left to be copied on demand. With a recorded peak of 12, a
// limit of 8 and 3 copies already in the pool, this makes 5 more.
void GameParticlesManager::warm(GameObject* source) {
    if (!source) return;
    const auto it = peakLive().find(source->name);
    if (it == peakLive().end()) return;
    int32_t have = 0;
    for (const Pooled& p : pool_) have += p.copy && p.source.get() == source;
    const int32_t want = std::min(it->second, std::max(0, maxLiveEffects));
    for (; have < want; ++have) {
        GameObject* copy = instantiate(source, transform()->position(), Quat(1, 0, 0, 0));
        // Room for the ground it will be given (layOnGround), made now rather than mid-launch.
        copy->forEachComponentInChildren<ParticleSystem>([](ParticleSystem* ps) { ps->floor.reserve(kGroundPoints); },
                                                         true);
        // Putting the new copy away at once switches it off, so it is not seen until an effect
        // asks for it.
        putAway(source, copy);
    }
}

void GameParticlesManager::countLive(GameObject* source, int32_t delta) {
    if (!source) return;
    Live* entry = nullptr;
    for (Live& l : live_)
        if (l.source.get() == source) entry = &l;
    if (!entry) {
        // Entries of destroyed templates are removed only when a new one is added. No pointer into
        // the list is held at this point, so the erase and the push cannot leave one dangling.
        std::erase_if(live_, [](const Live& l) { return !l.source; });
        live_.push_back({Ref<GameObject>(source), 0});
        entry = &live_.back();
    }
    entry->count = std::max(0, entry->count + delta);
    int32_t& peak = peakLive()[source->name];
    // The peak only rises. If three copies overlap and two of them end, the count falls to 1 while
    // the record stays at 3.
    peak = std::max(peak, entry->count);
}

int GameParticlesManager::liveCount() const {
    // The list can still hold handles of destroyed copies until the next showParticle drops them,
    // so its size alone would count too many.
    return static_cast<int>(std::count_if(instantiatedPaticles.begin(), instantiatedPaticles.end(),
                                          [](const Ref<GameObject>& g) { return static_cast<bool>(g); }));
}

void GameParticlesManager::ResetParticles() {
    // Routines stop first, so no effect resumes its ending after its copy and list entry are gone,
    // and a running tear asks for no more. Copies waiting in the pool are kept.
    stopAllRoutines();
    for (auto& p : instantiatedPaticles)
        if (p) destroy(p.get());
    instantiatedPaticles.clear();
}

int GameParticlesManager::pooledCount() const {
    return static_cast<int>(std::count_if(pool_.begin(), pool_.end(), [](const Pooled& p) { return static_cast<bool>(p.copy); }));
}

GameObject* GameParticlesManager::takeCopy(GameObject* source, Vec3 position, Quat rotation) {
    for (auto it = pool_.begin(); it != pool_.end(); ++it) {
        if (it->source.get() != source || !it->copy) continue;
        GameObject* copy = it->copy.get();
        // The erase invalidates the iterator, so the copy is taken out of the entry beforehand and
        // the loop is left straight after.
        pool_.erase(it);
        // Placed before it is switched on, so that the systems restart at the new spot and not
        // where the copy was last used.
        copy->transform()->setPosition(position);
        copy->transform()->setRotation(rotation);
        copy->setActive(true);  // its particle systems start over
        return copy;
    }
    return instantiate(source, position, rotation);
}

void GameParticlesManager::putAway(GameObject* source, GameObject* copy) {
    // A copy that went under another object (a stump's jet) goes with that object when it
    // is destroyed; back at the root it is the manager's again.
    copy->setActive(false);
    if (copy->transform()->parent()) copy->transform()->setParent(nullptr, true);
    // Entries whose copy or template has been destroyed can never be handed out again, so they are
    // dropped whenever a copy comes back.
    std::erase_if(pool_, [](const Pooled& p) { return !p.copy || !p.source; });
    pool_.push_back({Ref<GameObject>(source), Ref<GameObject>(copy)});
}

void GameParticlesManager::layOnGround(GameObject* effect, Vec3 at) {
    // Where the level's ground lies under the effect, sampled across its spread: drops
    // and splats land on it. The buffers stay for the process (effects come from the main
    // thread only), so an effect shown in a launch allocates nothing here.
    static std::vector<Vec2> ground;
    static std::vector<RaycastHit> hits;
    ground.clear();
    // The small margin keeps rounding in the repeated additions from losing the last sample at the
    // far edge.
    for (float dx = -kGroundSpan; dx <= kGroundSpan + 1e-3f; dx += kGroundStep) {
        // The ray starts 2 units above the effect, so ground slightly higher than the effect, as
        // on a slope, is found as well.
        const Vec2 from(at.x + dx, at.y + 2);
        Physics::rayCastAll(from, Vec2(0, -1), hits, kGroundDepth);
        for (const RaycastHit& h : hits)
            if (h.collider && !h.collider->isTrigger && h.collider->gameObject()->getComponentInParent<Ground>()) {
                ground.push_back(Vec2(from.x, h.point.y));
                break;
            }
    }
    if (ground.empty()) return;
    effect->forEachComponentInChildren<ParticleSystem>([](ParticleSystem* ps) {
        // The points are world coordinates, so only systems that simulate in world space receive
        // them. Assigning into the existing vector reuses the room that warm reserved.
        if (ps->simulationSpace == ParticleSystem::World) ps->floor.assign(ground.begin(), ground.end());
    });
}

// The arguments are taken by value because the routine outlives the call that started it;
// references to the caller's handles would dangle after the wait.
Routine GameParticlesManager::effectRoutine(Ref<GameObject> particle, Vec3 position, Vec3 euler,
                                            Ref<GameObject> parent, float aliveTime) {
    if (!particle) co_return;
    // The angles arrive in degrees, while the quaternion is built from radians.
    const Quat rot = glm::quat(glm::radians(euler));
    GameObject* copy = takeCopy(particle.get(), position, rot);
    countLive(particle.get(), 1);
    layOnGround(copy, position);
    Ref<GameObject> ref(copy);
    instantiatedPaticles.push_back(ref);
    if (parent) copy->transform()->setParent(parent->transform(), true);
    co_await seconds(aliveTime);
    auto it = std::find(instantiatedPaticles.begin(), instantiatedPaticles.end(), ref);
    // The entry may already have been pruned as a dead handle while the routine slept, hence the
    // check before erasing.
    if (it != instantiatedPaticles.end()) instantiatedPaticles.erase(it);
    countLive(particle.get(), -1);
    // A copy can be destroyed during the wait, for example together with its parent. It goes back
    // to the pool only if it and its template are still there and it is not already on its way
    // out.
    if (ref && !ref->destroyPending() && particle) putAway(particle.get(), ref.get());
}

void GameParticlesManager::showParticle(GameObject* particle, Vec3 position, Vec3 euler, Transform* parent,
                                        float aliveTime) {
    // A position or angle that is not finite is refused here, before it can reach a transform or
    // the ground rays.
    if (!particle || !isFinite(position) || !isFinite(euler)) return;
    // Dead handles are dropped here so the list stays short on long launches.
    std::erase_if(instantiatedPaticles, [](const Ref<GameObject>& g) { return !g; });
    // Requests over the limit are dropped, not queued, and a limit of 0 shows nothing.
    if (static_cast<int32_t>(instantiatedPaticles.size()) >= maxLiveEffects) return;
    startRoutine(effectRoutine(Ref<GameObject>(particle), position, euler,
                               Ref<GameObject>(parent ? parent->gameObject() : nullptr), aliveTime));
}

Routine GameParticlesManager::tearRoutine(Ref<GameObject> particle, Ref<GameObject> part) {
    float counted = 0;
    // Steps of 0.04 up to 3 give about 75 bursts. Each lives for 1 s, so one tear can hold roughly
    // 25 places of the shared limit at a time.
    while (counted < 3) {
        // The part may be destroyed between two bursts, which ends the series.
        if (!part) co_return;
        Transform* t = part->transform();
        // The third child, where there is one, marks the spot the jet comes from. It is looked up
        // for every burst because the part keeps moving, and the bursts have no parent, so they
        // stay behind where they were made.
        Transform* marker = t->childCount() > 2 ? t->getChild(2) : t;
        const float z = t->eulerZ();
        showParticle(particle.get(), marker->position(), Vec3(0, 0, z), nullptr, 1);
        co_await seconds(0.04);
        counted += 0.04f;
    }
}

void GameParticlesManager::showTearParticle(GameObject* particle, GameObject* part) {
    if (!particle || !part) return;
    startRoutine(tearRoutine(Ref<GameObject>(particle), Ref<GameObject>(part)));
}

// An unset template reaches showParticle as null and shows nothing, so these shortcuts need no
// check of their own. The last argument is how many seconds the effect lives.
void GameParticlesManager::showBloodParticle(Vec3 p) { showParticle(bloodParticlePrefab.get(), p, {}, nullptr, 3); }
void GameParticlesManager::showDustParticle(Vec3 p) { showParticle(dustParticlePrefab.get(), p, {}, nullptr, 2); }
void GameParticlesManager::showGearParticle(Vec3 p) { showParticle(gearParticlePrefab.get(), p, {}, nullptr, 1); }
void GameParticlesManager::showMeteorParticle(Vec3 p) { showParticle(meteorParticle.get(), p, {}, nullptr, 1.5f); }
void GameParticlesManager::showExplodeParticle(Vec3 p) { showParticle(explodeParticle.get(), p, {}, nullptr, 5); }
void GameParticlesManager::showExplodeSmallParticle(Vec3 p) {
    showParticle(exploSmallParticle.get(), p, {}, nullptr, 1);
}

void SetRotateParticle::reflect(TypeBuilder<SetRotateParticle>& t) {
    t.field("list_particle", &SetRotateParticle::list_particle);
}

void SetRotateParticle::SetRotate(Vec3 rotate) {
    // Only the z turn is passed on; the x and y of the given rotation are ignored, and destroyed
    // systems in the list are skipped.
    for (auto& ps : list_particle)
        if (ps) ps->setStartRotation({0, 0, rotate.z});
}

}  // namespace td
