#pragma once
// Undo and redo of the last 50 edits of an editor visit: creating, duplicating and deleting
// items, moving, turning and scaling them (and moving the doll), changing the doll, flipping
// a saw or a fan. Each edit is done through the controller's own operations, and each undo
// and redo goes through them too, so the saved files change exactly as those operations
// change them: a creation's undo writes the object's tombstone, a deletion's undo writes the
// object's record back, a move's undo moves the item (moves reach the file at the next save,
// as a drag's do). The history lives with the editor scene and starts empty for each map.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/editor/EditorRecords.h"

namespace td {

class EditorHistory : public Component {
    TD_COMPONENT(EditorHistory, Component)
public:
    static inline EditorHistory* instance = nullptr;
    static constexpr size_t kLimit = 50;

    struct Edit {
        enum Kind { Create, Delete, Transform, Doll, DollMove, Flip } kind = Create;
        ObjectMapInfo before, after;  // the object's records (Create: after; Delete: before)
        int32_t dollBefore = 0, dollAfter = 0;
        Vec3 dollPosBefore{0, 0, 0}, dollPosAfter{0, 0, 0};
    };

    static void reflect(TypeBuilder<EditorHistory>&) {}
    void awake() override;
    void onDestroy() override;
    // Another map opened: its history starts empty.
    void update() override;

    // The palette's and the keys' operations, remembered.
    void CreatItem(int32_t id);
    void DuplicateItem();
    void DeleteItem();
    void RotateItem();
    void AddDoll(int32_t id);

    bool Undo();
    bool Redo();
    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    size_t size() const { return done_.size(); }
    // A new map opens: nothing of the last one can be undone.
    void Clear();

private:
    void push(Edit e);
    void apply(const Edit& e, bool forward);
    void gestureBegan(GameObject* root);
    void gestureEnded(GameObject* root);
    static int32_t idOf(GameObject* root, bool& isDoll);

    std::vector<Edit> done_, undone_;
    std::unordered_map<const GameObject*, Edit> open_;  // gestures under way, by item root
    bool applying_ = false;
    int32_t map_ = -1;
    Subscription began_, ended_;
};

}  // namespace td
