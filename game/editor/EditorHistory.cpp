/*
 * Records editor edits as before and after states and replays them in either direction through the
 * scene's EditorHost. Palette and key operations are wrapped: the state is read, the host does the
 * work, and the state is read again to see whether anything really changed. Moves, turns and
 * scales arrive instead as a begin and end pair of gesture events, matched by item root in open_.
 * Finished edits go onto done_; undo and redo pass them between done_ and undone_.
 */
#include "game/editor/EditorHistory.h"

#include "game/editor/DragObjectMove.h"
#include "game/editor/EditorHost.h"
#include "game/editor/GameDataEditorMode.h"

namespace td {

TD_REGISTER_COMPONENT(EditorHistory)

void EditorHistory::awake() {
    instance = this;
    began_ = EditorGestures::onBegin.subscribe([this](GameObject* g) { gestureBegan(g); });
    ended_ = EditorGestures::onEnd.subscribe([this](GameObject* g) { gestureEnded(g); });
}

void EditorHistory::onDestroy() {
    if (instance == this) instance = nullptr;
}

void EditorHistory::update() {
    // Polled each frame, so a change of map drops both stacks and any gesture still under way.
    if (map_ != GameDataEditorMode::id_level_current) {
        map_ = GameDataEditorMode::id_level_current;
        Clear();
    }
}

void EditorHistory::Clear() {
    done_.clear();
    undone_.clear();
    open_.clear();
}

// A 51st edit pushes out the oldest. Whatever was undone is forgotten, since it no longer follows
// from the state the new edit leaves.
void EditorHistory::push(Edit e) {
    done_.push_back(std::move(e));
    if (done_.size() > kLimit) done_.erase(done_.begin());
    undone_.clear();
}

// The doll gives 0 with isDoll set; an item gives its id in the map; a null root or one without a
// move component gives -1.
int32_t EditorHistory::idOf(GameObject* root, bool& isDoll) {
    isDoll = false;
    if (!root) return -1;
    if (root->getComponentInChildren<CheckCollisonDoll>(true) || root->getComponentInParent<CheckCollisonDoll>()) {
        isDoll = true;
        return 0;
    }
    const auto* m = root->getComponent<DragObjectMove>();
    if (!m) m = root->getComponentInChildren<DragObjectMove>(true);
    return m ? m->idObjectInMap() : -1;
}

void EditorHistory::gestureBegan(GameObject* root) {
    EditorHost* host = sceneLink<EditorHost>(*this);
    // Gestures raised while an undo or redo is being applied must not be recorded as new edits.
    if (!host || applying_ || !root) return;
    bool isDoll = false;
    const int32_t id = idOf(root, isDoll);
    Edit e;
    if (isDoll) {
        e.kind = Edit::DollMove;
        e.dollPosBefore = host->dollPosition();
    } else {
        e.kind = Edit::Transform;
        // With no entry opened here, the matching end finds nothing and records nothing.
        if (id <= 0 || !host->captureObject(id, e.before)) return;
    }
    open_[root] = e;
}

void EditorHistory::gestureEnded(GameObject* root) {
    EditorHost* host = sceneLink<EditorHost>(*this);
    auto it = open_.find(root);
    if (it == open_.end()) return;
    Edit e = it->second;
    // Taken out before the host check, so that no path leaves a stale entry for this root.
    open_.erase(it);
    if (!host) return;
    if (e.kind == Edit::DollMove) {
        e.dollPosAfter = host->dollPosition();
        if (e.dollPosAfter != e.dollPosBefore) push(e);
        return;
    }
    if (!host->captureObject(e.before.idObject, e.after)) return;
    if (!(e.after == e.before)) push(e);  // a press that moved nothing is no edit
}

void EditorHistory::CreatItem(int32_t id) {
    EditorHost* host = sceneLink<EditorHost>(*this);
    if (!host) return;
    const int32_t before = host->activeObject();
    host->CreatItem(id);
    const int32_t made = host->activeObject();
    Edit e;
    e.kind = Edit::Create;
    // The host reports no result, so a creation is recognised by the active object changing: 4
    // before and 7 after means 7 was made, while 4 and 4 records nothing.
    if (made > 0 && made != before && host->captureObject(made, e.after)) push(e);
}

void EditorHistory::DuplicateItem() {
    EditorHost* host = sceneLink<EditorHost>(*this);
    if (!host) return;
    const int32_t before = host->activeObject();
    host->DuplicateItem();
    const int32_t made = host->activeObject();
    Edit e;
    e.kind = Edit::Create;
    if (made > 0 && made != before && host->captureObject(made, e.after)) push(e);
}

void EditorHistory::DeleteItem() {
    EditorHost* host = sceneLink<EditorHost>(*this);
    if (!host) return;
    Edit e;
    e.kind = Edit::Delete;
    const int32_t id = host->activeObject();
    // The record has to be captured before the deletion, as it is what an undo restores.
    const bool known = id > 0 && host->captureObject(id, e.before);
    host->DeleteItem();
    ObjectMapInfo still;
    // Only a deletion that took effect is remembered: the object must no longer be capturable.
    if (known && !host->captureObject(id, still)) push(e);
}

void EditorHistory::RotateItem() {
    EditorHost* host = sceneLink<EditorHost>(*this);
    if (!host) return;
    Edit e;
    e.kind = Edit::Flip;
    const int32_t id = host->activeObject();
    const bool known = id > 0 && host->captureObject(id, e.before);
    host->RotateItem();
    // An item that the rotate operation leaves unchanged adds no edit.
    if (known && host->captureObject(id, e.after) && !(e.after == e.before)) push(e);
}

void EditorHistory::AddDoll(int32_t id) {
    EditorHost* host = sceneLink<EditorHost>(*this);
    if (!host) return;
    Edit e;
    e.kind = Edit::Doll;
    e.dollBefore = host->dollIndex();
    e.dollPosBefore = host->dollPosition();
    host->AddDoll(id);
    e.dollAfter = host->dollIndex();
    e.dollPosAfter = host->dollPosition();
    if (e.dollAfter != e.dollBefore || e.dollPosAfter != e.dollPosBefore) push(e);
}

void EditorHistory::apply(const Edit& e, bool forward) {
    EditorHost* host = sceneLink<EditorHost>(*this);
    if (!host) return;
    // Makes gestureBegan() ignore events raised by the host calls below.
    applying_ = true;
    switch (e.kind) {
        case Edit::Create:
            if (forward)
                host->restoreObject(e.after, true);
            else
                host->removeObject(e.after.idObject);
            break;
        case Edit::Delete:
            if (forward)
                host->removeObject(e.before.idObject);
            else
                host->restoreObject(e.before, true);
            break;
        case Edit::Transform: host->restoreObject(forward ? e.after : e.before, false); break;
        // A flip is its own inverse, so both directions make the same call.
        case Edit::Flip: host->flipObject(e.before.idObject); break;
        case Edit::Doll:
            // The doll is changed first and placed second, so the recorded position is the one
            // that stands.
            host->AddDoll(forward ? e.dollAfter : e.dollBefore);
            host->setDollPosition(forward ? e.dollPosAfter : e.dollPosBefore);
            break;
        case Edit::DollMove: host->setDollPosition(forward ? e.dollPosAfter : e.dollPosBefore); break;
    }
    applying_ = false;
}

bool EditorHistory::Undo() {
    if (done_.empty()) return false;
    Edit e = done_.back();
    done_.pop_back();
    apply(e, false);
    // Moved across directly, because push() would clear the edits waiting for redo.
    undone_.push_back(std::move(e));
    return true;
}

bool EditorHistory::Redo() {
    if (undone_.empty()) return false;
    Edit e = undone_.back();
    undone_.pop_back();
    apply(e, true);
    // Skips push() for the same reason. The limit still holds: undo and redo only pass edits
    // between the stacks, so together they never exceed 50.
    done_.push_back(std::move(e));
    return true;
}

}  // namespace td
