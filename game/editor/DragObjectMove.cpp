/*
 * Selects items in the editor, drags them with the pointer and shows where their footprints
 * overlap. The first enabled move component handles a press for the whole scene: it picks a hit
 * object, finds its overlap checker and starts the drag through it, which selects the item and
 * raises isBeingHeld. From then on the held item's own update follows the pointer until the
 * release. The overlap checkers keep a list of touching footprints by name and colour the mask
 * from it. The doll, reached through a shared instance, lets presses through to a selected item
 * beneath it and ends that drag on release.
 */
#include "game/editor/DragObjectMove.h"

#include <cmath>
#include <limits>

#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiHit.h"
#include "game/editor/EditorHost.h"
#include "game/editor/EditorPointer.h"

namespace td {

TD_REGISTER_COMPONENT(DragObjectMove)
TD_REGISTER_COMPONENT(CheckCollision)
TD_REGISTER_COMPONENT(CheckCollisonDoll)

namespace {
// The enabled move components. A press (and a release's camera hand-back) is handled once,
// by the first of them: every one would handle it the same way.
std::vector<DragObjectMove*> gMoves;

// The root itself counts as under it, and a null object gives false.
bool isUnder(const GameObject* g, const Transform* root) {
    for (const Transform* t = g ? g->transform() : nullptr; t; t = t->parent())
        if (t == root) return true;
    return false;
}

// The overlap checker a hit object stands for: its own, else its item's.
CheckCollision* checkerOf(GameObject* g) {
    if (!g) return nullptr;
    if (auto* cc = g->getComponent<CheckCollision>()) return cc;
    if (auto* m = g->getComponentInParent<DragObjectMove>()) return m->objectCollision.get();
    return nullptr;
}

// Rounds to the nearest grid line: with a grid of 0.5, 1.3 becomes 1.5.
float snapped(float v) { return std::round(v / EditorSnap::kGrid) * EditorSnap::kGrid; }
}  // namespace

void DragObjectMove::reflect(TypeBuilder<DragObjectMove>& t) {
    t.field("obj", &DragObjectMove::obj)
        .field("parentScaleRotate", &DragObjectMove::parentScaleRotate)
        .field("spriteMask", &DragObjectMove::spriteMask)
        .field("objectCollision", &DragObjectMove::objectCollision)
        .field("corner", &DragObjectMove::corner)
        .field("startPosX", &DragObjectMove::startPosX)
        .field("startPosY", &DragObjectMove::startPosY)
        .field("isBeingHeld", &DragObjectMove::isBeingHeld)
        .field("isSnapping", &DragObjectMove::isSnapping)
        .field("isObjectSelect", &DragObjectMove::isObjectSelect)
        .field("mousePos", &DragObjectMove::mousePos);
}

GameObject* DragObjectMove::root() const { return obj ? obj.get() : gameObject(); }

Transform* DragObjectMove::GetTransform() const { return root()->transform(); }

// Looks on this object first and then on the item's root, for a component that also implements
// EditableIdentity. One that is already marked for destruction is passed over, and 0 means that no
// id was found.
int32_t DragObjectMove::idObjectInMap() const {
    for (const GameObject* g : {gameObject(), root()})
        for (const auto& c : g->components())
            if (const auto* id = dynamic_cast<const EditableIdentity*>(c.get()); id && !c->destroyPending())
                return id->objectIdInMap();
    return 0;
}

void DragObjectMove::update() {
    switch (EditorPointer::phase()) {
        case EditorPhase::Pressed:
            // Enabled moves enter the list in onEnable, so it has a front while one of them is
            // updating.
            if (gMoves.front() == this) pressed();
            break;
        case EditorPhase::Held:
            if (isBeingHeld) follow(EditorPointer::worldPoint());
            break;
        case EditorPhase::Released:
            if (isBeingHeld) EndDrag();
            // Done even if no item was held, since a press elsewhere may have stilled the camera.
            if (gMoves.front() == this) EditorPointer::setCameraInput(true);
            break;
        case EditorPhase::None: break;
    }
}

void DragObjectMove::onEnable() { gMoves.push_back(this); }

void DragObjectMove::onDisable() {
    // Leaves the list first, so another enabled move takes over the handling of presses; a drag in
    // progress is then closed, which balances its onBegin.
    std::erase(gMoves, this);
    if (isBeingHeld) EndDrag();
}

void DragObjectMove::onDestroy() {
    OnClickObject.clear();
    OnClick.clear();
}

void DragObjectMove::pressed() {
    const Vec3 p = EditorPointer::worldPoint();
    const std::vector<GameObject*> hits = EditorPointer::objectsUnder();
    // A press belongs to no one item yet: the host is the one of the scene being edited.
    const Scene* scene = World::get().activeScene();
    // May be null, so the uses of the host below are guarded and picking works without one.
    EditorHost* host = scene ? scene->link<EditorHost>() : nullptr;
    if (hits.empty()) {
        // A tap where nothing lies deselects everything.
        if (host) {
            host->DisableMask(-1);
            host->ActiveBtn(false);
            host->ActiveBtnRotate(false);
        }
        if (CheckCollisonDoll::instance) CheckCollisonDoll::instance->objectCollision = nullptr;
        return;
    }
    // The editor's panels, buttons, palette, slider and handles take their own presses, and
    // so does any other widget under the pointer.
    if (EditorPointer::anyContains(EditorPointer::namesOf(hits), EditorPointer::uiWords())) return;
    if (UiHit::topmost(EditorPointer::screen())) return;

    CheckCollisonDoll* doll = CheckCollisonDoll::instance;
    bool onDoll = false;
    if (doll)
        for (GameObject* g : hits) onDoll = onDoll || doll->owns(g);
    if (doll) doll->mousePos = p;
    // Applies only if an item under the doll is already selected. If none is, the press falls
    // through to the choice by distance below.
    if (onDoll) {
        // The doll stands above the selected item: the press reaches the item.
        for (GameObject* g : hits) {
            if (doll->owns(g)) continue;
            if (CheckCollision* cc = checkerOf(g); cc && cc->isSelect) {
                // Remembered so that the doll's update can end this drag at the release.
                doll->objectCollision = cc;
                if (host) host->ActiveBtn(true);
                cc->StartDragObject();
                return;
            }
        }
    }

    GameObject* chosen = nullptr;
    float best = std::numeric_limits<float>::infinity();
    // Picks the hit whose position is closest to the pointer. Squared distances are enough, as
    // only their order matters.
    for (GameObject* g : hits) {
        const Vec3 at = g->transform()->position();
        const float d = (at.x - p.x) * (at.x - p.x) + (at.y - p.y) * (at.y - p.y);
        if (d <= best) {  // among equally near hits the last reported wins
            best = d;
            chosen = g;
        }
    }
    // Possible even with hits: a distance that is not a number fails the comparison and chooses
    // nothing.
    if (!chosen) return;
    // Parts of the doll may lack "Doll" in their names, so being below the doll's transform counts
    // too.
    const bool isDoll = chosen->name.find("Doll") != std::string::npos || (doll && doll->owns(chosen));
    if (host) {
        host->ActiveBtn(!isDoll);
        if (isDoll) host->ActiveBtnRotate(false);
    }
    CheckCollision* cc = checkerOf(chosen);
    // Drops the item of an earlier press, so that the doll does not end a drag it did not pass on.
    if (doll) doll->objectCollision = nullptr;
    if (!cc) return;
    cc->StartDrag();
}

void DragObjectMove::grab(Vec3 pointer) {
    ActiveMask();
    // Keeps the item from jumping to the pointer: grabbed at x = 5 while the item is at 3, the
    // offset is 2, and a pointer at 6 puts the item at 4. With isSnapping set, the stored offset
    // stays in use.
    if (!isSnapping) {
        const Vec3 at = root()->transform()->localPosition();
        startPosX = pointer.x - at.x;
        startPosY = pointer.y - at.y;
    }
    // A second grab during the same drag refreshes the offset but does not report another
    // beginning.
    const bool was = isBeingHeld;
    isBeingHeld = true;
    EditorPointer::setCameraInput(false);
    if (!was) EditorGestures::onBegin(root());
}

void DragObjectMove::follow(Vec3 pointer) {
    if (!isFinite(pointer)) return;
    Vec3 at{pointer.x - startPosX, pointer.y - startPosY, 0};
    // Snapping comes after the offset is taken off, so the item's position lands on the grid and
    // not the pointer's.
    if (EditorSnap::enabled) at = {snapped(at.x), snapped(at.y), 0};
    root()->transform()->setLocalPosition(at);
}

void DragObjectMove::StartDrag() {
    mousePos = EditorPointer::worldPoint();
    grab(mousePos);
}

void DragObjectMove::StartDragObject() {
    mousePos = EditorPointer::worldPointAt(Input::mousePosition());
    grab(mousePos);
}

void DragObjectMove::StartDragObjectFinger() {
    // The first touch wins when there is one; otherwise the mouse position stands in.
    const Vec2 s = Input::touchCount() > 0 ? Input::getTouch(0).position : Input::mousePosition();
    grab(EditorPointer::worldPointAt(s));
}

void DragObjectMove::EndDrag() {
    // The old flag is kept so that repeated calls, from a release and from onDisable for example,
    // report the end once. Camera input is turned on in either case.
    const bool was = isBeingHeld;
    isBeingHeld = false;
    EditorPointer::setCameraInput(true);
    if (was) EditorGestures::onEnd(root());
}

// Tells the host and the listeners before the mask and handles are shown, so a listener that hides
// every mask cannot leave this one hidden.
void DragObjectMove::ActiveMask() {
    const int32_t id = idObjectInMap();
    if (EditorHost* host = sceneLink<EditorHost>(*this)) host->setActiveObject(id);
    if (objectCollision) objectCollision->isSelect = true;
    OnClickObject(id);
    OnClick(id);
    SetSpriteMask(true);
    if (parentScaleRotate) SetScaleRotateObject(true);
}

void DragObjectMove::DisableMask() {
    // A deselected item keeps its mask while it still overlaps another, so the warning stays
    // visible.
    SetSpriteMask(objectCollision && objectCollision->isStillCollison());
    SetScaleRotateObject(false);
}

void DragObjectMove::SetScaleRotateObject(bool on) {
    isObjectSelect = on;
    if (parentScaleRotate) parentScaleRotate->setActive(on);
}

void DragObjectMove::SetSpriteMask(bool on) {
    if (spriteMask) spriteMask->setEnabled(on);
}

void DragObjectMove::SetCorner(bool on) {
    if (corner) corner->setActive(on);
}

// Shows the selection marks alone: the host's active object is not changed and no click listener
// is called.
void DragObjectMove::ClickToObject() {
    SetSpriteMask(true);
    if (parentScaleRotate) SetScaleRotateObject(true);
}

// The own name may be just a part of a hit name: "Box" is found in "Box (1)".
bool DragObjectMove::CheckObjectActive(const std::vector<std::string>& names) const {
    const std::string& own = gameObject()->name;
    for (const std::string& n : names)
        if (n.find(own) != std::string::npos) return true;
    return false;
}

// ---- overlaps ----

void CheckCollision::reflect(TypeBuilder<CheckCollision>& t) {
    t.field("spriteMask", &CheckCollision::spriteMask)
        .field("objectMove", &CheckCollision::objectMove)
        .field("isSelect", &CheckCollision::isSelect)
        .field("listCollision", &CheckCollision::listCollision);
}

// Colliders without an overlap checker on their own object do not count as footprints, so other
// triggers leave the list alone.
bool CheckCollision::isFootprint(const Collider* other) {
    return other && other->gameObject() && other->gameObject()->getComponent<CheckCollision>();
}

void CheckCollision::onTriggerEnter(Collider* other) {
    if (!isFootprint(other)) return;
    // Names may repeat: two touching items both called "Box" give two entries, and each exit takes
    // one away.
    listCollision.push_back(other->gameObject()->name);
    CollisionMask();
}

void CheckCollision::onTriggerExit(Collider* other) {
    if (!isFootprint(other)) return;
    Removename(other->gameObject()->name);
    // The mask turns clear only when the last overlap is gone, and then stays visible only on a
    // selected item.
    if (!listCollision.empty())
        CollisionMask();
    else
        NonCollisionMask(isSelect);
}

void CheckCollision::CollisionMask() {
    if (!spriteMask) return;
    spriteMask->color = kOverlapping;
    spriteMask->setEnabled(true);
}

void CheckCollision::NonCollisionMask(bool visible) {
    if (!spriteMask) return;
    spriteMask->color = kClear;
    spriteMask->setEnabled(visible);
}

// Erases the first entry that contains the name and stops there, so the remaining entries still
// stand for other overlaps. The result tells whether anything was removed.
bool CheckCollision::Removename(const std::string& name) {
    for (auto it = listCollision.begin(); it != listCollision.end(); ++it)
        if (it->find(name) != std::string::npos) {
            listCollision.erase(it);
            return true;
        }
    return false;
}

void CheckCollision::RemoveNameCheckMask(const std::string& name) {
    // An unknown name leaves the mask's colour and visibility untouched.
    if (!Removename(name)) return;
    if (!listCollision.empty())
        CollisionMask();
    else
        NonCollisionMask(isSelect);
}

std::string CheckCollision::GetName() const { return gameObject()->name; }

// This and the calls below pass the gesture on to the item's move component and do nothing if none
// is linked.
void CheckCollision::StartDrag() {
    if (objectMove) objectMove->StartDrag();
}
void CheckCollision::StartDragObject() {
    if (objectMove) objectMove->StartDragObject();
}
void CheckCollision::StartDragObjectFinger() {
    if (objectMove) objectMove->StartDragObjectFinger();
}
void CheckCollision::EndDrag() {
    if (objectMove) objectMove->EndDrag();
}
void CheckCollision::EndDragObject() {
    if (objectMove) objectMove->EndDragObject();
}
void CheckCollision::EndDragObjectFinger() {
    if (objectMove) objectMove->EndDragObjectFinger();
}

// ---- the doll ----

void CheckCollisonDoll::reflect(TypeBuilder<CheckCollisonDoll>& t) {
    t.field("mousePos", &CheckCollisonDoll::mousePos).field("objectCollision", &CheckCollisonDoll::objectCollision);
}

// The doll that wakes last is the one that presses are checked against.
void CheckCollisonDoll::awake() { instance = this; }

void CheckCollisonDoll::onDestroy() {
    // A newer doll may have taken the place already; its entry must survive the end of the older
    // one.
    if (instance == this) instance = nullptr;
}

bool CheckCollisonDoll::owns(const GameObject* g) const { return isUnder(g, transform()); }

void CheckCollisonDoll::update() {
    if (EditorPointer::phase() != EditorPhase::Released) return;
    EditorPointer::setCameraInput(true);
    // Set by a press that went through the doll to a selected item. It is cleared afterwards, so
    // the next release does not end the same drag again.
    if (CheckCollision* cc = objectCollision.get()) cc->EndDragObject();
    objectCollision = nullptr;
}

}  // namespace td
