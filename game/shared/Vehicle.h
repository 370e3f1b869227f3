#pragma once
// A vehicle the doll rides: every body of its template becomes a breakable part (a
// wheel when its name says "Wheel"), released to physics at the launch with its wheel
// motors scaled by the launch power. This covers what the launch needs (pose prefix,
// grip multiplier, parts the doll can hold and stand on, the engine switch, broken-part
// count and score); engine and crash sounds come with the vehicles issue.
#include <string>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/InstantiateObject.h"
#include "game/shared/GroundDetector.h"

namespace td {

class Doll;
class Joint;
class HingeJoint;
class Rigidbody;
class Vehicle;

class VehiclePart : public GroundDetector {
    TD_COMPONENT(VehiclePart, GroundDetector)
public:
    Ref<Vehicle> vehicle;
    Ref<Joint> partJoint;
    Ref<Rigidbody> rigidbody;
    bool corePart = false;
    float minDamageToSound = 70;

    void setVehiclePart(float breakForce, float breakTorque, Vehicle* owner);
    void onJointBreak(float breakForce) override;
    // The points of a part whose joint broke with force F: (2 v + 0.25 m) x 100, rounded,
    // v = max(F / 10,000,000 - 110, 0), m the part's mass.
    static int64_t breakScore(float breakForce, float mass);
};

class VehicleWheel : public VehiclePart {
    TD_COMPONENT(VehicleWheel, VehiclePart)
public:
    Ref<HingeJoint> wheelHingeJoint;

    void awake() override;
    void startWheel(float targetVelocity, float force, float amount);
    void stopWheel();
};

class Vehicle : public InstantiateObject {
    TD_COMPONENT(Vehicle, InstantiateObject)
public:
    std::vector<Ref<VehiclePart>> parts;
    std::vector<Ref<VehicleWheel>> wheels;
    float breakForce = 0;
    float breakTorque = 0;
    float targetVelocity = 0;
    float force = 0;
    std::string prefix;
    int32_t totalBreaks = 0;
    int32_t holdMultiple = 1;
    bool running = false;
    float timeRun = 0;
    bool allowSound = true;

    void awake() override;
    void start() override;
    void update() override;

    virtual void startEngine(float amount, Doll* doll);
    void stopEngine();
    VehiclePart* PartToPush() const { return parts.empty() ? nullptr : parts.front().get(); }

    static void reflect(TypeBuilder<Vehicle>& t);
};

}  // namespace td
