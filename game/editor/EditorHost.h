#pragma once
// What the editor's touch gestures ask of the editor controller, and what they tell the
// rest of the editor. The controller implements the interface and installs itself as its
// scene's link (`sceneLink<EditorHost>(*this)` finds it); without one (a test's fixture) the
// gestures still move, turn and scale items but select nothing beyond the item itself.
#include <cstdint>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Math.h"
#include "game/editor/EditorRecords.h"

namespace td {

class GameObject;

class EditorHost {
public:
    virtual ~EditorHost() = default;

    // The object id of the selected object (`id_active_object`), written before its click
    // events fire; 0 for the doll.
    virtual void setActiveObject(int32_t id) = 0;
    // Deselects every object whose id differs from `id` (-1: everything).
    virtual void DisableMask(int32_t id) = 0;
    // Shows or hides the duplicate and delete buttons / the rotate button.
    virtual void ActiveBtn(bool active) = 0;
    virtual void ActiveBtnRotate(bool active) = 0;

    // What the palette asks (the controller's operations of the same names).
    virtual void CreatItem(int32_t /*id*/) {}
    virtual void AddDoll(int32_t /*id*/) {}
    virtual void DuplicateItem() {}
    virtual void DeleteItem() {}
    virtual void RotateItem() {}
    virtual void SaveGame() {}
    // True while some object overlaps another (the map cannot be played).
    virtual bool GetFlagCollider() { return false; }
    // The item templates by item id and the doll templates by doll index (null for a gap).
    virtual std::vector<GameObject*> itemTemplates() const { return {}; }
    virtual std::vector<GameObject*> dollTemplates() const { return {}; }

    // ---- for the edit history ----
    // `id_active_object`.
    virtual int32_t activeObject() const { return 0; }
    // The record a save would write for placed object `id`; false when it is not placed.
    virtual bool captureObject(int32_t /*id*/, ObjectMapInfo& /*out*/) const { return false; }
    // Puts object `rec.idObject` back as the record says: made again from its template when it
    // is gone (as opening a map makes it), its transform and directions restored; with
    // `write` its record is written as a creation writes it.
    virtual bool restoreObject(const ObjectMapInfo& /*rec*/, bool /*write*/) { return false; }
    // Removes placed object `id` as a deletion does (tombstone, overlaps cleared).
    virtual bool removeObject(int32_t /*id*/) { return false; }
    // Flips the saw or fan `id` as the rotate button does.
    virtual void flipObject(int32_t /*id*/) {}
    virtual int32_t dollIndex() const { return 0; }
    virtual Vec3 dollPosition() const { return {0, 0, 0}; }
    virtual void setDollPosition(Vec3 /*p*/) {}
};

// An editable object's identity card (the editor's `ObjectChildren` implements it): the
// gestures read the object's id in the map through it.
class EditableIdentity {
public:
    virtual ~EditableIdentity() = default;
    virtual int32_t objectIdInMap() const = 0;
};

// Raised by the gestures around every move, turn or scale of an object (the object's root),
// so the editor can remember the edit (undo) and refresh what follows the selection.
struct EditorGestures {
    static inline Event<GameObject*> onBegin;
    static inline Event<GameObject*> onEnd;
};

// The palette's snap toggle: moves land on a 0.5-unit grid and turns on 15 degrees.
struct EditorSnap {
    static inline bool enabled = false;
    static constexpr float kGrid = 0.5f;
    static constexpr float kDegrees = 15.0f;
};

}  // namespace td
