#pragma once
// The four vehicles that do not drive on wheels: each keeps the parts, breaking and
// scoring of a plain vehicle and replaces only the launch. The cannon fires the doll
// out of its barrel, the firework rocket thrusts along its axis and explodes, the UFO
// lifts off diagonally, the bouncy ball is flung forward and up.
#include "game/shared/Vehicle.h"

namespace td {

class AudioSource;
class Explosive;

class Canon : public Vehicle {
    TD_COMPONENT(Canon, Vehicle)
public:
    float shootForce = 0;
    Ref<AudioSource> shootAudio;

    void startEngine(float amount, Doll* doll) override;

protected:
    void checkOwnFields() override;

public:
    static void reflect(TypeBuilder<Canon>& t);
};

class FireworkMissile : public Vehicle {
    TD_COMPONENT(FireworkMissile, Vehicle)
public:
    float launchDuration = 0;
    float launchForce = 0;
    Ref<GameObject> startpush, endpush;
    Ref<Explosive> explo;

    void startEngine(float amount, Doll* doll) override;

protected:
    void checkOwnFields() override;

public:
    static void reflect(TypeBuilder<FireworkMissile>& t);

private:
    Routine thrust(float amount);
};

class UFO : public Vehicle {
    TD_COMPONENT(UFO, Vehicle)
public:
    float flyForce = 0;
    float flyTime = 0;
    // The share of flyTime the lift lasts at power 0; at full power it lasts all of it, so
    // a stronger launch flies farther.
    float minLift = 0.3f;
    // How long the lift lasts at a launch power (0..1).
    float liftSeconds(float amount) const;

    void startEngine(float amount, Doll* doll) override;

protected:
    void checkOwnFields() override;

public:
    static void reflect(TypeBuilder<UFO>& t);

private:
    Routine lift(float seconds);
};

class BouncyBall : public Vehicle {
    TD_COMPONENT(BouncyBall, Vehicle)
public:
    float bounceForce = 400;

    void startEngine(float amount, Doll* doll) override;

protected:
    void checkOwnFields() override;

public:
    static void reflect(TypeBuilder<BouncyBall>& t);
};

}  // namespace td
