#pragma once
// A falling rock that explodes on whatever it touches first.
#include "game/objects/Explosive.h"

namespace td {

class Meteor : public Explosive {
    TD_COMPONENT(Meteor, Explosive)
protected:
    void collisionEntered(const Collision& c) override;
};

}  // namespace td
