#pragma once
// A bumper: a doll part that strikes it is thrown back from the point of contact. A part
// struck again within kChainWindow seconds of its last bounce here is thrown back half as
// hard as the time before: a part wedged between a bumper and something else (a
// vehicle's roof) was bounced for ever and its launch could not end.
#include <vector>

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

    static constexpr float kChainWindow = 1.0f;  // game seconds

    // The impulse's share for a bounce that is the `chain`-th in a row (0: the first).
    static float chainShare(int chain);

private:
    struct Recent {
        const void* body;
        float time;
        int chain;
    };
    bool usable_ = true;
    std::vector<Recent> recent_;
};

}  // namespace td
