#pragma once
// A steam vent: everything with a body inside its plume is blown along the vent's up
// direction, whatever its mass, and less so in slow motion.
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

private:
    bool usable_ = true;
};

}  // namespace td
