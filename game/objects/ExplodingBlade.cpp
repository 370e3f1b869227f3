/*
 * Flies with the shared projectile functions and ends in the BlowUp() of Explosive. attach()
 * chooses: a collider without a body sets it off at once, while on one with a body it sticks,
 * hurts a doll part and waits kFuse. Once it is stuck, contacts reach the explosive's rule, so a
 * hard knock can set it off before the fuse ends.
 */
#include "game/objects/ExplodingBlade.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/physics/Joint.h"
#include "game/shared/Doll.h"
#include "game/shared/DollPart.h"
#include "game/shared/GameTimeManager.h"
#include "game/objects/Arrow.h"
#include "game/objects/Prop.h"

namespace td {

TD_REGISTER_COMPONENT(ExplodingBlade)

void ExplodingBlade::reflect(TypeBuilder<ExplodingBlade>& t) {
    t.field("canAttach", &ExplodingBlade::canAttach)
        .field("flying", &ExplodingBlade::flying)
        .field("speed", &ExplodingBlade::speed)
        .field("shootVector", &ExplodingBlade::shootVector);
}

void ExplodingBlade::awake() { collider.reset(getComponent<Collider>()); }

void ExplodingBlade::shoot() {
    shootVector = transform()->right();
    transform()->setParent(nullptr, true);
    shotFrom_ = transform()->position();
    if (!projectile::usableSpeed(this, speed)) return;
    // Must precede attach(), which clears it; set later, it would leave a spent blade flying.
    flying = true;
    if (Collider* wall = projectile::wallAt(shotFrom_, collider.get())) {
        log::error(hazard::nameOf(this) + ": shot from inside " + wall->gameObject()->name + "; it goes off there");
        attach(wall);
    }
}

void ExplodingBlade::update() {
    if (flying)
        projectile::flightStep(*this, shootVector, speed, collider.get(), hitR, shotFrom_, [this](Collider* c) { attach(c); });
}

void ExplodingBlade::onTriggerEnter(Collider* other) {
    if (flying) attach(other);
}

void ExplodingBlade::collisionEntered(const Collision& c) {
    // In flight it is a trigger; stuck, the explosive's rule holds.
    if (!flying) Explosive::collisionEntered(c);
}

void ExplodingBlade::attach(Collider* c) {
    // A refusal leaves the flags alone, so the blade flies on through triggers and other
    // projectiles.
    if (!canAttach || !c || c == collider.get() || c->isTrigger || blownUp() || projectile::isProjectile(c)) return;
    canAttach = flying = false;
    Rigidbody* other = c->attachedRigidbody();
    if (!other) {
        BlowUp();
        return;
    }
    joint.reset(projectile::stick(gameObject(), collider.get(), c));
    hazard::OnArrowStuck(hazard::nameOf(this), c->gameObject()->name);
    if (DollPart* part = hazard::dollPartOf(c)) {
        part->IgnoreCollider(collider.get());
        const int32_t dmg = DollPart::contactDamage(speed, part->partDamageMulti);
        part->Damage(dmg, part->transform()->position());
        hazard::OnHazardHit(hazard::nameOf(this), part->gameObject()->name, dmg);
        if (part->doll) part->doll->NoVelocity();
    }
    // The early return above ensures there is a body; the shove follows NoVelocity() so that it is
    // not wiped.
    other->addForce(shootVector * kStickImpulse, ForceMode::Impulse);
    // If a knock set it off earlier, blown_ makes this second BlowUp() do nothing.
    invoke([this] { BlowUp(); }, kFuse);
    invoke([this] { SlowEffect(); }, kFuse);
}

void ExplodingBlade::SlowEffect() {
    // The joint and its body are tested again, since either may have gone during the fuse.
    if (joint && joint->connectedBody && hazard::slowOn(*this) && GameTimeManager::instance)
        GameTimeManager::instance->slowTime(0.5f);
}

}  // namespace td
