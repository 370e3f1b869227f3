#pragma once
// The three kits: the bomb blows up when used or when it hits the ground hard; the
// missile thrusts upward, lets go and blows up; the pinwheel spins and lifts a while.
#include "game/objects/Kit.h"

namespace td {

class AudioSource;

class Bomb : public Kit {
    TD_COMPONENT(Bomb, Kit)
public:
    float triggerForce = 0;
    float blowForce = 0;
    float blowRadius = 0;
    float shakeDuration = 0;
    Ref<AudioSource> explodeAudio;
    std::string explosionClip = "explosion";

    void start() override;
    int32_t useKit() override;
    void onCollisionEnter(const Collision& c) override;
    void BlowUp();
    // Whether a ground contact at combined speed `speed` sets the bomb off.
    static bool triggers(float triggerForce, float speed);

    static void reflect(TypeBuilder<Bomb>& t);

private:
    bool blown_ = false;
};

class Missile : public Kit {
    TD_COMPONENT(Missile, Kit)
public:
    Ref<GameObject> trailRenderer;
    float launchDuration = 0;
    float launchForce = 0;
    float blowForce = 0;
    float blowRadius = 0;
    float shakeDuration = 0;

    int32_t useKit() override;
    void BlowUp();

    static void reflect(TypeBuilder<Missile>& t);

private:
    Routine launch();
    bool blown_ = false;
};

class PinWheel : public Kit {
    TD_COMPONENT(PinWheel, Kit)
public:
    Ref<GameObject> fan;
    float launchDuration = 0;
    float launchForce = 0;
    float fanSpeed = 1440;  // degrees per second the blades turn while it lifts

    void update() override;
    int32_t useKit() override;

    static void reflect(TypeBuilder<PinWheel>& t);

private:
    Routine launch();
};

}  // namespace td
