#include "game/shared/GameParticlesManager.h"

#include <algorithm>
#include <cmath>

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
    if (!claimInstance(this, instance, false)) return;
    instantiatedPaticles.clear();
}

void GameParticlesManager::onDestroy() { releaseInstance(this, instance); }

int GameParticlesManager::liveCount() const {
    return static_cast<int>(std::count_if(instantiatedPaticles.begin(), instantiatedPaticles.end(),
                                          [](const Ref<GameObject>& g) { return static_cast<bool>(g); }));
}

void GameParticlesManager::ResetParticles() {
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
        pool_.erase(it);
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
    std::erase_if(pool_, [](const Pooled& p) { return !p.copy || !p.source; });
    pool_.push_back({Ref<GameObject>(source), Ref<GameObject>(copy)});
}

void GameParticlesManager::layOnGround(GameObject* effect, Vec3 at) {
    // Where the level's ground lies under the effect, sampled across its spread: drops
    // and splats land on it.
    std::vector<Vec2> ground;
    for (float dx = -kGroundSpan; dx <= kGroundSpan + 1e-3f; dx += kGroundStep) {
        const Vec2 from(at.x + dx, at.y + 2);
        for (const RaycastHit& h : Physics::rayCastAll(from, Vec2(0, -1), kGroundDepth))
            if (h.collider && !h.collider->isTrigger && h.collider->gameObject()->getComponentInParent<Ground>()) {
                ground.push_back(Vec2(from.x, h.point.y));
                break;
            }
    }
    if (ground.empty()) return;
    for (ParticleSystem* ps : effect->getComponentsInChildren<ParticleSystem>())
        if (ps->simulationSpace == ParticleSystem::World) ps->floor = ground;
}

Routine GameParticlesManager::effectRoutine(Ref<GameObject> particle, Vec3 position, Vec3 euler,
                                            Ref<GameObject> parent, float aliveTime) {
    if (!particle) co_return;
    const Quat rot = glm::quat(glm::radians(euler));
    GameObject* copy = takeCopy(particle.get(), position, rot);
    layOnGround(copy, position);
    Ref<GameObject> ref(copy);
    instantiatedPaticles.push_back(ref);
    if (parent) copy->transform()->setParent(parent->transform(), true);
    co_await seconds(aliveTime);
    auto it = std::find(instantiatedPaticles.begin(), instantiatedPaticles.end(), ref);
    if (it != instantiatedPaticles.end()) instantiatedPaticles.erase(it);
    if (ref && !ref->destroyPending() && particle) putAway(particle.get(), ref.get());
}

void GameParticlesManager::showParticle(GameObject* particle, Vec3 position, Vec3 euler, Transform* parent,
                                        float aliveTime) {
    if (!particle || !isFinite(position) || !isFinite(euler)) return;
    // Dead handles are dropped here so the list stays short on long launches.
    std::erase_if(instantiatedPaticles, [](const Ref<GameObject>& g) { return !g; });
    if (static_cast<int32_t>(instantiatedPaticles.size()) >= maxLiveEffects) return;
    startRoutine(effectRoutine(Ref<GameObject>(particle), position, euler,
                               Ref<GameObject>(parent ? parent->gameObject() : nullptr), aliveTime));
}

Routine GameParticlesManager::tearRoutine(Ref<GameObject> particle, Ref<GameObject> part) {
    float counted = 0;
    while (counted < 3) {
        if (!part) co_return;
        Transform* t = part->transform();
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
    for (auto& ps : list_particle)
        if (ps) ps->setStartRotation({0, 0, rotate.z});
}

}  // namespace td
