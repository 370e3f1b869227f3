#include "game/objects/BounceWhenHit.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "game/shared/DollPart.h"
#include "game/objects/Prop.h"

namespace td {

TD_REGISTER_COMPONENT(BounceWhenHit)

void BounceWhenHit::reflect(TypeBuilder<BounceWhenHit>& t) { t.field("force", &BounceWhenHit::force); }

void BounceWhenHit::awake() {
    auto* src = gameObject()->addComponent<AudioSource>();
    src->playOnAwake = false;
    ballAudio.reset(src);
    bounceClip = AudioClip::load("Bounce");
}

void BounceWhenHit::start() { usable_ = hazard::checkPositive(this, "force", force); }

void BounceWhenHit::onCollisionEnter(const Collision& c) {
    if (!usable_) return;
    DollPart* part = hazard::dollPartOf(c.collider);
    if (!part || !part->rigidbody) return;
    Rigidbody* rb = part->rigidbody.get();
    Vec3 d = rb->position() - c.getContact(0).point;
    d.z = 0;
    if (const float len = glm::length(d); len > 1e-6f) rb->addForce(d / len * force, ForceMode::Impulse);
    hazard::OnActed(this);
    if (ballAudio && bounceClip && hazard::soundOn()) ballAudio->playOneShot(bounceClip);
}

}  // namespace td
