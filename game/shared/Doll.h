#pragma once
// The ragdoll: a tree of bodies joined by hinges, posed by its animator before the
// launch and simulated after it. Scores hits, broken bones, torn parts, air time
// and flips; runs the end-of-launch watch, the behaviour states and the grips.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/InstantiateObject.h"
#include "game/shared/GameTypes.h"

namespace td {

class AudioSource;
class Collider;
class DollAnima;
class DollPart;
class FixedJoint;
class GroundDetector;
class Launch;
class Vehicle;

class Doll : public InstantiateObject {
    TD_COMPONENT(Doll, InstantiateObject)
public:
    Ref<DollAnima> anima;
    Color mainColor = Color::white();
    Color alterColor = Color::white();
    std::map<std::string, Ref<DollPart>> parts;
    int32_t partBreakForce = 0;
    int32_t partJointBreakForce = 0;
    int32_t minDamage = 0;
    float pushForce = 0;
    std::vector<std::string> listTearedPart;
    std::vector<std::string> listBreakPart;
    Ref<DollPart> hip;
    Ref<GameObject> pushStart;
    Ref<GameObject> pushEnd;
    std::vector<Ref<GameObject>> Holders;
    Ref<AudioSource> scream;
    Ref<AudioSource> ouch;
    double startAirTime = 0;
    int32_t airCount = 0;
    float rotation = 0;
    float TotalAirTime = 0;
    float TotalFlipCount = 0;
    bool isGrounded = true;
    bool onVehicle = false;
    std::vector<Ref<FixedJoint>> holderJoints;
    std::vector<GroundDetector*> checkGD;
    float relaxVelocity = 6;
    bool flyingDown = false;
    float flyDownPhase = 0;
    float flyDownPhaseTime = 1;
    float springForce = 0;
    DOLL_SIMULATE_STATE state = DOLL_SIMULATE_STATE::RELAX;
    int32_t currentPose = 0;
    uint32_t groundLayer = 0xffffffffu;
    float holderBreakForce = 0;
    double startSimulateTime = 0;
    // When the hip last slowed below the rest speed and has stayed slow since, in game
    // and in real seconds; negative while it moves. What the end of a launch is timed from.
    double restSince = -1, restSinceReal = -1;
    // A hip that keeps moving but stays put (a doll kicking on the spot, a part wedged and
    // knocked against something over and over) is at rest too once it has stayed within
    // kStayRadius of one point for kStaySeconds: the launch could not end otherwise.
    static constexpr float kStayRadius = 2;
    static constexpr double kStaySeconds = 4;
    Vec3 stayAt_{0};
    double staySince_ = -1;
    double startSimulateReal = 0;  // real seconds at the launch
    // How far below its launch height the hip may fall before the launch ends.
    static constexpr float kFallOutDepth = 100;
    Ref<Vehicle> holdingVehicle;
    Ref<GameObject> bloodPrefab;
    Ref<GameObject> bloodTearPrefab;
    Ref<GameObject> dollAudioPrefab;
    std::string ouchClip = "ouch";
    std::string screamClip = "scream";
    std::string tearClip = "tear";  // a limb ripping off
    bool allowSound = true;
    std::string savedPrefix;
    Ref<GameObject> dollCustomFace;
    Ref<GameObject> dollFace;
    float faceAspect = 1;

    // Raised for every accepted hit, bone break and tear (the simulate command's log).
    Event<const std::string&, int32_t> OnPartHitEvent;
    Event<const std::string&, int32_t> OnBoneBreakEvent;
    Event<const std::string&> OnTearEvent;
    Event<DOLL_SIMULATE_STATE> OnDollStateChange;

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onDestroy() override;

    // ---- body ----
    DollPart* getPart(const std::string& name) const;
    void IngnoreCollider(Collider* collider);
    void NoVelocity();
    void Scream();
    void StopScream();
    void SetFace(const std::string& texture, float aspectRatio);
    void OnGameTimeChange(float timeScale);
    // The camera's target: the "Spine" part.
    Transform* transformToFollow() const;
    // The parts of the largest piece still joined together (of equal ones, the hip's). The
    // list is the doll's own, valid until the next call (the camera asks every frame).
    const std::vector<DollPart*>& mainPiece() const;
    // The part object of that name anywhere in the doll (before and after the launch).
    GameObject* findPartObject(const std::string& name) const;

    // ---- poses and behaviour ----
    void loadPose(const std::string& prefix);
    void loadPose(const std::string& prefix, int32_t index);
    void nextPose();
    void prevPose();
    void nextPoseEditor(int32_t doll);
    void CheckState();
    void updateDollBehavior(DOLL_SIMULATE_STATE newState);
    // The state the rules pick now (CheckState applies it).
    DOLL_SIMULATE_STATE decideState(bool nearVehicle, bool nearGround, float hipSpeed, float hipUpSpeed) const;

    // ---- launch ----
    bool holdVehicle() const;
    void StartSimulate(float amount, Vehicle* vehicle);
    void startHoldVehicle();
    void AddArrowForce(float amount);
    void eject();

    // The end-of-launch watch for one physics step, `t` seconds after the launch with the
    // hip at `hipSpeed` (and at `hipAt`, when known); true when it ended the game (the step
    // stops there).
    bool endWatch(double t, float hipSpeed, std::optional<Vec3> hipAt = std::nullopt);

    static void reflect(TypeBuilder<Doll>& t);

    // Spring targets of the behaviour states, in the table's part order.
    struct SpringRow {
        const char* part;
        float groundDefend, flyUp, flyDownFirst, flyDownSecond;
    };
    static const std::vector<SpringRow>& springTable();

private:
    void OnPartHit(int32_t damage, DollPart* part);
    bool hardHit(const std::string& partName, int32_t damage) const;
    void OnPartBreak(int32_t damage, DollPart* part);
    void OnPartTear(DollPart* part);
    void simulateStep();
    bool nearVehicle();
    bool nearGround(float& hipSpeed, float& hipUpSpeed);
    bool running() const;
    Launch* launch() const;
    bool launched_ = false;
    float launchHipY_ = 0;  // the hip's height at the launch (the fall-out watch)
    std::vector<Collider*> near_;   // the state test's overlap results, reused every step
    // mainPiece's working lists, kept so the camera's question allocates nothing.
    mutable std::vector<DollPart*> pieceAll_, piece_;
    mutable std::vector<size_t> pieceGroup_, pieceSizes_;
};

}  // namespace td
