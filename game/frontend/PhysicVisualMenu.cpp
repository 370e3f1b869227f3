/*
 * Stages a launch behind the menu and moves the camera after it. start() puts the doll and a
 * randomly picked vehicle at one spot, mutes them and poses the doll to suit; 0.1 seconds later
 * startSimulate() speeds up the clock and launches. Until then lateUpdate() leaves the camera
 * where it is.
 */
#include "game/frontend/PhysicVisualMenu.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/base/Transform.h"
#include "game/shared/Doll.h"
#include "game/shared/Vehicle.h"

namespace td {

TD_REGISTER_COMPONENT(PhysicVisualMenu)

void PhysicVisualMenu::reflect(TypeBuilder<PhysicVisualMenu>& t) {
    t.field("doll", &PhysicVisualMenu::doll)
        .field("vehicle", &PhysicVisualMenu::vehicle)
        .field("spawnableVehiclePrefabs", &PhysicVisualMenu::spawnableVehiclePrefabs)
        .field("fastTime", &PhysicVisualMenu::fastTime);
}

void PhysicVisualMenu::start() {
    const Vec3 place(-80, -15, 0);
    Doll* d = doll.get();
    if (d) {
        d->transform()->setLocalPosition(place);
        d->allowSound = false;
    }
    std::vector<GameObject*> templates;
    // Empty references are dropped first, so the random pick is made among real templates only.
    for (const auto& r : spawnableVehiclePrefabs)
        if (r) templates.push_back(r.get());
    if (!templates.empty()) {
        GameObject* templ = templates[static_cast<size_t>(Random::range(0, static_cast<int>(templates.size())))];
        GameObject* copy = instantiate(templ, transform());
        copy->name = "MenuVehicle";
        copy->transform()->setLocalPosition(place);
        vehicle.reset(copy->getComponent<Vehicle>());
        if (Vehicle* v = vehicle.get()) v->allowSound = false;
        for (AudioSource* a : copy->getComponentsInChildren<AudioSource>(true)) a->stop();
    }
    if (d) d->loadPose(vehicle ? vehicle->prefix : std::string("NoVehicle"), 0);
    if (GameObject* cam = followCamera.get()) {
        startX_ = cam->transform()->position().x;
        startY_ = cam->transform()->position().y;
    }
    invoke([this] { startSimulate(); }, 0.1f);
}

void PhysicVisualMenu::lateUpdate() {
    GameObject* cam = followCamera.get();
    Doll* d = doll.get();
    Transform* target = d ? d->transformToFollow() : nullptr;
    if (!cam || !target || !launched_) return;
    Vec3 p = cam->transform()->position();
    const Vec3 t = target->position();
    // The camera's next position is computed from its current one, so a single non-finite value
    // would stay in it for good.
    if (!std::isfinite(t.x) || !std::isfinite(t.y)) return;
    // Real time: the fast motion must not make the camera jump.
    const float k = 1 - std::exp(-2.0f * Time::unscaledDeltaTime());
    // Aims 6 units ahead of the doll but never left of the starting view: with startX_ at -70 and
    // the doll at -80, max(-74, -70) holds -70 until the doll passes -76. At 60 frames a second k
    // is about 0.033, so each frame closes some 3% of the gap.
    p.x += (std::max(t.x + 6, startX_) - p.x) * k;
    // Up and down with the doll, which stays in the band between the titles and the
    // buttons with its ground under it: never a view into the dirt under the slope.
    p.y += (t.y + kFollowAbove - p.y) * k;
    cam->transform()->setPosition(p);
}

void PhysicVisualMenu::startSimulate() {
    // This scales the whole game's clock; MenuUIController::LoadLevel() puts it back to 1.
    Time::setTimeScale(fastTime);
    launched_ = true;
    if (Doll* d = doll.get()) {
        if (d->pushStart) d->pushStart->setActive(!vehicle);
        d->StartSimulate(Random::range(0.8f, 1.0f), vehicle.get());
    }
}

}  // namespace td
