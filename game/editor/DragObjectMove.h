#pragma once
// Selecting and dragging placed items in the map editor, and the overlap bookkeeping that
// marks a map with overlapping items unplayable.
//
// A press on the map chooses one item: the one under the pointer whose position is nearest
// to the press (a press on the doll above the selected item reaches that item). Choosing it
// deselects the others, selects it and grabs it at the pressed point; while the pointer is
// held the item follows it at depth 0. A press on one of the editor's controls (a panel, a
// button, a palette entry, the zoom slider, a handle) moves nothing; a press where nothing
// lies deselects everything.
//
// Every item's footprint trigger keeps the names of the footprints it overlaps (a name once
// per entry, so two items of one template overlapping it count twice) and tints its mask red
// while any remain, green on the selected item once it is clear, hidden otherwise.
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class CheckCollision;
class Collider;
class SpriteRenderer;

class DragObjectMove : public Component {
    TD_COMPONENT(DragObjectMove, Component)
public:
    Ref<GameObject> obj;                // the item root, the transform that moves
    Ref<GameObject> parentScaleRotate;  // the handles group, or none
    Ref<SpriteRenderer> spriteMask;     // the footprint tint
    Ref<CheckCollision> objectCollision;
    Ref<GameObject> corner;             // the corner markers group, or none
    float startPosX = 0, startPosY = 0;
    bool isBeingHeld = false;
    bool isSnapping = false;
    bool isObjectSelect = false;
    Vec3 mousePos{0, 0, 0};
    Event<int32_t> OnClickObject;
    Event<int32_t> OnClick;

    static void reflect(TypeBuilder<DragObjectMove>& t);

    void update() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The item's id in the map, from its identity card (a component on the item root or
    // on this object implementing EditableIdentity); 0 without one.
    int32_t idObjectInMap() const;
    GameObject* root() const;

    void StartDrag();
    void StartDragObject();
    void StartDragObjectFinger();
    void EndDrag();
    void EndDragObject() { EndDrag(); }
    void EndDragObjectFinger() { EndDrag(); }

    void ActiveMask();
    void DisableMask();
    void SetScaleRotateObject(bool on);
    void SetSpriteMask(bool on);
    void SetCorner(bool on);
    void ClickToObject();
    bool CheckObjectActive(const std::vector<std::string>& names) const;
    Transform* GetTransform() const;

    // The press of this frame, resolved once for every move component (all would cast the
    // same ray and choose the same item).
    static void pressed();

private:
    void grab(Vec3 pointer);
    void follow(Vec3 pointer);
};

class CheckCollision : public Component {
    TD_COMPONENT(CheckCollision, Component)
public:
    // The two tints, 8-bit RGBA (249, 135, 123, 101) and (119, 241, 117, 101).
    static constexpr Color kOverlapping{249 / 255.0f, 135 / 255.0f, 123 / 255.0f, 101 / 255.0f};
    static constexpr Color kClear{119 / 255.0f, 241 / 255.0f, 117 / 255.0f, 101 / 255.0f};

    Ref<SpriteRenderer> spriteMask;
    Ref<DragObjectMove> objectMove;
    bool isSelect = false;
    std::vector<std::string> listCollision;

    static void reflect(TypeBuilder<CheckCollision>& t);

    void onTriggerEnter(Collider* other) override;
    void onTriggerExit(Collider* other) override;

    void CollisionMask();
    void NonCollisionMask(bool visible);
    // Removes the first entry containing `name`; nothing else.
    bool Removename(const std::string& name);
    // The same, then the tint follows, when an entry went.
    void RemoveNameCheckMask(const std::string& name);
    bool isStillCollison() const { return !listCollision.empty(); }
    std::string GetName() const;

    void StartDrag();
    void StartDragObject();
    void StartDragObjectFinger();
    void EndDrag();
    void EndDragObject();
    void EndDragObjectFinger();

    // Whether `other` is another footprint (what the bookkeeping counts).
    static bool isFootprint(const Collider* other);
};

// On the editor's doll: a press on the doll above the selected item reaches that item.
class CheckCollisonDoll : public Component {
    TD_COMPONENT(CheckCollisonDoll, Component)
public:
    static inline CheckCollisonDoll* instance = nullptr;
    Vec3 mousePos{0, 0, 0};
    Ref<CheckCollision> objectCollision;

    static void reflect(TypeBuilder<CheckCollisonDoll>& t);
    void awake() override;
    void onDestroy() override;
    void update() override;
    // Whether `g` is part of this doll (the doll's objects carry "Doll" in their names).
    bool owns(const GameObject* g) const;
};

}  // namespace td
