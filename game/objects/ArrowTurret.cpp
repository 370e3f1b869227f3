/*
 * Aims at the doll part that entered the trigger and fires a series of projectiles at it. start()
 * checks the template, asking the subclass through prefabUsable() what the prefab must carry;
 * onTriggerEnter() disarms the turret and starts volley(), which calls the subclass's fire() for
 * each shot. volley_ keeps the routine's id so that a reset can stop it.
 */
#include "game/objects/ArrowTurret.h"

#include <cmath>

#include "engine/base/Log.h"
#include "game/shared/DollPart.h"
#include "game/objects/Arrow.h"

namespace td {

TD_REGISTER_COMPONENT(TurretBase)
TD_REGISTER_COMPONENT(ArrowTurret)

namespace turret {

void look(GameObject* aimer, Vec3 target) {
    if (!aimer) return;
    const Vec3 a = aimer->transform()->position();
    // The angle is measured from the world x axis: a target 1 right and 1 up of the aimer gives 45
    // degrees.
    const float deg = std::atan2(target.y - a.y, target.x - a.x) * 180.0f / 3.14159265358979f;
    if (std::isfinite(deg)) aimer->transform()->setRotation(rotationZ(deg));
}

bool usable(const Component* owner, const Ref<GameObject>& prefab, const char* projectileType, bool prefabOk,
            float prefabSpeed, const Ref<GameObject>& aimer, const Ref<GameObject>& barrel, int32_t count, float delay) {
    if (!hazard::checkPresent(owner, "arrowPrefab", bool(prefab))) return false;
    if (!hazard::checkPresent(owner, (std::string("arrowPrefab with an ") + projectileType).c_str(), prefabOk)) return false;
    if (!hazard::checkPresent(owner, "aimer", bool(aimer)) || !hazard::checkPresent(owner, "barrel", bool(barrel)))
        return false;
    if (!hazard::checkPositive(owner, "delayShoot", delay, true)) return false;
    // The prefab is read here, so this must follow the presence checks; its Transform goes in as
    // the owner so that an error names the prefab.
    if (!projectile::usableSpeed(prefab->getComponent<Transform>(), prefabSpeed)) return false;
    if (count < 0 || count > kMaxShots) {
        log::error(hazard::nameOf(owner) + ": arrowCount " + std::to_string(count) + " is not usable; it does nothing");
        return false;
    }
    return true;
}

}  // namespace turret

void TurretBase::reflect(TypeBuilder<TurretBase>& t) {
    t.field("arrowPrefab", &TurretBase::arrowPrefab)
        .field("aimer", &TurretBase::aimer)
        .field("arrowCount", &TurretBase::arrowCount)
        .field("delayShoot", &TurretBase::delayShoot)
        .field("canAttack", &TurretBase::canAttack)
        .field("barrel", &TurretBase::barrel);
}

void TurretBase::start() {
    const char* type = "";
    float speed = 0;
    const bool ok = prefabUsable(type, speed);
    usable_ = turret::usable(this, arrowPrefab, type, ok, speed, aimer, barrel, arrowCount, delayShoot);
}

void TurretBase::look(Vec3 target) { turret::look(aimer.get(), target); }

void TurretBase::onTriggerEnter(Collider* other) {
    if (!canAttack || !usable_) return;
    DollPart* part = hazard::dollPartOf(other);
    if (!part) return;
    canAttack = false;
    hazard::OnActed(this);
    volley_ = startRoutine(volley(Ref<GameObject>(part->gameObject()), delayShoot));
}

Routine TurretBase::volley(Ref<GameObject> target, float delay) {
    Vec3 last = target ? target->transform()->position() : barrel->transform()->position();
    for (int32_t i = 0; i < std::min(arrowCount, turret::kMaxShots); ++i) {
        // The aim is renewed before each shot to follow a moving part; once the part is gone, its
        // last known position serves.
        if (target) last = target->transform()->position();
        look(last);
        if (aimer && barrel && arrowPrefab) fire();
        co_await seconds(delay);
    }
    // The routine is over, so ResetObject() has nothing left to stop.
    volley_ = 0;
}

// ---------------- ArrowTurret ----------------

bool ArrowTurret::prefabUsable(const char*& type, float& speed) const {
    // Set even when the Arrow is missing, because the error text needs the name.
    type = "Arrow";
    const Arrow* a = arrowPrefab ? arrowPrefab->getComponent<Arrow>() : nullptr;
    speed = a ? a->speed : 0;
    return a != nullptr;
}

void ArrowTurret::fire() {
    // The copy takes the aimer's rotation and shoot() flies along its right axis, so it goes where
    // look() pointed.
    GameObject* copy = instantiate(arrowPrefab.get(), barrel->transform()->position(), aimer->transform()->rotation(),
                                   transform());
    if (Arrow* a = copy->getComponent<Arrow>()) a->shoot();
}

void ArrowTurret::ResetObject() {
    arrowCount = kResetCount;
    canAttack = true;
    // Left running, the old volley would go on firing beside the next one.
    if (volley_) stopRoutine(volley_);
    volley_ = 0;
}

}  // namespace td
