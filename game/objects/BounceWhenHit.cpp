/*
 * Pushes a doll part away from the contact point with an impulse that weakens for quick repeats.
 * onCollisionEnter() looks the body up in recent_, which remembers bodies struck within
 * kChainWindow, and chainShare() turns the number of repeats into the impulse's share.
 */
#include "game/objects/BounceWhenHit.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/base/Time.h"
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

void BounceWhenHit::start() {
    usable_ = hazard::checkPositive(this, "force", force);
    recent_.reserve(16);  // the parts that struck it lately: room made before the launch
}

// The shares are 1, 0.5, 0.25 and 0.125 for chains 0 to 3; a negative chain counts as 0.
float BounceWhenHit::chainShare(int chain) { return std::ldexp(1.0f, -std::max(chain, 0)); }

void BounceWhenHit::onCollisionEnter(const Collision& c) {
    if (!usable_) return;
    DollPart* part = hazard::dollPartOf(c.collider);
    if (!part || !part->rigidbody) return;
    Rigidbody* rb = part->rigidbody.get();
    const float now = Time::time();
    // Stale entries go before the lookup, so a match is within the window; entries later than now,
    // left from before the clock went back, go too. Hits at 0, 0.6 and 1.2 s are chains 0, 1 and
    // 2, and one at 2.3 s starts again at 0.
    std::erase_if(recent_, [now](const Recent& r) { return now - r.time >= kChainWindow || now < r.time; });
    auto it = std::find_if(recent_.begin(), recent_.end(), [rb](const Recent& r) { return r.body == rb; });
    int chain = 0;
    if (it != recent_.end()) {
        chain = it->chain + 1;
        *it = {rb, now, chain};
    } else {
        recent_.push_back({rb, now, 0});
    }
    Vec3 d = rb->position() - c.getContact(0).point;
    d.z = 0;
    if (const float len = glm::length(d); len > 1e-6f)
        rb->addForce(d / len * force * chainShare(chain), ForceMode::Impulse);
    hazard::OnActed(this);
    if (ballAudio && bounceClip && hazard::soundOn()) ballAudio->playOneShot(bounceClip);
}

}  // namespace td
