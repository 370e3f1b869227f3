/*
 * Fires a timed run of arrow pairs when a doll part enters the trigger. start() decides once
 * whether the template's values can be used, and onTriggerEnter() does nothing without that. The
 * shower then runs as a routine, and canAttack stays false until allowShoot() sets it again.
 */
#include "game/objects/ArrowShower.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "game/shared/DollPart.h"
#include "game/objects/Arrow.h"
#include "game/objects/ArrowTurret.h"
#include "game/objects/Prop.h"

namespace td {

TD_REGISTER_COMPONENT(ArrowShower)

void ArrowShower::reflect(TypeBuilder<ArrowShower>& t) {
    t.field("arrowPrefab", &ArrowShower::arrowPrefab)
        .field("canAttack", &ArrowShower::canAttack)
        .field("arrowCount", &ArrowShower::arrowCount)
        .field("delayShoot", &ArrowShower::delayShoot)
        .field("shootRange", &ArrowShower::shootRange);
}

void ArrowShower::start() {
    const Arrow* a = arrowPrefab ? arrowPrefab->getComponent<Arrow>() : nullptr;
    // The order matters: the speed is read only after the prefab and its Arrow are known to exist.
    // The prefab's Transform is passed as the owner so that an error names the prefab.
    usable_ = hazard::checkPresent(this, "arrowPrefab", bool(arrowPrefab)) &&
              hazard::checkPresent(this, "arrowPrefab with an Arrow", a != nullptr) &&
              projectile::usableSpeed(arrowPrefab->getComponent<Transform>(), a->speed) &&
              hazard::checkPositive(this, "delayShoot", delayShoot, true) &&
              hazard::checkPositive(this, "shootRange", shootRange, true);
    if (usable_ && (arrowCount < 0 || arrowCount > turret::kMaxShots)) {
        log::error(hazard::nameOf(this) + ": arrowCount " + std::to_string(arrowCount) + " is not usable; it does nothing");
        usable_ = false;
    }
}

void ArrowShower::onTriggerEnter(Collider* other) {
    if (!canAttack || !usable_ || !hazard::dollPartOf(other)) return;
    canAttack = false;
    hazard::OnActed(this);
    startRoutine(shower(delayShoot));
}

void ArrowShower::fireOne() {
    if (!arrowPrefab) return;
    const float r = Random::range(-shootRange, shootRange);
    const Vec3 at = transform()->position() + transform()->right() * r;
    // An arrow flies along its own right axis, so a quarter turn sends it along the shower's up.
    const Quat rot = transform()->rotation() * rotationZ(90);
    GameObject* copy = instantiate(arrowPrefab.get(), at, rot, transform());
    if (Arrow* a = copy->getComponent<Arrow>()) a->shoot();
}

Routine ArrowShower::shower(float delay) {
    // An arrowCount of 5 gives 5 pairs, 10 arrows in all.
    for (int32_t i = 0; i < std::min(arrowCount, turret::kMaxShots); ++i) {
        fireOne();
        fireOne();
        co_await seconds(delay);
    }
}

}  // namespace td
