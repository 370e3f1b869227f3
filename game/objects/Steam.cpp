/*
 * Pushes bodies along the vent's up direction while they stay in its trigger, with a time budget
 * kept per body. Each trigger step finds or adds the body's entry in blown_, turns its seconds
 * into a share of the push, then adds the step's time. awake() has to run before start(), which
 * plays through the audio source made there.
 */
#include "game/objects/Steam.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/base/Time.h"
#include "engine/physics/Physics.h"

namespace td {

TD_REGISTER_COMPONENT(Steam)

void Steam::reflect(TypeBuilder<Steam>& t) {
    t.field("windForce", &Steam::windForce).field("hissClip", &Steam::hissClip);
}

void Steam::awake() {
    auto* src = gameObject()->addComponent<AudioSource>();
    src->playOnAwake = false;
    src->loop = true;
    src->volume = 0.15f;
    hissAudio.reset(src);
}

void Steam::start() {
    usable_ = hazard::checkPositive(this, "windForce", windForce);
    if (usable_ && hissClip && hazard::soundOn()) {
        hissAudio->clip = hissClip->name();
        hissAudio->play();
    }
}

void Steam::onTriggerStay(Collider* other) {
    if (!usable_ || !other) return;
    // Only a collider on its body's own object: a part's child shapes are not blown twice.
    Rigidbody* rb = other->gameObject()->getComponent<Rigidbody>();
    if (!rb) return;
    auto it = std::find_if(blown_.begin(), blown_.end(), [rb](const Blown& b) { return b.body == rb; });
    // Entries stay in the list, so a body that leaves and returns resumes its old count.
    if (it == blown_.end()) it = blown_.insert(blown_.end(), Blown{rb, 0.0f});
    const float share = liftShare(it->seconds);
    it->seconds += Time::deltaTime();
    if (share <= 0) return;
    rb->addForce(transform()->up() * windForce * share * Time::timeScale(), ForceMode::Acceleration);
    if (hazard::isLaunchBody(rb->gameObject())) hazard::OnActed(this);
}

float Steam::liftShare(float blown) {
    if (!std::isfinite(blown)) return 0;
    // 2 seconds give 1, 3.5 give 0.5, 4 give 0.
    return std::clamp((kLiftSeconds + kFadeSeconds - blown) / kFadeSeconds, 0.0f, 1.0f);
}

}  // namespace td
