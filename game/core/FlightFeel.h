#pragma once
// What makes a hard blow read as one: a short camera kick on hard landings, broken bones
// and torn parts, and on the hardest (a part torn off, a hit of twice what breaks a
// bone) a hit-pause of a few frames of real time. It listens to the doll the camera
// follows, while the camera frames a flight, and asks the camera and the game clock; it
// scores nothing and draws nothing from the launch's random source.
#include <cstdint>
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Doll;
class IngameCamera;

class FlightFeel : public Component {
    TD_COMPONENT(FlightFeel, Component)
public:
    Ref<IngameCamera> camera;
    // A hit kicks the view when its damage reaches this share of the doll's bone-break
    // damage; the kick grows with the damage up to `maxKick` units.
    float landingShare = 0.75f;
    float landingKick = 0.18f;
    float maxKick = 0.6f;
    float breakKick = 0.35f;
    float tearKick = 0.55f;
    float kickSeconds = 0.22f;
    // The freeze on the hardest blows, real seconds, and the least real time between two.
    float hitPauseSeconds = 0.065f;
    float hitPauseGap = 0.5f;
    float hardShare = 2.0f;

    void update() override;

    // The blows, public so tests can deliver them without a crash.
    void onHit(const std::string& part, int32_t damage);
    void onBreak(const std::string& part, int32_t damage);
    void onTear(const std::string& part);

    static void reflect(TypeBuilder<FlightFeel>& t);

private:
    void watch(Doll* doll);
    bool flying() const;
    void kick(float strength);
    void freeze();
    int32_t breakDamage() const;
    Ref<Doll> watched_;
    double lastFreeze_ = -1e9;
};

}  // namespace td
