#pragma once
// A spring-loaded boxing glove: the first doll part to touch it is punched away once;
// the level reset re-arms it.
#include "engine/audio/AudioClip.h"
#include "game/objects/Prop.h"

namespace td {

class AudioSource;
class Rigidbody;
class TweenPosition;
struct Collision;

class Boxing : public Prop {
    TD_COMPONENT(Boxing, Prop)
public:
    bool canActive = true;
    float punchForce = 0;
    Ref<TweenPosition> glove;
    Ref<Rigidbody> savedRB;
    Ref<AudioSource> punchAudio;
    AudioClipPtr punchClip;

    static constexpr float kPunchDelay = 0.03f;

    void awake() override;
    void start() override;
    void onCollisionEnter(const Collision& c) override;
    void addForce();
    void ResetBoxing();

    static void reflect(TypeBuilder<Boxing>& t);

private:
    bool usable_ = true;
};

}  // namespace td
