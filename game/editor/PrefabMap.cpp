/*
 * Binds the level field by name and keeps the id of the last map asked for.
 */
#include "game/editor/PrefabMap.h"

#include "engine/base/Log.h"
#include "game/objects/Level.h"

namespace td {

TD_REGISTER_COMPONENT(PrefabMap)

void PrefabMap::reflect(TypeBuilder<PrefabMap>& t) { t.field("level", &PrefabMap::level); }

void PrefabMap::LoadPrefabInMap(int32_t mapId) {
    loadedMap = mapId;
    log::info("Load map " + std::to_string(mapId));
}

}  // namespace td
