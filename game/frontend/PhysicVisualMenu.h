#pragma once
// The menu's decorative launch: a doll (on a random vehicle when there are vehicle
// templates, else on foot) launched in fast motion behind the menu. It scores nothing;
// it is pure physics.
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Doll;
class Vehicle;

class PhysicVisualMenu : public Component {
    TD_COMPONENT(PhysicVisualMenu, Component)
public:
    Ref<Doll> doll;
    Ref<Vehicle> vehicle;
    std::vector<Ref<GameObject>> spawnableVehiclePrefabs;
    // Time scale of the fast motion.
    float fastTime = 4;
    // How far above the doll the camera keeps its centre (world units).
    static constexpr float kFollowAbove = 1.5f;

    static void reflect(TypeBuilder<PhysicVisualMenu>& t);

    void start() override;
    void startSimulate();
    // The camera drifts after the doll, so the launch stays in view behind the menu.
    void lateUpdate() override;
    Ref<GameObject> followCamera;
    // The launch ran (time went fast).
    bool launched() const { return launched_; }

private:
    bool launched_ = false;
    float startX_ = 0, startY_ = 0;
};

}  // namespace td
