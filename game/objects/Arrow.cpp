/*
 * Moves projectiles, makes them stick, and builds the arrow on top of that. shoot() frees the
 * arrow from its parent and starts it; update() then moves it each frame, a ray finding level
 * geometry without a body while onTriggerEnter() reports what the collider touches. Both ways end
 * in attach(), which clears canAttach and flying once it accepts a collider, so an arrow strikes
 * once. Sticking goes through stick(), whose list of stuck projectiles is shared with the
 * exploding blades.
 */
#include "game/objects/Arrow.h"

#include "game/objects/ExplodingBlade.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/base/Scratch.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/physics/Joint.h"
#include "game/shared/Doll.h"
#include "game/shared/DollPart.h"
#include "game/objects/Explosive.h"
#include "game/objects/Prop.h"

namespace td {

TD_REGISTER_COMPONENT(Arrow)

// ---------------- shared flight ----------------

namespace projectile {

// shoot() asks this before the first frame, since fly() looks only ahead of the spot it has
// already moved to. The tiny radius makes it nearly a point test.
Collider* wallAt(Vec3 at, const Collider* own) {
    ScratchVector<Collider*> found;
    Physics::overlapCircle(Vec2(at), 0.02f, *found, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore);
    for (Collider* c : *found)
        if (c != own && !c->attachedRigidbody()) return c;
    return nullptr;
}

void flightStep(Component& self, Vec3 dir, float speed, const Collider* own, RaycastHit& hit, Vec3 shotFrom,
                const std::function<void(Collider*)>& attach) {
    if (Collider* wall = fly(self.transform(), dir, speed, Time::deltaTime(), own, hit)) {
        // The callback may fix or destroy the projectile, so the distance test is left out on this
        // frame.
        attach(wall);
        return;
    }
    if (glm::length(self.transform()->position() - shotFrom) > kMaxFlight) destroy(self.gameObject());
}

// Moves first, then looks ahead from the new spot: at speed 30 and a frame of 1/60 s it moves 0.5,
// and the ray covers the next 1. A hit on a collider with a body gives nullptr and flight goes on;
// bodies are left to the trigger callback.
Collider* fly(Transform* self, Vec3 dir, float speed, float dt, const Collider* own, RaycastHit& hit) {
    const Vec3 p = self->position() + dir * (speed * dt);
    self->setPosition(p);
    // Triggers (steam plumes, turret ranges) are flown through.
    if (!Physics::rayCast(p, dir, hit, kLookAhead, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore)) return nullptr;
    if (hit.collider == own || !hit.collider || hit.collider->attachedRigidbody()) return nullptr;
    return hit.collider;
}

namespace {
std::vector<Ref<GameObject>>& stuckList() {
    static std::vector<Ref<GameObject>> stuck;
    return stuck;
}
// Drops empty references and objects already marked for destruction, so neither counts toward
// kMaxStuck.
void forgetGone(std::vector<Ref<GameObject>>& stuck) {
    std::erase_if(stuck, [](const Ref<GameObject>& g) { return !g || g->destroyPending(); });
}
}  // namespace

size_t stuckCount() {
    forgetGone(stuckList());
    return stuckList().size();
}

bool isProjectile(const Collider* c) {
    if (!c) return false;
    auto carries = [](GameObject* g) { return g && (g->getComponent<Arrow>() || g->getComponent<ExplodingBlade>()); };
    if (carries(c->gameObject())) return true;
    // A collider on a child object does not carry the component itself, so the object of its body
    // is asked too.
    Rigidbody* rb = c->attachedRigidbody();
    return rb && carries(rb->gameObject());
}

FixedJoint* stick(GameObject* self, Collider* own, Collider* c) {
    auto& stuck = stuckList();
    forgetGone(stuck);
    // Makes room before adding: with 120 in the list the oldest goes, leaving 119, and the new one
    // brings it back to 120. Erasing the entry by hand ends the loop without waiting for the
    // object to vanish.
    while (stuck.size() >= kMaxStuck) {
        destroy(stuck.front().get());
        stuck.erase(stuck.begin());
    }
    stuck.emplace_back(self);
    if (own) own->isTrigger = false;
    Rigidbody* rb = self->getComponent<Rigidbody>();
    if (!rb) rb = self->addComponent<Rigidbody>();
    rb->setKinematic(false);
    rb->setUseGravity(true);
    // Only the depth is locked: any rotation flag would fix the arrow's turn, and with it
    // the turn of the limb it is welded to (the plane already locks turns about x and y).
    rb->setConstraints(RigidbodyConstraints::FreezePositionZ);
    rb->setInterpolation(RigidbodyInterpolation::Interpolate);
    auto* joint = self->addComponent<FixedJoint>();
    Rigidbody* other = c->attachedRigidbody();
    if (other) {
        joint->connectedBody.reset(other);
    } else if (own) {
        // A wall has no body to join, so the joint holds to the world. The now solid collider may
        // overlap the wall, and ignoring the pair keeps contacts from working against the joint.
        Physics::ignoreCollision(own, c);
    }
    joint->enablePreprocessing = false;
    return joint;
}

bool usableSpeed(const Component* owner, float speed) {
    if (speed > kMaxSpeed && std::isfinite(speed)) {
        log::error(hazard::nameOf(owner) + ": speed " + std::to_string(static_cast<int64_t>(speed)) +
                   " is not usable; it does nothing");
        return false;
    }
    return hazard::checkPositive(owner, "speed", speed);
}

}  // namespace projectile

// ---------------- Arrow ----------------

void Arrow::reflect(TypeBuilder<Arrow>& t) {
    t.field("canAttach", &Arrow::canAttach)
        .field("flying", &Arrow::flying)
        .field("speed", &Arrow::speed)
        .field("shootVector", &Arrow::shootVector)
        .field("shootClip", &Arrow::shootClip)
        .field("hitClip", &Arrow::hitClip)
        .field("attachedName", &Arrow::attachedName);
}

void Arrow::awake() {
    collider.reset(getComponent<Collider>());
    auto* src = gameObject()->addComponent<AudioSource>();
    src->playOnAwake = false;
    src->volume = 0.1f;
    arrowAudio.reset(src);
}

void Arrow::playClip(const AudioClipPtr& clip) {
    if (arrowAudio && clip && hazard::soundOn()) arrowAudio->playOneShot(clip);
}

void Arrow::shoot() {
    shootVector = transform()->right();
    transform()->setParent(nullptr, true);
    shotFrom_ = transform()->position();
    if (!projectile::usableSpeed(this, speed)) return;
    // Set before the wall test: attach() clears it, and setting it afterwards would keep a stuck
    // arrow moving.
    flying = true;
    playClip(shootClip);
    if (Collider* wall = projectile::wallAt(shotFrom_, collider.get())) {
        log::error(hazard::nameOf(this) + ": shot from inside " + wall->gameObject()->name + "; it stays there");
        attach(wall);
    }
}

void Arrow::update() {
    if (flying)
        projectile::flightStep(*this, shootVector, speed, collider.get(), hitR, shotFrom_, [this](Collider* c) { attach(c); });
}

void Arrow::onTriggerEnter(Collider* other) {
    if (flying) attach(other);
}

namespace {
// The explosive or bomb the collider belongs to, blown up; false when there is none.
bool setOff(Collider* c) {
    GameObject* obj = c->gameObject();
    Rigidbody* rb = c->attachedRigidbody();
    Explosive* e = obj->getComponent<Explosive>();
    if (!e && rb) e = rb->gameObject()->getComponent<Explosive>();
    if (e) {
        e->BlowUp();
        return true;
    }
    return hazard::blowUpBomb(obj) || (rb && hazard::blowUpBomb(rb->gameObject()));
}
}  // namespace

void Arrow::attach(Collider* c) {
    if (!canAttach || !c || c == collider.get()) return;
    // Tried before the trigger test, so an explosive whose collider is a trigger still goes off,
    // while other triggers are flown through.
    if (setOff(c)) {
        canAttach = flying = false;
        destroy(gameObject());
        return;
    }
    if (c->isTrigger || projectile::isProjectile(c)) return;

    attachedName = c->gameObject()->name;
    canAttach = flying = false;
    projectile::stick(gameObject(), collider.get(), c);
    hazard::OnArrowStuck(hazard::nameOf(this), attachedName);

    if (DollPart* part = hazard::dollPartOf(c)) {
        part->IgnoreCollider(collider.get());
        // The set flight speed serves as the impact speed, since flight writes positions and gives
        // the arrow's body no velocity.
        const int32_t dmg = DollPart::contactDamage(speed, part->partDamageMulti);
        part->Damage(dmg, part->transform()->position());
        hazard::OnHazardHit(hazard::nameOf(this), part->gameObject()->name, dmg);
        if (part->doll) part->doll->NoVelocity();
    }
    playClip(hitClip);
    // The shove comes after NoVelocity(), which would otherwise wipe it.
    if (Rigidbody* rb = c->attachedRigidbody()) rb->addForce(shootVector * kStickImpulse, ForceMode::Impulse);
}

}  // namespace td
