#pragma once
// Builder of a saved editor map inside the gameplay scene. The map's level object
// is set in the scene; building the saved objects into it belongs to the editor and
// is not done yet: LoadPrefabInMap only records which map was asked for.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Level;

class PrefabMap : public Component {
    TD_COMPONENT(PrefabMap, Component)
public:
    Ref<Level> level;
    int32_t loadedMap = -1;

    void LoadPrefabInMap(int32_t mapId);

    static void reflect(TypeBuilder<PrefabMap>& t);
};

}  // namespace td
