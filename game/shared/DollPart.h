#pragma once
// One body of the ragdoll: takes hits, flashes, breaks its bone when a hit is hard
// enough and tears off when the physics engine breaks its hinge. Also guards its
// body against tunnelling through ground at high speed.
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/shared/GroundDetector.h"

namespace td {

class AudioSource;
class Collider;
class Doll;
class HingeJoint;
class Rigidbody;
class SpriteRenderer;

class DollPart : public GroundDetector {
    TD_COMPONENT(DollPart, GroundDetector)
public:
    float partDamageMulti = 1;
    std::vector<Ref<SpriteRenderer>> listSprite;
    Ref<GameObject> boneSpite;
    Ref<HingeJoint> partHingeJoint;
    Ref<AudioSource> hitAudio;
    Ref<AudioSource> boneBreakAudio;
    Ref<Doll> doll;
    Ref<Rigidbody> rigidbody;
    float boneShowTime = 0.5f;
    float hitTime = 2;
    Color hitColor{171 / 255.0f, 34 / 255.0f, 39 / 255.0f, 1};
    Color baseColor = Color::white();
    float lerping = 0;
    bool teared = true;
    Ref<DollPart> connected;

    Event<int32_t, DollPart*> OnHit;
    Event<int32_t, DollPart*> OnBoneBreak;
    Event<DollPart*> OnTear;

    int32_t minDamage() const;

    void awake() override;
    void update() override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionExit(const Collision& c) override;

    void setPart(Doll* owner, float multi, Color color, int order, int32_t jointBreakForce);
    void setColor(Color c);
    void Damage(int32_t damage, Vec3 position);
    void IgnoreCollider(Collider* collider);
    void SetSpring(float force, float damper, float angle);
    void SetSpring(float force, float damper);

    // The damage of a contact: |relative velocity| x multiplier, truncated, kept in 32 bits.
    static int32_t contactDamage(float relativeSpeed, float multi);

private:
    Routine showBone();
    RoutineId boneRoutine_ = 0;
};

// Keeps a fast body from passing through thin things between two steps. Solid ones are
// Box2D's own job: the guard makes its body a bullet, swept against every body inside
// the step, so it stops at what it meets and the hit is a real contact. What Box2D does
// not sweep are triggers: when the body moved further than its smallest half-size, a ray
// along the move looks for a trigger on `layerMask` it crossed, and that trigger is told
// of the entry as the step would have told it.
class DontGoThroughThings : public Component {
    TD_COMPONENT(DontGoThroughThings, Component)
public:
    uint32_t layerMask = 0xffffffffu;
    float skinWidth = 0.1f;
    float minimumExtent = 0;
    float partialExtent = 0;
    float sqrMinimumExtent = 0;
    Vec3 previousPosition{0, 0, 0};
    Ref<Rigidbody> myRigidbody;
    Ref<Collider> myCollider;

    void start() override;
    void fixedUpdate() override;

    static void reflect(TypeBuilder<DontGoThroughThings>& t);
};

}  // namespace td
