/*
 * Turns pointer gestures on a handle into steps of rotation or scale on the item it belongs to.
 * Both components run the same cycle: a press that hits the handle opens a gesture, switches the
 * item's move off and stills the camera; held frames compare the pointer with its last position
 * and apply a step; a release, or the handle being disabled, undoes the press and closes the
 * gesture. The isDrag flag carries that state between frames. Scaling also shifts the origin of
 * the scale root onto the handle's pivot while dragging and back onto a reference marker
 * afterwards.
 */
#include "game/editor/DragObjectHandles.h"

#include <cmath>

#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include "game/editor/DragObjectMove.h"
#include "game/editor/EditorHost.h"
#include "game/editor/EditorPointer.h"

namespace td {

TD_REGISTER_COMPONENT(DragObjectRotate)
TD_REGISTER_COMPONENT(DragObjectScale)

namespace {
// Ignores z, so the depth of a handle or pointer does not count as movement.
float planeDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Both words must occur in the same hit name, as substrings: a handle called "Left" matches
// "Rotate Left" but not the pair "Rotate", "Left".
bool namesHold(const std::vector<std::string>& names, std::string_view word, const std::string& own) {
    for (const std::string& n : names)
        if (n.find(word) != std::string::npos && n.find(own) != std::string::npos) return true;
    return false;
}

// The move component knows the item's root, so it is asked first; the fallback serves handles that
// have none.
GameObject* itemOf(const Ref<DragObjectMove>& m, const Ref<GameObject>& fallback) {
    if (m) return m->root();
    return fallback.get();
}

// Handles keep about the same size on the screen at any zoom (a twentieth of its height), so a
// finger finds them when the map is zoomed out too.
void keepScreenSize(Transform* t) {
    const Camera* cam = Camera::main();
    if (!cam || !t->parent()) return;
    const float parent = std::fabs(t->parent()->lossyScale().x);
    // Written as a negated test so that a NaN scale is turned away along with a near-zero one,
    // before the division below.
    if (!(parent > 1e-4f)) return;
    // orthographicSize is half the view height, so a tenth of it is a twentieth of the whole. At
    // size 10 the wanted world scale is 1; under a parent scaled by 2 the local scale becomes 0.5,
    // which cancels the parent.
    const float k = std::clamp(cam->orthographicSize * 0.1f, 0.6f, 20.0f) / parent;
    const Vec3 s = t->localScale();
    // Differences within one percent are left alone, so the transform is not written in every
    // frame.
    if (std::fabs(s.x - k) > 0.01f * k) t->setLocalScale({k, k, 1});
}

// Turns `g` about `p` (in the plane) by `degrees`, counter-clockwise as the camera sees it.
void turnAbout(GameObject* g, Vec3 p, float degrees) {
    Transform* t = g->transform();
    const float a = degrees * kDeg2Rad;
    const Vec3 at = t->position();
    const float dx = at.x - p.x, dy = at.y - p.y;
    // The offset from the pivot is turned and added back: at 90 degrees an item one unit to the
    // right of the pivot ends one unit above it. z is kept.
    t->setPosition({p.x + dx * std::cos(a) - dy * std::sin(a), p.y + dx * std::sin(a) + dy * std::cos(a), at.z});
    t->setRotation(rotationZ(degrees) * t->rotation());
}
}  // namespace

// ---- rotate ----

void DragObjectRotate::reflect(TypeBuilder<DragObjectRotate>& t) {
    t.field("obj", &DragObjectRotate::obj)
        .field("pivot", &DragObjectRotate::pivot)
        .field("objectMove", &DragObjectRotate::objectMove)
        .field("mousePos", &DragObjectRotate::mousePos)
        .field("posOld", &DragObjectRotate::posOld)
        .field("posNew", &DragObjectRotate::posNew)
        .field("isDrag", &DragObjectRotate::isDrag);
}

void DragObjectRotate::start() {
    if (obj) posOld = posNew = obj->transform()->position();
}

bool DragObjectRotate::isRotate(const std::vector<std::string>& names) const {
    return namesHold(names, "Rotate", gameObject()->name);
}

// The sign of the cross product of ab and ac: with a at the origin, b at (1, 0) and c at (0, 1) it
// is 1, so c lies to the left. Three points on one line give false, which the caller treats as
// clockwise.
bool DragObjectRotate::isLeft(Vec3 a, Vec3 b, Vec3 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0;
}

void DragObjectRotate::update() {
    keepScreenSize(transform());
    switch (EditorPointer::phase()) {
        case EditorPhase::Pressed: {
            mousePos = EditorPointer::worldPoint();
            isDrag = isRotate(EditorPointer::namesOf(EditorPointer::objectsUnder()));
            if (!isDrag) break;
            posOld = posNew = mousePos;
            // The angle at the press is the fixed base for snapping; the turn since then is
            // counted from zero.
            startAngle_ = obj ? obj->transform()->eulerZ() : 0;
            turned_ = 0;
            EditorGestures::onBegin(itemOf(objectMove, obj));
            // Goes before the camera line: a move that is switched off while held ends its drag,
            // and that hands the camera back.
            if (objectMove) objectMove->setEnabled(false);
            EditorPointer::setCameraInput(false);
            break;
        }
        case EditorPhase::Held:
            if (isDrag) held(EditorPointer::worldPoint(), Time::deltaTime());
            break;
        case EditorPhase::Released: release(); break;
        case EditorPhase::None: break;
    }
}

void DragObjectRotate::held(Vec3 now, float dt) {
    // An unusable pointer position leaves posOld alone, so the next good frame still compares with
    // the last good one.
    if (!isFinite(now)) return;
    posNew = now;
    // The distance is measured from the previous held frame, because posOld advances below even
    // when nothing turned. A slow drift therefore does not add up to a step.
    if (obj && planeDistance(posNew, posOld) > kDeadZone) {
        const Vec3 p = pivot ? pivot->transform()->position() : obj->transform()->position();
        // The pointer sets only the direction; the amount comes from time. A frame of 0.02 s turns
        // the item by 1.4 degrees however far the finger went.
        const float step = kDegreesPerSecond * dt * (isLeft(p, posOld, posNew) ? 1.0f : -1.0f);
        turned_ += step;
        float apply = step;
        if (EditorSnap::enabled) {
            // Rounding works on the unsnapped total, so small steps build up until the next stop
            // is nearer. If the snap were 15 degrees, a start of 10 and a turn of 14 would give
            // 24, which rounds to 30.
            const float target = std::round((startAngle_ + turned_) / EditorSnap::kDegrees) * EditorSnap::kDegrees;
            // Takes the short way round: from 350 to a target of 0 the difference is -350, which
            // becomes a turn of +10.
            apply = std::remainder(target - obj->transform()->eulerZ(), 360.0f);
        }
        if (apply != 0) turnAbout(obj.get(), p, apply);
    }
    posOld = posNew;
}

// Reached from a pointer release and from onDisable. The isDrag test makes a second call do
// nothing, so the end of a gesture is reported once.
void DragObjectRotate::release() {
    if (!isDrag) return;
    isDrag = false;
    if (objectMove) objectMove->setEnabled(true);
    EditorPointer::setCameraInput(true);
    EditorGestures::onEnd(itemOf(objectMove, obj));
}

// A handle hidden in mid-drag would not see the release, so the move and the camera are given back
// here.
void DragObjectRotate::onDisable() { release(); }

// ---- scale ----

void DragObjectScale::reflect(TypeBuilder<DragObjectScale>& t) {
    t.field("minScale", &DragObjectScale::minScale)
        .field("maxScale", &DragObjectScale::maxScale)
        .field("obj", &DragObjectScale::obj)
        .field("objParent", &DragObjectScale::objParent)
        .field("objOriginal", &DragObjectScale::objOriginal)
        .field("pivot", &DragObjectScale::pivot)
        .field("boxMask", &DragObjectScale::boxMask)
        .field("objectMove", &DragObjectScale::objectMove)
        .field("pointScalePoint", &DragObjectScale::pointScalePoint)
        .field("pointScale", &DragObjectScale::pointScale)
        .field("pointRotatePoint", &DragObjectScale::pointRotatePoint)
        .field("pointCorner", &DragObjectScale::pointCorner)
        .field("positionCorner", &DragObjectScale::positionCorner)
        .field("isGround", &DragObjectScale::isGround)
        .field("isScaleX", &DragObjectScale::isScaleX)
        .field("mousePos", &DragObjectScale::mousePos)
        .field("posOld", &DragObjectScale::posOld)
        .field("posNew", &DragObjectScale::posNew)
        .field("directScaleUp", &DragObjectScale::directScaleUp)
        .field("isDrag", &DragObjectScale::isDrag);
}

void DragObjectScale::start() {
    // Points from the pivot to the handle, which is the direction that counts as growing.
    if (pivot) directScaleUp = transform()->position() - pivot->transform()->position();
    SetPosScaleRotate();
    SetPositionCorner();
}

bool DragObjectScale::isScale(const std::vector<std::string>& names) const {
    return namesHold(names, "Scale", gameObject()->name);
}

void DragObjectScale::SetPosScaleRotate() {
    // Handles and anchors are paired by index; surplus entries in either list are ignored.
    for (size_t i = 0; i < pointScalePoint.size() && i < pointScale.size(); ++i)
        if (pointScalePoint[i] && pointScale[i])
            pointScalePoint[i]->transform()->setPosition(pointScale[i]->transform()->position());
    // Without the footprint box the rotate handles stay where they are.
    if (pointRotatePoint.empty() || !boxMask) return;
    const Vec3 c = boxMask->offset, s = boxMask->size;
    const Transform* bt = boxMask->transform();
    // The first rotate handle goes to the lower left corner of the box and the second to the upper
    // right. A box of 4 x 2 with no offset gives (-2, -1) and (2, 1) in its own space, which
    // transformPoint then carries into the world.
    if (pointRotatePoint[0])
        pointRotatePoint[0]->transform()->setPosition(bt->transformPoint({c.x - s.x / 2, c.y - s.y / 2, c.z + s.z / 2}));
    if (pointRotatePoint.size() > 1 && pointRotatePoint[1])
        pointRotatePoint[1]->transform()->setPosition(bt->transformPoint({c.x + s.x / 2, c.y + s.y / 2, c.z + s.z / 2}));
}

void DragObjectScale::SetPositionCorner() {
    for (size_t i = 0; i < pointCorner.size() && i < positionCorner.size(); ++i)
        if (pointCorner[i] && positionCorner[i])
            pointCorner[i]->transform()->setPosition(positionCorner[i]->transform()->position());
}

// Moves the root's origin without moving what it holds. For a root at x = 0 and a point at x = 2
// the shift is -2: a child at 5 first goes to 3, and the root's move of +2 carries it back to 5.
// The root keeps its own z, so the z of the point has no effect.
void DragObjectScale::pivotObject(GameObject* root, Vec3 point) {
    if (!root || !isFinite(point)) return;
    Transform* t = root->transform();
    const Vec3 old = t->position();
    const Vec3 target{point.x, point.y, old.z};
    const Vec3 shift = old - target;
    // Children first, then the root back onto them: nothing visible moves.
    const std::vector<Transform*> children = t->children();
    for (Transform* c : children) c->setPosition(c->position() + shift);
    t->setPosition(target);
}

void DragObjectScale::PivotTo(Vec3 point) { pivotObject(obj.get(), point); }
void DragObjectScale::PivotParent(Vec3 point) { pivotObject(objParent.get(), point); }

// Gives the item its move back even when there is no reference marker to return the origins to.
void DragObjectScale::SetPivot() {
    if (objectMove) objectMove->setEnabled(true);
    if (!objOriginal) return;
    const Vec3 at = objOriginal->transform()->position();
    PivotTo(at);
    PivotParent(at);
}

void DragObjectScale::update() {
    keepScreenSize(transform());
    switch (EditorPointer::phase()) {
        case EditorPhase::Pressed: {
            isDrag = isScale(EditorPointer::namesOf(EditorPointer::objectsUnder()));
            if (!isDrag) break;
            mousePos = posOld = posNew = EditorPointer::worldPointAt(Input::mousePosition());
            // Outward is taken afresh at every press, so a turned item still grows when its
            // handle is pulled away from the pivot.
            if (pivot) directScaleUp = transform()->position() - pivot->transform()->position();
            EditorGestures::onBegin(itemOf(objectMove, obj));
            // Off before the camera is stilled, for the same reason as in the rotate handle:
            // ending a held move turns camera input on.
            if (objectMove) objectMove->setEnabled(false);
            EditorPointer::setCameraInput(false);
            break;
        }
        case EditorPhase::Held:
            if (isDrag) held(EditorPointer::worldPoint());
            break;
        case EditorPhase::Released: release(); break;
        case EditorPhase::None: break;
    }
}

void DragObjectScale::held(Vec3 now) {
    if (!isFinite(now) || !obj) return;
    posNew = now;
    if (planeDistance(posNew, posOld) > kDeadZone) {
        const Vec3 move = posNew - posOld;
        // The dot product with the outward direction decides; a pointer moving exactly sideways
        // gives 0 and counts as growing.
        const bool grow = move.x * directScaleUp.x + move.y * directScaleUp.y >= 0;  // within 90 degrees
        // Scaling leaves the root's origin in place, so the origin is put on this handle's pivot
        // first. Otherwise the item would grow about some other point.
        if (pivot) PivotTo(pivot->transform()->position());
        Vec3 s = obj->transform()->localScale();
        if (isGround) {
            // A reference into s, so the steps below change the chosen axis and leave the other as
            // it was.
            float& axis = isScaleX ? s.x : s.y;
            if (grow) {
                axis += kGroundStep;
            } else {
                // An axis at 1.06 shrinks to 1.02, while one at 1.03 would reach 0.99 and is
                // refused.
                if (axis - kGroundStep <= 1) return;  // never to 1 or below; posOld stays
                axis -= kGroundStep;
            }
        } else if (grow) {
            // Each axis is limited separately, so one that has reached its bound stays there while
            // the other goes on, and the proportions can change.
            s.x = std::fmin(s.x + kStep, maxScale);
            s.y = std::fmin(s.y + kStep, maxScale);
        } else {
            s.x = std::fmax(s.x - kStep, minScale);
            s.y = std::fmax(s.y - kStep, minScale);
        }
        obj->transform()->setLocalScale(s);
        // The anchors sit inside the scaled root and have just moved, so handles and corners are
        // placed on them again.
        SetPoistion();
    }
    posOld = posNew;
}

void DragObjectScale::release() {
    if (objectMove && !objectMove->enabled() && !isDrag) {
        // Every scale handle gives the item its move back at a release.
        objectMove->setEnabled(true);
    }
    if (!isDrag) return;
    isDrag = false;
    if (objectMove) objectMove->setEnabled(true);
    // The origins were left on the handle's pivot by the drag; both return to the marker before
    // the end of the gesture is reported.
    if (objOriginal) {
        const Vec3 at = objOriginal->transform()->position();
        PivotTo(at);
        PivotParent(at);
    }
    EditorPointer::setCameraInput(true);
    EditorGestures::onEnd(itemOf(objectMove, obj));
}

void DragObjectScale::onDisable() { release(); }

}  // namespace td
