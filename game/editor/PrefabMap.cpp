/*
 * Fills the scene with the objects of one saved map. LoadPrefabInMap fetches the stored records
 * and hands them to LoadObjects, which clears the previous build and calls build for each record
 * that still exists. What was made is kept in two parallel lists, so DeleteMap can remove it
 * before the next load.
 */
#include "game/editor/PrefabMap.h"

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "engine/physics/Joint.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/objects/Level.h"
#include "game/objects/Saw.h"

namespace td {

TD_REGISTER_COMPONENT(PrefabMap)

void PrefabMap::reflect(TypeBuilder<PrefabMap>& t) {
    t.field("level", &PrefabMap::level).field("maps", &PrefabMap::maps).field("loadedMap", &PrefabMap::loadedMap);
}

std::string PrefabMap::resourcePath(int32_t itemId) { return "Item/Item" + std::to_string(itemId); }

void PrefabMap::DeleteMap() {
    // An entry may already be null when its object was destroyed elsewhere; both lists are emptied
    // together to keep their indexes matched.
    for (const Ref<GameObject>& g : maps)
        if (g) destroy(g.get());
    maps.clear();
    built.clear();
}

GameObject* PrefabMap::build(const ObjectMapInfo& r, int32_t mapId, int recordNo) {
    const std::string path = resourcePath(r.idClassified);
    // The resource is looked up only for ids from 0 up; a negative or unknown id costs this one
    // object, not the whole map.
    GameObject* templ = r.idClassified >= 0 && Resources::exists(path) ? Resources::load(path) : nullptr;
    if (!templ) {
        log::error("Map " + std::to_string(mapId) + ": object record " + std::to_string(recordNo) + " (idObject " +
                   std::to_string(r.idObject) + ") skipped: item id " + std::to_string(r.idClassified) + " is unknown");
        return nullptr;
    }
    GameObject* g = instantiate(templ, r.posObject, rotationZ(r.rotObject.z));
    g->transform()->setParent(transform(), true);
    // Applied after parenting, so the stored scale ends up as the local scale under this object.
    const Vec3 s = r.scaleObject;
    switch (r.idClassified) {
        case 0: g->transform()->setLocalScale(s * kGroundScale); break;
        case 1: break;  // as the resource has it
        case 5: g->transform()->setLocalScale(s * kItem5Scale); break;
        case 11:
            if (auto* h = g->getComponentInChildren<HingeJoint>(true)) {
                h->useMotor = true;
                // The stored direction is a sign on the speed: -1 gives -300, 1 gives 300. The fan
                // keeps its resource's scale.
                h->motor.targetVelocity = static_cast<float>(r.quatRotate) * kFanSpeed;
                h->motor.force = kFanForce;
                h->motor.freeSpin = true;
            }
            break;
        default:
            if (r.idClassified == 6)
                if (auto* saw = g->getComponentInChildren<Saw>(true)) saw->rotateSide = r.sawRotate;
            g->transform()->setLocalScale(s);
            break;
    }
    return g;
}

void PrefabMap::LoadPrefabInMap(int32_t mapId) { LoadObjects(mapId, GameDataEditorMode::GetLevelEditorMap(mapId)); }

void PrefabMap::LoadObjects(int32_t mapId, const std::vector<ObjectMapInfo>& records) {
    DeleteMap();
    loadedMap = mapId;
    int recordNo = 0;
    for (const ObjectMapInfo& r : records) {
        // Counted before the skip, so the number in an error is the record's place in the list,
        // starting at 1, even after removed records.
        ++recordNo;
        if (!r.isExist) continue;
        log::info("Item id " + std::to_string(r.idClassified));
        if (GameObject* g = build(r, mapId, recordNo)) {
            maps.emplace_back(g);
            built.push_back({r.idObject, r.idClassified});
        }
    }
}

}  // namespace td
