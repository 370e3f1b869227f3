#include "game/shared/Vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Time.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "game/shared/GameParticlesManager.h"
#include "game/shared/Launch.h"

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
        .field("allowSound", &Vehicle::allowSound);
}

// ---------------- parts ----------------

int64_t VehiclePart::breakScore(float breakForce, float mass) {
    const double v = std::max(static_cast<double>(breakForce) / 10000000.0 - 110.0, 0.0);
    const double points = (2 * v + 0.25 * mass) * 100;
    return std::isfinite(points) ? roundHalfEven(points) : 0;
}

void VehiclePart::setVehiclePart(float bf, float bt, Vehicle* owner) {
    vehicle.reset(owner);
    partJoint.reset(getComponent<Joint>());
    rigidbody.reset(getComponent<Rigidbody>());
    if (rigidbody) rigidbody->setMaxAngularVelocity(20);
    if (partJoint) {
        partJoint->breakForce = bf;
        partJoint->breakTorque = bt;
    }
    Transform* p = transform()->parent();
    corePart = !p || !p->gameObject()->getComponent<Joint>();
}

void VehiclePart::onJointBreak(float breakForce) {
    Vehicle* v = vehicle.get();
    if (!v) return;
    if (corePart) v->stopEngine();
    ++v->totalBreaks;
    if (GameParticlesManager::instance) GameParticlesManager::instance->showGearParticle(transform()->position());
    if (Launch::current)
        Launch::current->score.addScore(breakScore(breakForce, rigidbody ? rigidbody->mass() : 0),
                                                 SCORE_TYPE::VEHICLE);
}

void VehicleWheel::awake() { wheelHingeJoint.reset(getComponent<HingeJoint>()); }

void VehicleWheel::startWheel(float tv, float f, float amount) {
    if (!wheelHingeJoint) return;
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
    for (Rigidbody* rb : gameObject()->getComponentsInChildren<Rigidbody>()) {
        GameObject* g = rb->gameObject();
        if (g->compareTag("CustomItem")) continue;
        VehiclePart* part = g->name.find("Wheel") != std::string::npos ? g->addComponent<VehicleWheel>()
                                                                      : g->addComponent<VehiclePart>();
        parts.emplace_back(part);
    }
}

void Vehicle::start() {
    for (auto& p : parts)
        if (p) p->setVehiclePart(breakForce, breakTorque, this);
}

void Vehicle::update() {
    if (running) timeRun += Time::deltaTime();
}

void Vehicle::startEngine(float amount, Doll*) {
    for (auto& p : parts)
        if (p) p->transform()->setParent(transform(), true);
    wheels.clear();
    for (auto& p : parts) {
        if (!p) continue;
        if (p->rigidbody) p->rigidbody->setKinematic(false);
        if (auto* w = dynamic_cast<VehicleWheel*>(p.get())) wheels.emplace_back(w);
    }
    for (auto& w : wheels)
        if (w) w->startWheel(targetVelocity, force, amount);
    running = true;
}

void Vehicle::stopEngine() {
    for (auto& w : wheels)
        if (w) w->stopWheel();
    running = false;
}

}  // namespace td
