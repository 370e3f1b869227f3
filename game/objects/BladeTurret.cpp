/*
 * Supplies the shared turret volley with its projectile: it reports whether the prefab holds an
 * ExplodingBlade and how fast that flies, and makes and shoots one blade for each shot.
 */
#include "game/objects/BladeTurret.h"

#include "game/objects/ExplodingBlade.h"

namespace td {

TD_REGISTER_COMPONENT(BladeTurret)

bool BladeTurret::prefabUsable(const char*& type, float& speed) const {
    type = "ExplodingBlade";
    const ExplodingBlade* b = arrowPrefab ? arrowPrefab->getComponent<ExplodingBlade>() : nullptr;
    speed = b ? b->speed : 0;
    return b != nullptr;
}

void BladeTurret::fire() {
    GameObject* copy = instantiate(arrowPrefab.get(), barrel->transform()->position(), aimer->transform()->rotation(),
                                   transform());
    if (auto* b = copy->getComponent<ExplodingBlade>()) b->shoot();
}

}  // namespace td
