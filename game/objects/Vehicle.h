#pragma once
// A vehicle the doll rides. Building breakable parts, wheel motors, engine sound and
// scoring of broken parts belong to the vehicles issue; this carries what the launch
// reads (pose prefix, grip multiplier, broken-part count) and the engine switch.
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/InstantiateObject.h"

namespace td {

class Doll;

class Vehicle : public InstantiateObject {
    TD_COMPONENT(Vehicle, InstantiateObject)
public:
    std::string prefix;
    int32_t totalBreaks = 0;
    int32_t holdMultiple = 1;
    float breakForce = 0;
    float breakTorque = 0;
    float targetVelocity = 0;
    float force = 0;
    bool running = false;
    float timeRun = 0;
    bool allowSound = true;
    float launchAmount = 0;

    virtual void startEngine(float amount, Doll* doll);
    void stopEngine();

    static void reflect(TypeBuilder<Vehicle>& t);
};

}  // namespace td
