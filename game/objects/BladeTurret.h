#pragma once
// The blade turret: like the arrow turret, firing exploding blades; re-armed it keeps
// its template's count and lets a volley in progress go on.
#include "game/objects/ArrowTurret.h"

namespace td {

class BladeTurret : public TurretBase {
    TD_COMPONENT(BladeTurret, TurretBase)
public:
    void allowShoot() { canAttack = true; }

protected:
    void fire() override;
    bool prefabUsable(const char*& type, float& speed) const override;
};

}  // namespace td
