#include "game/editor/ExampleMap.h"

#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/editor/ObjectChildren.h"

namespace td {

TD_REGISTER_COMPONENT(LoadExampleMap)
TD_REGISTER_COMPONENT(ExampleMap)

void LoadExampleMap::LoadExample() {
    if (GameDataEditorMode::isLoadMapExample() == 1) return;
    // Set first, so an interruption between the two never writes a second example.
    GameDataEditorMode::setIsLoadMapExample(1);
    // Maps already in the folder (copied in before the first visit) make the gallery
    // something to look at: the example would only take the top of their list.
    for (const LevelEditor& e : GameDataEditorMode::GetLevelEditor())
        if (!e.isDelete) {
            log::info("Example map not written: the player's maps are already here");
            return;
        }
    if (!map1) return;
    GameObject* copy = instantiate(map1.get(), Vec3(0, 0, 0), Quat(1, 0, 0, 0));
    // The template stands for a tenth of a second; the gallery covers it meanwhile.
    copy->setActive(false);
    destroy(copy);
}

void ExampleMap::reflect(TypeBuilder<ExampleMap>& t) {
    t.field("listObjectChildren", &ExampleMap::listObjectChildren)
        .field("nameMap", &ExampleMap::nameMap)
        .field("idLevelCurrent", &ExampleMap::idLevelCurrent);
}

void ExampleMap::awake() {
    SaveLevel();
    SaveDataMap();
}

void ExampleMap::SaveLevel() {
    LevelEditor r;
    r.id = GameDataEditorMode::nextMapId();
    r.isDelete = false;
    r.canPlay = true;
    r.name = nameMap;
    r.bestScore = 0;
    r.doll = ObjectDoll::Doll0;
    if (!listObjectChildren.empty() && listObjectChildren[0]) {
        const Vec3 p = listObjectChildren[0]->transform()->position();
        r.posDoll = p;
        r.posCamera = {p.x, p.y, -10};
    }
    GameDataEditorMode::WriteLevelEditor(r);
    idLevelCurrent = r.id;
}

void ExampleMap::SaveDataMap() {
    if (idLevelCurrent <= 0) idLevelCurrent = GameDataEditorMode::nextMapId();
    std::vector<ObjectMapInfo> records;
    int32_t counter = 1;
    for (const Ref<ObjectChildren>& oc : listObjectChildren) {
        if (!oc || oc->idObject == -1) continue;
        oc->placeHandles();
        ObjectMapInfo r;
        r.idObject = counter;
        r.isExist = true;
        r.idClassified = oc->idObject;
        r.objectmap = oc->object_in_map();
        r.SetTransformObject(*oc);
        records.push_back(r);
        oc->idObjectInMap = counter;
        ++counter;
    }
    GameDataEditorMode::WriteLevelMapEditor(records, idLevelCurrent);
    GameDataEditorMode::setLevelCurrent(idLevelCurrent + 1);
}

}  // namespace td
