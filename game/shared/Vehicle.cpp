#include "game/shared/Vehicle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/shared/GameParticlesManager.h"
#include "game/shared/GameTimeManager.h"
#include "game/shared/Launch.h"
#include "game/shared/ProgressLink.h"

namespace td {

TD_REGISTER_COMPONENT(VehiclePart)
TD_REGISTER_COMPONENT(VehicleWheel)
TD_REGISTER_COMPONENT(Vehicle)

void Vehicle::reflect(TypeBuilder<Vehicle>& t) {
    t.field("breakForce", &Vehicle::breakForce)
        .field("breakTorque", &Vehicle::breakTorque)
        .field("targetVelocity", &Vehicle::targetVelocity)
        .field("force", &Vehicle::force)
        .field("prefix", &Vehicle::prefix)
        .field("holdMultiple", &Vehicle::holdMultiple)
        .field("vehicleEngine", &Vehicle::vehicleEngine)
        .field("vehicleAudioPrefab", &Vehicle::vehicleAudioPrefab)
        .field("minDamageToSound", &Vehicle::minDamageToSound)
        .field("allowSound", &Vehicle::allowSound);
}

// ---------------- parts ----------------

int64_t VehiclePart::breakScore(float breakForce, float mass) {
    // Forces up to 1.1e9 leave v at 0, so mass alone scores: mass 40 gives 0.25 * 40 * 100 = 1000.
    // A force of 1.2e9 makes v 10, and the same part scores (20 + 10) * 100 = 3000.
    const double v = std::max(static_cast<double>(breakForce) / 10000000.0 - 110.0, 0.0);
    const double points = (2 * v + 0.25 * mass) * 100;
    // A NaN force gets through the max above, which returns its first argument when the comparison
    // fails, so it is caught here and scores 0.
    return std::isfinite(points) ? roundHalfEven(points) : 0;
}

void VehiclePart::setVehiclePart(float bf, float bt, Vehicle* owner) {
    vehicle.reset(owner);
    // Cleared first so that a second call does not list the sprites twice. Only direct children
    // are searched.
    listSprite.clear();
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (auto* s = t->getChild(i)->gameObject()->getComponent<SpriteRenderer>()) listSprite.emplace_back(s);
    partJoint.reset(getComponent<Joint>());
    rigidbody.reset(getComponent<Rigidbody>());
    if (rigidbody) rigidbody->setMaxAngularVelocity(20);
    if (partJoint) {
        partJoint->breakForce = bf;
        partJoint->breakTorque = bt;
    }
    Transform* p = t->parent();
    // A core part hangs from a parent without a joint, or from none. This has to be read from the
    // template's own hierarchy: once releaseParts has put every part under the root, the parent no
    // longer tells them apart.
    corePart = !p || !p->gameObject()->getComponent<Joint>();
}

void VehiclePart::setAudioComponent(GameObject* audioCopy) {
    if (!audioCopy) return;
    Transform* at = audioCopy->transform();
    // The order of the prefab's children matters: the first is the hit sound, the second the crash
    // sound. A missing one leaves its reference empty and that sound is skipped.
    if (at->childCount() > 0) hitAudio.reset(at->getChild(0)->gameObject()->getComponent<AudioSource>());
    if (at->childCount() > 1) crashAudio.reset(at->getChild(1)->gameObject()->getComponent<AudioSource>());
}

void VehiclePart::ChangePitch(float pitch) {
    // Both sources are needed; a part with just one keeps its pitch when the time scale changes.
    if (!hitAudio || !crashAudio) return;
    hitAudio->setPitch(pitch);
    crashAudio->setPitch(pitch);
}

bool VehiclePart::soundAllowed() const {
    const Vehicle* v = vehicle.get();
    return v && v->allowSound && progress_link::soundOn();
}

void VehiclePart::onJointBreak(float breakForce) {
    Vehicle* v = vehicle.get();
    if (!v) return;
    if (corePart) v->stopEngine();
    ++v->totalBreaks;
    if (GameParticlesManager::instance) GameParticlesManager::instance->showGearParticle(transform()->position());
    const int64_t points = breakScore(breakForce, rigidbody ? rigidbody->mass() : 0);
    if (Launch* l = launchOf(*this)) l->score.addScore(points, SCORE_TYPE::VEHICLE);
    v->OnPartBreak(gameObject()->name, breakForce, points);
    if (crashAudio && soundAllowed()) crashAudio->play();
}

void VehiclePart::onCollisionEnter(const Collision& c) {
    GroundDetector::onCollisionEnter(c);
    const float speed = glm::length(c.relativeVelocity());
    // The limit itself stays silent; the speed must exceed it. The finite check keeps an infinite
    // speed from counting as a hit.
    if (std::isfinite(speed) && speed > minDamageToSound && hitAudio && soundAllowed()) hitAudio->play();
}

// Vehicle::awake tests this reference right after addComponent, so it has to be filled here and
// not in a later step.
void VehicleWheel::awake() { wheelHingeJoint.reset(getComponent<HingeJoint>()); }

void VehicleWheel::startWheel(float tv, float f, float amount) {
    if (!wheelHingeJoint) return;
    // The launch power scales speed and force alike: a target of 800 and a force of 200 at amount
    // 0.5 become 400 and 100.
    wheelHingeJoint->motor.targetVelocity = tv * amount;
    wheelHingeJoint->motor.force = f * amount;
    wheelHingeJoint->motor.freeSpin = true;
    wheelHingeJoint->useMotor = true;
}

void VehicleWheel::stopWheel() {
    if (wheelHingeJoint) wheelHingeJoint->useMotor = false;
}

// ---------------- the vehicle ----------------

void Vehicle::awake() {
    parts.clear();
    const std::string who = itemName.empty() ? gameObject()->name : itemName;
    for (Rigidbody* rb : gameObject()->getComponentsInChildren<Rigidbody>()) {
        GameObject* g = rb->gameObject();
        if (g->compareTag("CustomItem")) continue;
        // Case matters and the position does not: "FrontWheel2" is a wheel, "wheel" is a plain
        // part.
        const bool wheel = g->name.find("Wheel") != std::string::npos;
        VehiclePart* part = wheel ? g->addComponent<VehicleWheel>() : g->addComponent<VehiclePart>();
        part->minDamageToSound = minDamageToSound;
        if (wheel && !static_cast<VehicleWheel*>(part)->wheelHingeJoint)
            log::error("Vehicle " + who + ": wheel " + g->name + " has no hinge joint; it will not be driven");
        // The order found is kept, and the first part has a special role: its AudioSource becomes
        // the engine sound and PartToPush returns it.
        parts.emplace_back(part);
        if (vehicleAudioPrefab) {
            GameObject* audio = instantiate(vehicleAudioPrefab.get(), g->transform());
            audio->transform()->setLocalPosition({0, 0, 0});
            part->setAudioComponent(audio);
        }
    }
    if (parts.empty()) {
        log::error("Vehicle " + who + " has no rigid body; it launches as scenery");
        return;
    }
    // Leaving here keeps engineAudio empty, which is what makes update and stopEngine pass over
    // the sound.
    if (!allowSound) return;
    engineAudio.reset(parts.front()->getComponent<AudioSource>());
    if (engineAudio) {
        engineAudio->setClip(vehicleEngine);
        if (progress_link::soundOn()) engineAudio->play();
    }
}

bool Vehicle::checkRange(const char* field, float& value, float lo, float hi, float fallback, const char* then) {
    if (std::isfinite(value) && value >= lo && value <= hi) return true;
    std::ostringstream s;
    // The template's own name, without the mark its copies carry.
    std::string name = gameObject()->name;
    if (const size_t clone = name.rfind("(Clone)"); clone != std::string::npos && clone + 7 == name.size())
        name.erase(clone);
    const std::string who = itemName.empty() || itemName == name ? name : itemName + " (" + name + ")";
    s << "Vehicle " << who << ": " << field << " " << value << " is outside " << lo << " .. " << hi << "; " << then;
    log::error(s.str());
    value = fallback;
    return false;
}

void Vehicle::checkFields() {
    if (fieldsChecked) return;
    fieldsChecked = true;
    constexpr float inf = std::numeric_limits<float>::infinity();
    // A negative (or NaN) break force would break every part at the first step, before the
    // launch, and the launch would score nothing.
    if (!(breakForce >= 0)) checkRange("breakForce", breakForce, 0, inf, inf, "its parts never break");
    if (!(breakTorque >= 0)) checkRange("breakTorque", breakTorque, 0, inf, inf, "its parts never break");
    checkRange("targetVelocity", targetVelocity, -kMaxWheelSpeed, kMaxWheelSpeed, 0, "its wheels do not turn");
    checkRange("force", force, 0, kMaxMotorForce, 0, "its wheels do not turn");
    checkOwnFields();
}

void Vehicle::start() {
    checkFields();
    for (auto& p : parts)
        if (p) p->setVehiclePart(breakForce, breakTorque, this);
    if (GameTimeManager* tm = GameTimeManager::instance)
        tm->OnGameTimeChange.subscribe(this, [this](float s) { OnGameTimeChange(s); });
}

void Vehicle::update() {
    if (!engineAudio || !running) return;
    timeRun += Time::deltaTime();
    // The pitch starts at 1 and climbs by 1 for each second of running, reaching its ceiling of 5
    // after 4 seconds.
    engineAudio->setPitch(std::clamp(timeRun + 1.0f, 0.0f, 5.0f));
}

void Vehicle::OnGameTimeChange(float timeScale) {
    for (auto& p : parts)
        if (p) p->ChangePitch(timeScale);
}

// 1.7 becomes 1 and -0.2 becomes 0, but infinity becomes 0 and not 1, as it fails the finite test
// before the clamp.
float Vehicle::saneAmount(float amount) { return std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f; }

void Vehicle::releaseParts() {
    // Two passes, so that the whole tree is rearranged before the first body is handed to physics.
    for (auto& p : parts)
        if (p) p->transform()->setParent(transform(), true);
    for (auto& p : parts)
        if (p && p->rigidbody) p->rigidbody->setKinematic(false);
}

void Vehicle::startEngine(float amount, Doll*) {
    amount = saneAmount(amount);
    releaseParts();
    // Rebuilt at each start, so a repeated call does not drive a wheel twice. Until the first
    // start the list is empty and stopEngine has no motor to switch off.
    wheels.clear();
    for (auto& p : parts)
        if (auto* w = dynamic_cast<VehicleWheel*>(p.get())) wheels.emplace_back(w);
    for (auto& w : wheels)
        if (w) w->startWheel(targetVelocity, force, amount);
    running = true;
}

void Vehicle::stopEngine() {
    for (auto& w : wheels)
        if (w) w->stopWheel();
    if (engineAudio) engineAudio->stop();
    running = false;
}

}  // namespace td
