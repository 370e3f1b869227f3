#pragma once
// Builds a saved map inside the gameplay scene: the level that stands ready for editor maps
// (`level`) is the launch's level, and every stored object of the map is made from its
// gameplay resource "Item/Item<id>" at its stored place, turn and scale (item 0 scaled by 30,
// item 5 by 5, item 1 as the resource has it), a saw turning to its stored side and a fan's
// motor driven in its stored direction. Each spawn of the level builds the map afresh.
#include <cstdint>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/editor/EditorRecords.h"

namespace td {

class Level;

class PrefabMap : public Component {
    TD_COMPONENT(PrefabMap, Component)
public:
    Ref<Level> level;
    std::vector<Ref<GameObject>> maps;
    // What each of `maps` was built from (its object id and item id), in the same order.
    struct Built {
        int32_t idObject = 0, idClassified = 0;
    };
    std::vector<Built> built;
    int32_t loadedMap = -1;

    static constexpr float kGroundScale = 30;  // item 0
    static constexpr float kItem5Scale = 5;
    static constexpr float kFanSpeed = 300;
    static constexpr float kFanForce = 30000;

    void LoadPrefabInMap(int32_t mapId);
    // The same from records in memory (a replay's map), in their order.
    void LoadObjects(int32_t mapId, const std::vector<ObjectMapInfo>& records);
    void DeleteMap();
    // Makes one object from its record under this object; null when the item has no resource.
    GameObject* build(const ObjectMapInfo& r, int32_t mapId, int recordNo);
    // The gameplay resource path of an item.
    static std::string resourcePath(int32_t itemId);

    static void reflect(TypeBuilder<PrefabMap>& t);
};

}  // namespace td
