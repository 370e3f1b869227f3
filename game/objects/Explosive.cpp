#include "game/objects/Explosive.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/objects/LaunchLinks.h"
#include "game/shared/Doll.h"
#include "game/shared/DollPart.h"
#include "game/shared/GameParticlesManager.h"
#include "game/shared/ProgressLink.h"

namespace td {

TD_REGISTER_COMPONENT(Explosive)

void Explosive::reflect(TypeBuilder<Explosive>& t) {
    t.field("triggerForce", &Explosive::triggerForce)
        .field("blowForce", &Explosive::blowForce)
        .field("blowRadius", &Explosive::blowRadius)
        .field("shakeDuration", &Explosive::shakeDuration);
}

void Explosive::BlowUp() {
    if (blown_) return;
    blown_ = true;
    const Vec3 at = transform()->position();
    bool dollDone = false;
    for (Collider* c : Physics::overlapCircle(at, blowRadius)) {
        if (c->gameObject() == gameObject()) continue;
        Rigidbody* body = nullptr;
        Vec3 point{0};
        DollPart* part = c->gameObject()->getComponent<DollPart>();
        if (part && !dollDone && part->doll) {
            dollDone = true;
            part->doll->NoVelocity();
            DollPart* hip = part->doll->getPart("Hip");
            if (!hip) continue;
            body = hip->rigidbody.get();
            point = hip->transform()->position();
        } else if (Rigidbody* rb = c->attachedRigidbody()) {
            body = rb;
            point = c->gameObject()->transform()->position();
        }
        if (!body) continue;
        const Vec3 d = point - at;
        const float len = glm::length(d);
        if (len > 1e-4f && std::isfinite(len)) body->addForce(d / len * blowForce, ForceMode::Impulse);
    }
    if (GameParticlesManager* pm = GameParticlesManager::instance) pm->showExplodeParticle(at);
    LaunchLinks::Shake(shakeDuration, 0.5f);
    if (AudioSource* a = LaunchLinks::ExplosionAudio(); a && progress_link::soundOn()) a->playOneShot("explosion");
    destroy(gameObject());
}

}  // namespace td
