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

class Prop;
class PropPlacer;

// What a prop slot asks of the launch that owns it (the game controller, which sits
// above the objects): the prop list for this slot, and placing a prop in it.
class PropHost {
public:
    // The scene's live host, or nullptr.
    static inline PropHost* current = nullptr;
    virtual ~PropHost() = default;
    virtual void chooseProp(PropPlacer* placer) = 0;
    virtual void placeProp(int32_t id, PropPlacer* placer) = 0;
};

class PropPlacer : public Component {
    TD_COMPONENT(PropPlacer, Component)
public:
    Ref<Prop> currentProp;
    Ref<Component> gameController;  // the host that was live when the slot woke (a PropHost)

    void awake() override;
    void Choose();
    void PlaceProp(Prop* p);
    void RemoveProp();
    void ResetProp();
    void Show();
    void Hide();

    static void reflect(TypeBuilder<PropPlacer>& t);

private:
    PropHost* host() const;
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
    // Lists the slot objects (for the camera, which shows them while placing).
    void exportPropPlacers(std::vector<Ref<GameObject>>& out) const;
    void clearProps();

    static void reflect(TypeBuilder<Level>& t);
};

// An obstacle group whose direct children are scattered over the current level's bounds.
class RandomHexagon : public Component {
    TD_COMPONENT(RandomHexagon, Component)
public:
    // Nothing moves without a level.
    void Reposition(const Level* level);
};

}  // namespace td
