#pragma once
// Something that blows up when struck hard enough: barrels, meteors, stuck blades.
// The blast stops the doll and throws it by the hip, throws every other body in its
// radius away from the centre, shows the explosion, shakes the camera and is gone.
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class AudioSource;
class Rigidbody;
struct Collision;

class Explosive : public Component {
    TD_COMPONENT(Explosive, Component)
public:
    Ref<Rigidbody> rigidbody;
    float triggerForce = 0;
    float blowForce = 0;
    float blowRadius = 0;
    float shakeDuration = 0;
    Ref<AudioSource> explodeAudio;
    AudioClipPtr explosionClip;

    void start() override;
    void onCollisionEnter(const Collision& c) override;

    // Blows up once; later calls (a chain of blasts in one step, an arrow into a
    // barrel already going off) do nothing.
    void BlowUp();
    bool blownUp() const { return blown_; }

    // A hit sets it off when the trigger is below the combined speed truncated toward
    // zero (a trigger of 10 holds at 10.9 and goes at 11).
    static bool setsOff(float triggerForce, float combinedSpeed);

    static void reflect(TypeBuilder<Explosive>& t);

protected:
    // The collision-entry reaction; a meteor goes off on any touch.
    virtual void collisionEntered(const Collision& c);

private:
    bool blown_ = false;
    bool checked_ = false;
    bool contactUsable_ = true;  // a bad trigger: contacts never set it off
    void checkFields();
};

}  // namespace td
