#pragma once
// A steam vent: everything with a body inside its plume is blown along the vent's up
// direction, whatever its mass, and less so in slow motion. A body the plume has blown for
// kLiftSeconds is pushed ever less over the next kFadeSeconds and then no more: a part held
// up over a vent bobbed above it for ever and its launch never came to an end.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/objects/Prop.h"

namespace td {

class AudioSource;

class Steam : public Prop {
    TD_COMPONENT(Steam, Prop)
public:
    float windForce = 0;
    AudioClipPtr hissClip;
    Ref<AudioSource> hissAudio;

    void awake() override;
    void start() override;
    void onTriggerStay(Collider* other) override;

    static void reflect(TypeBuilder<Steam>& t);

    static constexpr float kLiftSeconds = 3.0f;  // game seconds of full push per body
    static constexpr float kFadeSeconds = 1.0f;
    // The share of the push a body gets once the plume has blown it for `blown` seconds.
    static float liftShare(float blown);

private:
    bool usable_ = true;
    struct Blown {
        const void* body;
        float seconds;
    };
    std::vector<Blown> blown_;  // the bodies blown so far, by this vent, since it was made
};

}  // namespace td
