/*
 * Turns collisions of one ragdoll body into damage, colour flashes, bone breaks and tears, and
 * watches fast bodies for triggers they skip over. A contact becomes a whole damage number, which
 * is tested first against the doll's minimum and then against its break force; listeners hear of
 * each result through the part's events. Tearing is not decided here: update notices that the
 * physics engine has removed the hinge and reports it once. The tunnelling guard is a separate
 * component that compares the body's position from one physics step to the next.
 */
#include "game/shared/DollPart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/shared/Doll.h"
#include "game/shared/GameParticlesManager.h"
#include "game/shared/GameTimeManager.h"
#include "game/shared/ProgressLink.h"

namespace td {

TD_REGISTER_COMPONENT(DollPart)
TD_REGISTER_COMPONENT(DontGoThroughThings)

namespace {
// Breaking one of these for the first time slows the game down; breaks of the limbs do not.
bool isCorePart(const std::string& n) { return n == "Head" || n == "Hip" || n == "Spine" || n == "Chest"; }
bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
}  // namespace

int32_t DollPart::minDamage() const { return doll ? doll->minDamage : 0; }

int32_t DollPart::contactDamage(float relativeSpeed, float multi) {
    // A relative speed of 12.5 with a multiplier of 1.5 gives 18.75 and so 18 damage. The product
    // is kept in double so that the 32-bit limit compares exactly, and out-of-range or non-finite
    // values are dealt with before the cast, which would be undefined for them.
    const double d = static_cast<double>(relativeSpeed) * multi;
    if (!std::isfinite(d) || d <= 0) return 0;
    if (d >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(truncateTowardZero(d));
}

void DollPart::awake() {
    listSprite.clear();
    boneSpite.reset();
    for (Transform* child : transform()->children()) {
        GameObject* g = child->gameObject();
        // The bone object is kept out of listSprite, so neither the flash nor the sorting order
        // set for the part touches it.
        if (g->name.find("bone") != std::string::npos) {
            boneSpite.reset(g);
            continue;
        }
        if (auto* sr = g->getComponent<SpriteRenderer>()) listSprite.emplace_back(sr);
    }
    partHingeJoint.reset(getComponent<HingeJoint>());
    rigidbody.reset(getComponent<Rigidbody>());
    if (partHingeJoint) {
        teared = false;
        Rigidbody* other = partHingeJoint->connectedBody.get();
        // Remembered now because the hinge, the only link to the neighbour, no longer exists when
        // update needs it for the tear effect.
        connected.reset(other ? other->getComponent<DollPart>() : nullptr);
    } else {
        teared = true;  // a part without a hinge never tears
    }
}

void DollPart::setPart(Doll* owner, float multi, Color color, int order, int32_t jointBreakForce) {
    doll.reset(owner);
    partDamageMulti = multi;
    baseColor = color;
    if (partHingeJoint) {
        partHingeJoint->breakForce = static_cast<float>(jointBreakForce);
        partHingeJoint->breakTorque = static_cast<float>(jointBreakForce);
    }
    // A sprite on an object named "rrr" keeps its own sorting order, and setColor leaves its
    // colour alone too.
    for (auto& sr : listSprite)
        if (sr && sr->gameObject()->name != "rrr") sr->sortingOrder = order;
    setColor(baseColor);
}

void DollPart::setColor(Color c) {
    for (auto& sr : listSprite)
        if (sr && sr->gameObject()->name != "rrr") sr->color = c;
}

void DollPart::onCollisionEnter(const Collision& c) {
    GroundDetector::onCollisionEnter(c);
    if (!doll) return;
    const int32_t damage = contactDamage(glm::length(c.relativeVelocity()), partDamageMulti);
    const Vec3 at = c.contactCount() > 0 ? c.getContact(0).point : transform()->position();
    Damage(damage, at);
}

void DollPart::onCollisionExit(const Collision& c) { GroundDetector::onCollisionExit(c); }

Routine DollPart::showBone() {
    if (boneSpite) boneSpite->setActive(true);
    co_await seconds(boneShowTime);
    if (boneSpite) boneSpite->setActive(false);
    // Forgetting the finished routine's id keeps the next break from trying to stop it.
    boneRoutine_ = 0;
}

// Both limits are exclusive. With a minDamage of 10 and a partBreakForce of 50, a hit of 10 does
// nothing, 11 to 50 flashes and raises OnHit, and 51 also breaks the bone. Parts already listed as
// torn take no damage at all.
void DollPart::Damage(int32_t damage, Vec3 position) {
    Doll* d = doll.get();
    if (d && contains(d->listTearedPart, name())) return;
    if (damage <= minDamage()) return;
    const bool sound = d && d->allowSound && progress_link::soundOn();

    // Restarts the fade at full strength; update counts it down and brings the base colour back.
    lerping = hitTime;
    setColor(hitColor);
    if (sound && hitAudio) hitAudio->play();

    OnHit(damage, this);
    if (GameParticlesManager* pm = GameParticlesManager::instance; pm && d && d->bloodPrefab)
        pm->showParticle(d->bloodPrefab.get(), position, Vec3(0), nullptr, 3);

    if (!d || damage <= d->partBreakForce) return;
    // The list is read before OnBoneBreak is raised, so a name that a listener of that event adds
    // to it cannot hide the slow motion of this same break.
    if (isCorePart(name()) && !contains(d->listBreakPart, name()) && GameTimeManager::instance)
        GameTimeManager::instance->slowTime(boneShowTime);
    // The earlier routine has to go, or it would hide the bone too soon: with 0.5 s of showing,
    // breaks at 0 and 0.3 s keep the bone visible until 0.8 s instead of 0.5 s.
    if (boneRoutine_) stopRoutine(boneRoutine_);
    boneRoutine_ = startRoutine(showBone());
    if (sound && boneBreakAudio) boneBreakAudio->play();
    OnBoneBreak(damage, this);
}

void DollPart::IgnoreCollider(Collider* collider) {
    if (doll) doll->IngnoreCollider(collider);
}

void DollPart::SetSpring(float force, float damper, float angle) {
    HingeJoint* h = partHingeJoint.get();
    if (!h) return;
    h->spring.spring = force;
    h->spring.damper = damper;
    h->spring.targetPosition = angle;
    h->useSpring = true;
}

// Takes the hinge's present angle as the target, so the part is held where it is rather than
// pulled to a pose.
void DollPart::SetSpring(float force, float damper) {
    if (HingeJoint* h = partHingeJoint.get()) SetSpring(force, damper, h->angle());
}

void DollPart::update() {
    if (!partHingeJoint && !teared) {
        // The physics engine removed the hinge: its break force or torque was exceeded.
        teared = true;
        OnTear(this);
        if (GameParticlesManager* pm = GameParticlesManager::instance; pm && doll && doll->bloodTearPrefab && connected)
            pm->showTearParticle(doll->bloodTearPrefab.get(), connected->gameObject());
    }
    if (lerping > 0) {
        lerping -= Time::deltaTime();
        // With a hitTime of 2 and 1 s left the colour is halfway between the two. The last step
        // may take the counter below zero, and the clamp then lands exactly on the base colour.
        const float t = hitTime > 0 ? std::clamp(lerping / hitTime, 0.0f, 1.0f) : 0.0f;
        setColor(lerp(baseColor, hitColor, t));
    }
}

// ---------------- DontGoThroughThings ----------------

void DontGoThroughThings::reflect(TypeBuilder<DontGoThroughThings>& t) {
    t.field("layerMask", &DontGoThroughThings::layerMask).field("skinWidth", &DontGoThroughThings::skinWidth);
}

void DontGoThroughThings::start() {
    myRigidbody.reset(getComponent<Rigidbody>());
    myCollider.reset(getComponent<Collider>());
    if (!myRigidbody) return;
    // Where the part stands now: a doll made at the origin and moved to its spawn point in
    // the same frame has a body that has not followed yet, and the first step would take
    // that jump for a flight through whatever lies between.
    previousPosition = transform()->position();
    if (myCollider) {
        const Vec3 e = myCollider->bounds().extents;
        // Bounds extents are half-sizes, so the thinnest direction sets how far the body may move
        // in a step before it counts as fast.
        minimumExtent = std::min({e.x, e.y, e.z});
    }
    partialExtent = minimumExtent * (1.0f - skinWidth);
    sqrMinimumExtent = minimumExtent * minimumExtent;
}

void DontGoThroughThings::fixedUpdate() {
    Rigidbody* rb = myRigidbody.get();
    if (!rb) return;
    const Vec3 now = rb->position();
    const Vec3 m = now - previousPosition;
    {
        const Vec3 v = rb->velocity();
        const float step = v.x * v.x + v.y * v.y;
        const float dt = Time::fixedDeltaTime();
        // Compares squares to avoid a root. With a smallest half-size of 0.2 and steps of 0.02 s,
        // speeds above 10 units a second switch to continuous detection, and slower ones go back
        // to the cheaper discrete mode.
        const bool fast = std::isfinite(step) && step * dt * dt > sqrMinimumExtent;
        const auto mode = fast ? CollisionDetectionMode::ContinuousDynamic : CollisionDetectionMode::Discrete;
        if (rb->collisionDetectionMode() != mode) rb->setCollisionDetectionMode(mode);
    }
    const float sq = m.x * m.x + m.y * m.y;
    // This looks back at the move already made, while the mode above is chosen for the step to
    // come. With a half-size of 0.25, a move of 0.2 casts no ray and one of 0.3 does.
    if (std::isfinite(sq) && sq > sqrMinimumExtent && sq > 0) {
        const float d = std::sqrt(sq);
        const Vec2 dir(m.x / d, m.y / d);
        RaycastHit hit;
        if (Physics::rayCastTriggers(Vec2(previousPosition), dir, hit, d, layerMask) && hit.collider)
            Physics::sendTriggerEnter(hit.collider, myCollider.get());
    }
    // Read again instead of reusing the earlier value, so that a body moved while the trigger was
    // being told is not measured from its old place in the next step.
    previousPosition = rb->position();
}

}  // namespace td
