/*
 * Shows the meteor particle at the rock's position on contact, then sets off the explosion
 * inherited from Explosive.
 */
#include "game/objects/Meteor.h"

#include "game/shared/GameParticlesManager.h"

namespace td {

TD_REGISTER_COMPONENT(Meteor)

void Meteor::collisionEntered(const Collision&) {
    if (GameParticlesManager* pm = GameParticlesManager::instance) pm->showMeteorParticle(transform()->position());
    BlowUp();
}

}  // namespace td
