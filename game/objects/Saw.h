#pragma once
// A spinning blade: drags what touches it along its rim, spins it, and cuts doll
// parts on the first touch and on every step they stay against it.
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class AudioSource;
struct Collision;

class Saw : public Component {
    TD_COMPONENT(Saw, Component)
public:
    Ref<GameObject> rotator;
    int32_t rotateSide = 0;  // 1, -1, or 0: picked at creation
    float rotateSpeed = 0;   // degrees per second
    float torqueHit = 0;
    Ref<AudioSource> sawAudio;
    AudioClipPtr sawHitClip;

    void awake() override;
    void start() override;
    void update() override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision& c) override;

    // The cut: |relative speed| x multiplier + the doll's minimum, rounded half to even.
    static int32_t sliceDamage(float relativeSpeed, float multi, int32_t dollMinDamage);

    static void reflect(TypeBuilder<Saw>& t);

private:
    void slice(const Collision& c);
    bool usable_ = true;
};

}  // namespace td
