#include "game/objects/Steam.h"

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
    rb->addForce(transform()->up() * windForce * Time::timeScale(), ForceMode::Acceleration);
    if (hazard::isLaunchBody(rb->gameObject())) hazard::OnActed(this);
}

}  // namespace td
