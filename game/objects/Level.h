#pragma once
// A level copy: spawn points, prop slots and the bounds of its scattered obstacles.
// The reset of arrows, turrets and boxing gloves comes with their own issue;
// ResetLevel resets what exists so far (the mission's start flag and the prop slots).
#include <string>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/UnlockMission.h"

namespace td {

class IngameCamera;
class Prop;
class GameController;

class PropPlacer : public Component {
    TD_COMPONENT(PropPlacer, Component)
public:
    Ref<Prop> currentProp;
    Ref<GameController> gameController;

    void awake() override;
    void Choose();
    void PlaceProp(Prop* p);
    void RemoveProp();
    void ResetProp();
    void Show();
    void Hide();

    static void reflect(TypeBuilder<PropPlacer>& t);
};

class Level : public Component {
    TD_COMPONENT(Level, Component)
public:
    int32_t levelID = 0;
    int32_t price = 0;
    std::string levelName;
    Vec3 noVehicleSpawn{0, 0, 0};
    Vec3 vehicleSpawn{0, 0, 0};
    Vec2 xBound{0, 0};
    Vec2 yBound{0, 0};
    UnlockMission specialUnlock;
    std::vector<Ref<PropPlacer>> placers;

    bool hasPlacers() const { return !placers.empty(); }

    void awake() override;
    void ResetLevel();
    void showPropPlacers();
    void hidePropPlacers();
    void exportPropPlacers(IngameCamera* camera);
    void clearProps();

    static void reflect(TypeBuilder<Level>& t);
};

// An obstacle group whose direct children are scattered over the current level's bounds.
class RandomHexagon : public Component {
    TD_COMPONENT(RandomHexagon, Component)
public:
    void Reposition();
};

}  // namespace td
