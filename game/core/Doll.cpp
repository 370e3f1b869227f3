/*
 * Keeps the doll's current pose, hands the doll over to the launch and judges when that launch has
 * ended. A pose is a prefix plus an index: loadPose sets both, while nextPose and prevPose step
 * the index within the prefix. StartSimulate switches the animator off and stamps the launch time,
 * and endWatch turns the launch's age and the hip's speed into count-down or end calls on the
 * controller that start stored.
 */
#include "game/core/Doll.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "game/core/DollAnima.h"
#include "game/core/GameController.h"
#include "game/core/GameData.h"
#include "game/objects/Vehicle.h"

namespace td {

TD_REGISTER_COMPONENT(Doll)

void Doll::reflect(TypeBuilder<Doll>& t) {
    t.field("mainColor", &Doll::mainColor)
        .field("alterColor", &Doll::alterColor)
        .field("partBreakForce", &Doll::partBreakForce)
        .field("partJointBreakForce", &Doll::partJointBreakForce)
        .field("minDamage", &Doll::minDamage)
        .field("pushForce", &Doll::pushForce)
        .field("pushStart", &Doll::pushStart)
        .field("pushEnd", &Doll::pushEnd)
        .field("Holders", &Doll::Holders)
        .field("relaxVelocity", &Doll::relaxVelocity)
        .field("flyDownPhaseTime", &Doll::flyDownPhaseTime)
        .field("springForce", &Doll::springForce)
        .field("holderBreakForce", &Doll::holderBreakForce)
        .field("allowSound", &Doll::allowSound)
        .field("savedPrefix", &Doll::savedPrefix)
        .field("dollCustomFace", &Doll::dollCustomFace)
        .field("dollFace", &Doll::dollFace);
}

void Doll::awake() { anima.reset(getComponent<DollAnima>()); }

void Doll::start() {
    isGrounded = true;
    onVehicle = false;
    state = DOLL_SIMULATE_STATE::RELAX;
    gc.reset(GameController::instance);
}

// Depth-first search with its own stack. Children are pushed in reverse, so the first child is
// visited first and, among equal names, the first in hierarchy order wins; the root itself is
// never returned.
GameObject* Doll::findPartObject(const std::string& name) const {
    std::vector<Transform*> stack{transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t != transform() && t->gameObject()->name == name) return t->gameObject();
        const auto& kids = t->children();
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back(*k);
    }
    return nullptr;
}

Transform* Doll::transformToFollow() const {
    GameObject* g = findPartObject("Spine");
    return g ? g->transform() : nullptr;
}

// ---------------- poses ----------------

void Doll::loadPose(const std::string& prefix) {
    // Tested before savedPrefix is overwritten: the same prefix keeps the current pose, a new one
    // starts at 0.
    if (prefix != savedPrefix) currentPose = 0;
    savedPrefix = prefix;
    if (anima) anima->playPose(prefix, currentPose);
}

void Doll::loadPose(const std::string& prefix, int32_t index) {
    // The index counts only when the prefix is already the saved one.
    currentPose = prefix != savedPrefix ? 0 : index;
    savedPrefix = prefix;
    if (anima) anima->playPose(prefix, currentPose);
}

void Doll::nextPose() {
    if (!anima) return;
    ++currentPose;
    if (!anima->checkHasPose(savedPrefix, currentPose)) currentPose = 0;
    anima->playPose(savedPrefix, currentPose);
}

void Doll::prevPose() {
    if (!anima) return;
    --currentPose;
    // Stepping back from 0 gives -1, which has no pose, so the index wraps to the last one: with 3
    // poses, 3 - 1 = 2.
    if (!anima->checkHasPose(savedPrefix, currentPose)) currentPose = anima->getMaxPose(savedPrefix) - 1;
    anima->playPose(savedPrefix, currentPose);
}

// Plays a random pose without touching savedPrefix or currentPose, so prevPose afterwards
// continues from the stored pose.
void Doll::nextPoseEditor(int32_t) {
    if (!anima) return;
    int32_t index = Random::range(0, 3);
    const auto& prefixes = GameDataEditorMode::prefixPoseNotDefault;
    const std::string& prefix = prefixes[Random::range(0, static_cast<int>(prefixes.size()) - 1)];
    log::info(prefix + " " + std::to_string(index));
    if (!anima->checkHasPose(prefix, index)) index = 0;
    anima->playPose(prefix, index);
}

// ---------------- launch ----------------

void Doll::StartSimulate(float amount, Vehicle* vehicle) {
    if (anima) anima->disable();
    launched = true;
    holdingVehicle.reset(vehicle);
    if (vehicle) {
        vehicle->startEngine(amount, this);
        onVehicle = true;
    } else {
        // Without a vehicle the air time runs from the launch itself.
        startAirTime = Time::time();
    }
    startSimulateTime = Time::time();
}

void Doll::eject() {}

void Doll::SetFace(const std::string& texture, float aspectRatio) {
    if (dollCustomFace) dollCustomFace->setActive(!texture.empty());
    faceAspect = aspectRatio;
}

// ---------------- the end-of-launch watch ----------------

bool Doll::endWatch(double t, float hipSpeed) {
    GameController* c = gc.get();
    if (!c) return false;
    if (t > 90) {
        c->endGame(EndReason::TimeLimit);
        return true;
    }
    // The first second is left out, when a doll may still be slow from the start. At t = 5 a speed
    // of 3 starts the count-down, and a speed of 7 or more stops it.
    if (t > 1) {
        // A NaN speed counts as moving: a broken body never ends the launch early.
        if (hipSpeed < 7) c->startCountEndGame();
        else c->stopCountEndgame();
    }
    return false;
}

void Doll::fixedUpdate() {}

}  // namespace td
