#pragma once
// The ragdoll: a tree of bodies joined by hinges, posed by its animator before the
// launch and simulated after it. Scores hits, broken bones, torn parts, air time
// and flips; runs the end-of-launch watch and the behaviour states.
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/core/GameTypes.h"
#include "game/progress/InstantiateObject.h"

namespace td {

class DollAnima;
class GameController;
class Vehicle;

class Doll : public InstantiateObject {
    TD_COMPONENT(Doll, InstantiateObject)
public:
    Ref<DollAnima> anima;
    Color mainColor = Color::white();
    Color alterColor = Color::white();
    int32_t partBreakForce = 0;
    int32_t partJointBreakForce = 0;
    int32_t minDamage = 0;
    float pushForce = 0;
    std::vector<std::string> listTearedPart;
    std::vector<std::string> listBreakPart;
    Ref<GameObject> pushStart;
    Ref<GameObject> pushEnd;
    std::vector<Ref<GameObject>> Holders;
    double startAirTime = 0;
    int32_t airCount = 0;
    float rotation = 0;
    float TotalAirTime = 0;
    float TotalFlipCount = 0;
    bool isGrounded = true;
    bool onVehicle = false;
    float relaxVelocity = 6;
    bool flyingDown = false;
    float flyDownPhase = 0;
    float flyDownPhaseTime = 1;
    float springForce = 0;
    DOLL_SIMULATE_STATE state = DOLL_SIMULATE_STATE::RELAX;
    Ref<GameController> gc;
    int32_t currentPose = 0;
    float holderBreakForce = 0;
    double startSimulateTime = 0;
    Ref<Vehicle> holdingVehicle;
    bool allowSound = true;
    std::string savedPrefix;
    Ref<GameObject> dollCustomFace;
    Ref<GameObject> dollFace;
    float faceAspect = 1;
    bool launched = false;

    void awake() override;
    void start() override;
    void fixedUpdate() override;

    // ---- poses ----
    void loadPose(const std::string& prefix);
    void loadPose(const std::string& prefix, int32_t index);
    void nextPose();
    void prevPose();
    void nextPoseEditor(int32_t doll);

    // ---- launch ----
    void StartSimulate(float amount, Vehicle* vehicle);
    void eject();
    void SetFace(const std::string& texture, float aspectRatio);

    // The end-of-launch watch for one physics step, `t` seconds after the launch with the
    // hip at `hipSpeed`; true when it ended the game (the step stops there).
    bool endWatch(double t, float hipSpeed);

    // The camera's target: the "Spine" part.
    Transform* transformToFollow() const;
    // The part object of that name anywhere in the doll (before and after the launch).
    GameObject* findPartObject(const std::string& name) const;

    static void reflect(TypeBuilder<Doll>& t);
};

}  // namespace td
