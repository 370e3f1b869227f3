/*
 * Keeps one looping source in step with two conditions: the sound switch and whether the game is
 * paused. State changes and switch changes both end in follow, which works out from those two what
 * the source should do. Muting the whole output is a separate step in applySoundSwitch.
 */
#include "game/core/PlayMusic.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "game/core/GameController.h"
#include "game/shared/ProgressLink.h"

namespace td {

TD_REGISTER_COMPONENT(PlayMusic)

void PlayMusic::reflect(TypeBuilder<PlayMusic>& t) {
    t.field("clip", &PlayMusic::clip).field("volume", &PlayMusic::volume).field("gc", &PlayMusic::gc).required();
}

void PlayMusic::awake() {
    if (!claimInstance(this, instance, false)) return;
    source.reset(getComponent<AudioSource>());
    if (!source) {
        auto* s = gameObject()->addComponent<AudioSource>();
        // Playback has to wait for start, which checks the switch before follow first plays the
        // loop.
        s->playOnAwake = false;
        source.reset(s);
    }
    source->clip = clip;
    source->volume = volume;
    source->loop = true;
}

void PlayMusic::start() {
    if (GameController* c = gc.get()) c->OnStateChange.subscribe(this, [this](GAMESTATE s) { onState(s); });
    applySoundSwitch();
}

void PlayMusic::onDestroy() {
    // The switch's hold on the output belongs to this scene; other scenes check it themselves.
    if (instance == this)
        if (AudioDevice* d = AudioDevice::tryGet()) d->setMuted(false);
    releaseInstance(this, instance);
}

void PlayMusic::onState(GAMESTATE s) {
    paused_ = s == GAMESTATE::PAUSE;
    follow();
}

void PlayMusic::follow() {
    AudioSource* s = source.get();
    if (!s) return;
    if (!progress_link::soundOn()) {
        s->stop();
        return;
    }
    if (paused_) {
        s->pause();
        return;
    }
    // A held loop goes on from where it was paused. One that is already playing is left alone, so
    // repeated calls do not restart it.
    if (s->isPaused()) s->unpause();
    else if (!s->isPlaying()) s->play();
}

void PlayMusic::applySoundSwitch() {
    const bool on = progress_link::soundOn();
    if (AudioDevice* d = AudioDevice::tryGet(); d && !AudioDevice::disabled()) d->setMuted(!on);
    if (instance) instance->follow();
}

}  // namespace td
