#pragma once
#include <functional>
// A projectile that flies straight, sticks into what it hits (a doll limb, a crate,
// the ground), hurts a doll part, sets off explosives and bombs, and shoves what it
// strikes. Moved directly, not by the physics engine, with a short look-ahead ray so
// that it cannot pass through thin level geometry between frames.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/physics/Physics.h"
#include "game/shared/GroundDetector.h"

namespace td {

class AudioSource;
class Collider;
class FixedJoint;

namespace projectile {
// The look-ahead ray's length.
inline constexpr float kLookAhead = 1;
// A projectile that flew this far without meeting anything is removed.
inline constexpr float kMaxFlight = 400;
// Finds a solid collider without a body that contains `at` (a shot from inside a wall).
Collider* wallAt(Vec3 at, const Collider* own);
// One frame of flight: moves `self` along `dir`, and returns the static collider the
// look-ahead ray meets, or nullptr.
Collider* fly(Transform* self, Vec3 dir, float speed, float dt, const Collider* own, RaycastHit& hit);
// A flying projectile's frame: flies `self`, hands the static collider met to `attach`, and
// removes the projectile once it is kMaxFlight from where it was shot.
void flightStep(Component& self, Vec3 dir, float speed, const Collider* own, RaycastHit& hit, Vec3 shotFrom,
                const std::function<void(Collider*)>& attach);
// Makes a flying projectile a dynamic body held to `c` (or to the world) by a fixed joint.
// At most kMaxStuck projectiles stay stuck at once: past that the oldest goes, so turret
// after turret (a level, an editor map) cannot grow the physics step without bound. A
// player looking at a pile of arrows does not miss the first of them.
FixedJoint* stick(GameObject* self, Collider* own, Collider* c);
inline constexpr size_t kMaxStuck = 120;
// The projectiles stuck now, oldest first (for tests).
size_t stuckCount();
// Whether the collider belongs to an arrow or a blade. A projectile never sticks into
// another: stuck arrows are light bodies, and the push of one sticking into another flung
// a torn-off hip with its arrows about the sky for the rest of the launch, spinning too
// fast ever to come to rest.
bool isProjectile(const Collider* c);
// The flight speed a template may use: above zero and at most this (a typo of 1e9 would
// carry the projectile out of the world in a frame).
inline constexpr float kMaxSpeed = 1000;
bool usableSpeed(const Component* owner, float speed);
}  // namespace projectile

class Arrow : public GroundDetector {
    TD_COMPONENT(Arrow, GroundDetector)
public:
    bool canAttach = true;
    bool flying = false;
    float speed = 0;
    Ref<Collider> collider;
    RaycastHit hitR;
    Vec3 shootVector{1, 0, 0};
    AudioClipPtr shootClip;
    AudioClipPtr hitClip;
    Ref<AudioSource> arrowAudio;
    std::string attachedName;

    static constexpr float kStickImpulse = 300;

    void awake() override;
    void update() override;
    void onTriggerEnter(Collider* other) override;

    void shoot();
    void attach(Collider* c);

    static void reflect(TypeBuilder<Arrow>& t);

private:
    Vec3 shotFrom_{0, 0, 0};
    void playClip(const AudioClipPtr& clip);
};

}  // namespace td
