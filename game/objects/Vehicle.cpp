/*
 * Holds the engine switch of a plain vehicle: starting records the launch power and sets the
 * running flag, with no force applied and the doll ignored.
 */
#include "game/objects/Vehicle.h"

namespace td {

TD_REGISTER_COMPONENT(Vehicle)

void Vehicle::reflect(TypeBuilder<Vehicle>& t) {
    t.field("prefix", &Vehicle::prefix)
        .field("holdMultiple", &Vehicle::holdMultiple)
        .field("breakForce", &Vehicle::breakForce)
        .field("breakTorque", &Vehicle::breakTorque)
        .field("targetVelocity", &Vehicle::targetVelocity)
        .field("force", &Vehicle::force)
        .field("allowSound", &Vehicle::allowSound);
}

void Vehicle::startEngine(float amount, Doll*) {
    launchAmount = amount;
    running = true;
}

// The recorded launch amount stays readable after the stop.
void Vehicle::stopEngine() { running = false; }

}  // namespace td
