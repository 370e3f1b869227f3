/*
 * Turns contacts with a doll part into damage: the first touch costs by impact speed, and later
 * steps of the same contact cost a flat amount. start() judges the tuning numbers once, and both
 * collision handlers stay idle when it rejects them. The damage sum is a static function without
 * state, so it can be worked out apart from a collision.
 */
#include "game/objects/Spikes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Math.h"
#include "engine/physics/Physics.h"
#include "game/objects/Prop.h"
#include "game/shared/Doll.h"
#include "game/shared/DollPart.h"

namespace td {

TD_REGISTER_COMPONENT(Spikes)

void Spikes::reflect(TypeBuilder<Spikes>& t) {
    t.field("multiplier", &Spikes::multiplier).field("stayDamage", &Spikes::stayDamage);
}

void Spikes::start() {
    usable_ = hazard::checkPositive(this, "multiplier", multiplier, true) &&
              hazard::checkPositive(this, "stayDamage", static_cast<float>(stayDamage), true);
}

int32_t Spikes::hitDamage(float relativeSpeed, float multi, int32_t dollMinDamage) {
    // Speed 4, factor 1.5 and minimum 2 give 8.
    const double d = std::fabs(static_cast<double>(relativeSpeed)) * multi + dollMinDamage;
    if (!std::isfinite(d)) return 0;
    // Clamping comes before the cast, because converting an out-of-range double to an integer is
    // undefined.
    return static_cast<int32_t>(roundHalfEven(std::clamp(d, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max()))));
}

void Spikes::onCollisionEnter(const Collision& c) {
    if (!usable_) return;
    DollPart* part = hazard::dollPartOf(c.gameObject());
    if (!part) return;
    const int32_t minDamage = part->doll ? part->doll->minDamage : 0;
    const int32_t dmg = hitDamage(glm::length(c.relativeVelocity()), multiplier * part->partDamageMulti, minDamage);
    part->Damage(dmg, c.getContact(0).point);
    hazard::OnHazardHit(hazard::nameOf(this), part->gameObject()->name, dmg);
}

void Spikes::onCollisionStay(const Collision& c) {
    if (!usable_ || stayDamage <= 0) return;
    if (DollPart* part = hazard::dollPartOf(c.gameObject())) part->Damage(stayDamage, c.getContact(0).point);
}

}  // namespace td
