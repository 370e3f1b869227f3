#pragma once
// A vehicle the doll rides: every body of its template becomes a breakable part (a
// wheel when its name says "Wheel"), released to physics at the launch with its wheel
// motors scaled by the launch power. Parts score when their joint breaks, spark gears,
// crash and clank; the engine idles before the launch and revs up while it runs.
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/InstantiateObject.h"
#include "game/shared/GroundDetector.h"

namespace td {

class AudioSource;
class Doll;
class Joint;
class HingeJoint;
class Rigidbody;
class SpriteRenderer;
class Vehicle;

class VehiclePart : public GroundDetector {
    TD_COMPONENT(VehiclePart, GroundDetector)
public:
    Ref<Vehicle> vehicle;
    Ref<Joint> partJoint;
    Ref<Rigidbody> rigidbody;
    std::vector<Ref<SpriteRenderer>> listSprite;
    Ref<AudioSource> hitAudio, crashAudio;
    bool corePart = false;
    float minDamageToSound = 70;

    void setVehiclePart(float breakForce, float breakTorque, Vehicle* owner);
    void setAudioComponent(GameObject* audioCopy);
    void ChangePitch(float pitch);
    void onJointBreak(float breakForce) override;
    void onCollisionEnter(const Collision& c) override;
    // The points of a part whose joint broke with force F: (2 v + 0.25 m) x 100, rounded,
    // v = max(F / 10,000,000 - 110, 0), m the part's mass.
    static int64_t breakScore(float breakForce, float mass);

private:
    bool soundAllowed() const;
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
    Ref<AudioSource> engineAudio;
    float breakForce = 0;
    float breakTorque = 0;
    float targetVelocity = 0;
    float force = 0;
    std::string prefix;
    int32_t totalBreaks = 0;
    int32_t holdMultiple = 1;
    std::string vehicleEngine;  // engine clip name
    Ref<GameObject> vehicleAudioPrefab;
    // Relative contact speed above which a part clanks; given to every part. The
    // game's speeds stay below about 100, so templates set it well under the default.
    float minDamageToSound = 70;
    bool running = false;
    float timeRun = 0;
    bool allowSound = true;
    bool fieldsChecked = false;

    void awake() override;
    void start() override;
    void update() override;

    virtual void startEngine(float amount, Doll* doll);
    void stopEngine();
    void OnGameTimeChange(float timeScale);
    VehiclePart* PartToPush() const { return parts.empty() ? nullptr : parts.front().get(); }
    // Points the last part break scored, for the simulate command's event list.
    Event<const std::string&, float, int64_t> OnPartBreak;

    static void reflect(TypeBuilder<Vehicle>& t);

    // The template's numbers, checked once when the vehicle starts: a value that is not a
    // number or lies outside what the vehicle can use is one error line naming the template
    // and the field, and is replaced (a break force by "never breaks", a push by 0), so a
    // broken template never shows as a silent launch of 0 points.
    void checkFields();
    // The largest push a vehicle template may ask for (100 times the strongest shipped one).
    static constexpr float kMaxMotorForce = 1e6f, kMaxWheelSpeed = 1e5f, kMaxSeconds = 90;

protected:
    // Each kind of vehicle checks its own fields here (the base's are checked first).
    virtual void checkOwnFields() {}
    // False (with the error line) when `value` is not in lo..hi; it then becomes `fallback`.
    bool checkRange(const char* field, float& value, float lo, float hi, float fallback, const char* then);
    // Every part goes directly under the root (world pose kept) and stops being kinematic.
    void releaseParts();
    // Launch powers outside 0..1 (or not finite) are brought back into it.
    static float saneAmount(float amount);
};

}  // namespace td
