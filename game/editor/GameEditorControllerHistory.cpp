// The controller's side of undo and redo: what the edit history reads of a placed object and
// how it puts one back, each through the controller's own steps and writes.
#include "engine/base/Log.h"
#include "game/editor/DragObjectMove.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/editor/GameEditorController.h"
#include "game/editor/ObjectChildren.h"

namespace td {

bool GameEditorController::captureObject(int32_t id, ObjectMapInfo& out) const {
    GameObject* g = id > 0 ? placed(id) : nullptr;
    if (!g) return false;
    out = recordOf(g);
    return true;
}

bool GameEditorController::restoreObject(const ObjectMapInfo& rec, bool write) {
    if (rec.idObject <= 0) return false;
    GameObject* g = placed(rec.idObject);
    if (!g) {
        // Made again as opening the map makes it, under its own object id (ids are never
        // handed out twice, so nothing else carries it).
        const int32_t item = rec.idClassified;
        if (item < 0 || item >= static_cast<int32_t>(items.size()) || !items[static_cast<size_t>(item)]) return false;
        g = instantiate(items[static_cast<size_t>(item)].get(), levelParent ? levelParent->transform() : nullptr);
        map_current.emplace_back(g);
        if (ObjectChildren* oc = identityOf(g)) {
            oc->idObjectInMap = rec.idObject;
            oc->idObject = item;
        }
        wire(g);
    }
    ObjectChildren* oc = identityOf(g);
    if (!oc) return false;
    oc->restore(rec);
    // Every kind keeps the directions it had (a flipped saw comes back flipped).
    oc->sawRotateHs = rec.sawRotate;
    oc->SetRotateSaw(rec.sawRotate);
    if (oc->fanHinge() && rec.quatRotate != 0) {
        oc->quatRotateHs = rec.quatRotate;
        oc->SetRotateQuat(rec.quatRotate);
    }
    if (write) GameDataEditorMode::WriteLevelMapEditor(recordOf(g), GameDataEditorMode::id_level_current);
    // The object put back is the selected one, with its buttons.
    id_active_object = rec.idObject;
    if (CheckCollision* cc = oc->objectCollision.get()) cc->isSelect = true;
    ActiveMask(rec.idObject);
    DisableMask(rec.idObject);
    return true;
}

bool GameEditorController::removeObject(int32_t id) {
    if (!placed(id)) return false;
    id_active_object = id;
    DeleteItem();
    id_active_object = 0;
    return true;
}

void GameEditorController::flipObject(int32_t id) {
    if (!placed(id)) return;
    id_active_object = id;
    RotateItem();
    ActiveMask(id);
    DisableMask(id);
}

Vec3 GameEditorController::dollPosition() const {
    GameObject* d = doll();
    return d ? d->transform()->position() : Vec3(0, 0, 0);
}

void GameEditorController::setDollPosition(Vec3 p) {
    if (GameObject* d = doll(); d && isFinite(p)) d->transform()->setPosition({p.x, p.y, 0});
}

}  // namespace td
