#pragma once
// A turret that wakes when a doll part comes into range, turns toward it and fires a
// volley of arrows, one volley per level reset.
#include <cstdint>

#include "game/objects/Prop.h"

namespace td {

class Collider;

namespace turret {
// More shots than this in one volley are refused (a template's typo cannot flood the scene).
inline constexpr int32_t kMaxShots = 100;
// Turns `aimer` about the world z axis toward `target`.
void look(GameObject* aimer, Vec3 target);
// Checks a turret's template once; false (with a log line naming it) when it cannot fire.
bool usable(const Component* owner, const Ref<GameObject>& prefab, const char* projectileType, bool prefabOk,
            float prefabSpeed, const Ref<GameObject>& aimer, const Ref<GameObject>& barrel, int32_t count, float delay);
}  // namespace turret

// What both turrets share: the range trigger, the aim and the volley.
class TurretBase : public Prop {
    TD_COMPONENT(TurretBase, Prop)
public:
    Ref<GameObject> arrowPrefab;
    Ref<GameObject> aimer;
    int32_t arrowCount = 0;
    float delayShoot = 0;
    bool canAttack = true;
    Ref<GameObject> barrel;

    void start() override;
    void onTriggerEnter(Collider* other) override;
    void look(Vec3 target);

    static void reflect(TypeBuilder<TurretBase>& t);

protected:
    // Makes and shoots one projectile from the barrel along the aimer.
    virtual void fire() {}
    virtual bool prefabUsable(const char*& type, float& speed) const {
        type = "projectile";
        speed = 0;
        return false;
    }
    Routine volley(Ref<GameObject> target, float delay);
    RoutineId volley_ = 0;
    bool usable_ = false;
};

class ArrowTurret : public TurretBase {
    TD_COMPONENT(ArrowTurret, TurretBase)
public:
    static constexpr int32_t kResetCount = 10;
    // Re-arms with ten arrows, whatever the template said, and stops a volley in progress.
    void ResetObject();

protected:
    void fire() override;
    bool prefabUsable(const char*& type, float& speed) const override;
};

}  // namespace td
