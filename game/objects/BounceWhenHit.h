#pragma once
// A bumper: a doll part that strikes it is thrown back from the point of contact.
#include "engine/audio/AudioClip.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class AudioSource;
struct Collision;

class BounceWhenHit : public Component {
    TD_COMPONENT(BounceWhenHit, Component)
public:
    float force = 0;
    Ref<AudioSource> ballAudio;
    AudioClipPtr bounceClip;

    void awake() override;
    void start() override;
    void onCollisionEnter(const Collision& c) override;

    static void reflect(TypeBuilder<BounceWhenHit>& t);

private:
    bool usable_ = true;
};

}  // namespace td
