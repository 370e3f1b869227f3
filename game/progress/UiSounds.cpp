/*
 * Plays interface sounds through one shared audio source, which is created on first use and kept
 * for later calls.
 */
#include "game/progress/UiSounds.h"

#include "engine/audio/AudioSource.h"
#include "game/progress/PlayerPersistentData.h"

namespace td {

TD_REGISTER_COMPONENT(UiSounds)

UiSounds* UiSounds::ensure() {
    if (!instance) createObject("UiSounds")->addComponent<UiSounds>();
    return instance;
}

void UiSounds::awake() {
    if (!claimInstance(this, instance, true)) return;
    if (!getComponent<AudioSource>()) gameObject()->addComponent<AudioSource>()->playOnAwake = false;
}

void UiSounds::onDestroy() { releaseInstance(this, instance); }

void UiSounds::play(const std::string& clip, float volume) {
    // This reads the existing player data without creating it; when there is none, the sound plays
    // as if the switch were on.
    PlayerPersistentData* data = PlayerPersistentData::instance();
    if (data && !data->Sound()) return;
    if (UiSounds* s = ensure())
        if (auto* source = s->getComponent<AudioSource>()) source->playOneShot(clip, volume);
}

}  // namespace td
