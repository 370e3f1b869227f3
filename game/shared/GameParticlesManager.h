#pragma once
// Timed effects (blood, dust, gears, explosions, a bleeding stump): copies of effect
// templates that remove themselves after their time, all removed at a new game. A copy
// whose time is up is put away inactive and shown again for the next effect of the same
// template (it plays afresh when it becomes active), so a launch's hits copy nothing once
// each kind of effect has been seen as often as it overlaps.
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class ParticleSystem;

class GameParticlesManager : public Component {
    TD_COMPONENT(GameParticlesManager, Component)
public:
    static inline GameParticlesManager* instance = nullptr;

    Ref<GameObject> bloodParticlePrefab;
    Ref<GameObject> dustParticlePrefab;
    Ref<GameObject> gearParticlePrefab;
    Ref<GameObject> meteorParticle;
    Ref<GameObject> explodeParticle;
    Ref<GameObject> exploSmallParticle;
    std::vector<Ref<GameObject>> instantiatedPaticles;
    // Live effects beyond this are not shown (a pile-up of hits cannot flood the scene).
    int32_t maxLiveEffects = 400;

    void awake() override;
    void start() override;
    void onDestroy() override;
    // Copies `source` ahead, put away, up to as many as earlier launches of this run had
    // live at once, so this launch's hits copy nothing (called at set-up, for the manager's
    // own effects and by owners of other effect templates, such as the doll's blood).
    void warm(GameObject* source);

    void ResetParticles();
    void showParticle(GameObject* particle, Vec3 position, Vec3 euler, Transform* parent, float aliveTime);
    // Bleeding from `part`: a jet every 0.04 s for 3 s at the part's third child.
    void showTearParticle(GameObject* particle, GameObject* part);
    void showBloodParticle(Vec3 position);
    void showDustParticle(Vec3 position);
    void showGearParticle(Vec3 position);
    void showMeteorParticle(Vec3 position);
    void showExplodeParticle(Vec3 position);
    void showExplodeSmallParticle(Vec3 position);

    int liveCount() const;
    // Copies put away for reuse (inactive), for tests and benchmarks.
    int pooledCount() const;

    static void reflect(TypeBuilder<GameParticlesManager>& t);

    // Gives an effect's world-space particles the ground under `at` to land on.
    static void layOnGround(GameObject* effect, Vec3 at);

private:
    struct Pooled {
        Ref<GameObject> source;  // the template it is a copy of
        Ref<GameObject> copy;
    };
    std::vector<Pooled> pool_;
    struct Live {
        Ref<GameObject> source;
        int32_t count = 0;
    };
    std::vector<Live> live_;  // copies shown now, per template
    void countLive(GameObject* source, int32_t delta);
    GameObject* takeCopy(GameObject* source, Vec3 position, Quat rotation);
    void putAway(GameObject* source, GameObject* copy);
    static constexpr float kGroundSpan = 6, kGroundStep = 1, kGroundDepth = 40;
    static constexpr size_t kGroundPoints = 13;  // samples across the spread, 2 * span / step + 1
    Routine effectRoutine(Ref<GameObject> particle, Vec3 position, Vec3 euler, Ref<GameObject> parent,
                          float aliveTime);
    Routine tearRoutine(Ref<GameObject> particle, Ref<GameObject> part);
};

// Scene content: gives particle systems a constant start rotation.
class SetRotateParticle : public Component {
    TD_COMPONENT(SetRotateParticle, Component)
public:
    std::vector<Ref<ParticleSystem>> list_particle;
    void SetRotate(Vec3 rotate);
    static void reflect(TypeBuilder<SetRotateParticle>& t);
};

}  // namespace td
