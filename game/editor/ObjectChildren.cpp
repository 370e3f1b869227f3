/*
 * Ties together the parts of one object placed in the editor. Selection calls are forwarded to its
 * DragObjectMove, overlap questions go to its CheckCollision, and its layout travels both ways:
 * ObjectMapInfo::SetTransformObject reads the live transforms into a record, and restore() writes
 * a record back according to its kind. Spin directions are held both in sawRotateHs and
 * quatRotateHs, which are what gets saved, and in the saw and hinge that move, so a change has to
 * reach both. Part references are tested before use; a missing part is skipped or read as a
 * default.
 */
#include "game/editor/ObjectChildren.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "engine/physics/Joint.h"
#include "game/editor/DragObjectHandles.h"
#include "game/editor/DragObjectMove.h"
#include "game/objects/Saw.h"

namespace td {

TD_REGISTER_COMPONENT(ObjectChildren)

void ObjectChildren::reflect(TypeBuilder<ObjectChildren>& t) {
    t.field("objectMove", &ObjectChildren::objectMove)
        .field("objectCollision", &ObjectChildren::objectCollision)
        .field("objectMap", &ObjectChildren::objectMap)
        .field("parent", &ObjectChildren::parent)
        .field("parentScale", &ObjectChildren::parentScale)
        .field("child1", &ObjectChildren::child1)
        .field("child2", &ObjectChildren::child2)
        .field("child3", &ObjectChildren::child3)
        .field("child4", &ObjectChildren::child4)
        .field("child5", &ObjectChildren::child5)
        .field("child6", &ObjectChildren::child6)
        .field("childrenScale", &ObjectChildren::childrenScale)
        .field("saw", &ObjectChildren::saw)
        .field("corner1", &ObjectChildren::corner1)
        .field("corner2", &ObjectChildren::corner2)
        .field("corner3", &ObjectChildren::corner3)
        .field("corner4", &ObjectChildren::corner4)
        .field("idObjectInMap", &ObjectChildren::idObjectInMap)
        .field("idObject", &ObjectChildren::idObject)
        .field("sawRotateHs", &ObjectChildren::sawRotateHs)
        .field("quatRotateHs", &ObjectChildren::quatRotateHs);
}

// Drops the stored subscriptions, as the two Event methods do when `assgin` is false, so the
// callbacks do not outlast this component.
void ObjectChildren::onDestroy() {
    onClickObjectSubs_.clear();
    onClickSubs_.clear();
}

// ---------------- selection ----------------

void ObjectChildren::ActiveMask() {
    if (DragObjectMove* m = objectMove.get()) {
        m->SetSpriteMask(true);
        m->SetScaleRotateObject(true);
        m->SetCorner(true);
    }
}

void ObjectChildren::DisableMask() {
    if (DragObjectMove* m = objectMove.get()) {
        // An object that still overlaps keeps its warning tint when deselected.
        m->SetSpriteMask(GetFlagCollision());
        m->SetScaleRotateObject(false);
        m->SetCorner(false);
    }
}

// Clears only the checker's flag; the mask, handles and corners are switched off separately by
// DisableMask().
void ObjectChildren::DisableSelect() {
    if (CheckCollision* c = objectCollision.get()) c->isSelect = false;
}

void ObjectChildren::ActiveScaleRotateObject() {
    if (DragObjectMove* m = objectMove.get()) m->SetScaleRotateObject(true);
}

// An object without a checker counts as not overlapping, so DisableMask() then clears its mask.
bool ObjectChildren::GetFlagCollision() const {
    const CheckCollision* c = objectCollision.get();
    return c && c->isStillCollison();
}

// With `assgin` true each call adds one more subscription, so subscribing twice runs the action
// twice per click. With false it drops all of them and ignores `action`.
void ObjectChildren::EventOnclick(std::function<void(int32_t)> action, bool assgin) {
    if (!assgin) {
        onClickObjectSubs_.clear();
        return;
    }
    if (DragObjectMove* m = objectMove.get()) onClickObjectSubs_.push_back(m->OnClickObject.subscribe(std::move(action)));
}

// Works like EventOnclick() but on the OnClick event and with its own list, so clearing one leaves
// the other subscribed.
void ObjectChildren::EventClickObject(std::function<void(int32_t)> action, bool assgin) {
    if (!assgin) {
        onClickSubs_.clear();
        return;
    }
    if (DragObjectMove* m = objectMove.get()) onClickSubs_.push_back(m->OnClick.subscribe(std::move(action)));
}

std::string ObjectChildren::GetNameCollision() const {
    const CheckCollision* c = objectCollision.get();
    return c ? c->GetName() : std::string();
}

void ObjectChildren::RemoveNameObjectDestroy(const std::string& name) {
    if (CheckCollision* c = objectCollision.get()) c->RemoveNameCheckMask(name);
}

// ---------------- restore ----------------

namespace {
// Used for the root part, whose position is saved in world space; the parts beneath it are
// restored with local positions.
void setWorld(const Ref<GameObject>& g, Vec3 p) {
    if (g) g->transform()->setPosition(p);
}
void setLocal(const Ref<GameObject>& g, Vec3 p) {
    if (g) g->transform()->setLocalPosition(p);
}
// The game is planar: only the turn about z of stored Euler angles counts.
void setAngles(const Ref<GameObject>& g, Vec3 euler) {
    if (g) g->transform()->setLocalRotation(rotationZ(euler.z));
}
void setScale(const Ref<GameObject>& g, Vec3 s) {
    if (g) g->transform()->setLocalScale(s);
}
}  // namespace

// The two numbers are stored here because SetRotateSaw() and SetRotateQuat() change only the
// moving parts. They are kept even when the object has no saw or hinge, so a later capture returns
// the same values.
void ObjectChildren::SetTransformNoneScaleRotate(Vec3 pos_parent, int32_t sawHs, int32_t quatHs) {
    setWorld(parent, pos_parent);
    sawRotateHs = sawHs;
    quatRotateHs = quatHs;
    SetRotateSaw(sawHs);
    SetRotateQuat(quatHs);
}

// The scale goes to childrenScale alone, while child1 to child4 get their own saved positions and
// are not derived from it.
void ObjectChildren::SetTransformOnlyScale(Vec3 pos_parent, Vec3 pos_parent1, Vec3 pos1, Vec3 pos2, Vec3 pos3,
                                           Vec3 pos4, Vec3 scale, int32_t sawHs, int32_t quatHs) {
    setWorld(parent, pos_parent);
    setLocal(parentScale, pos_parent1);
    setLocal(child1, pos1);
    setLocal(child2, pos2);
    setLocal(child3, pos3);
    setLocal(child4, pos4);
    setScale(childrenScale, scale);
    sawRotateHs = sawHs;
    quatRotateHs = quatHs;
    SetRotateSaw(sawHs);
    SetRotateQuat(quatHs);
}

void ObjectChildren::SetTranformOnlyRotate(Vec3 pos_parent, Vec3 rotate_parent, Vec3 pos_parent1, Vec3 pos5,
                                           Vec3 pos6) {
    setWorld(parent, pos_parent);
    setAngles(parent, rotate_parent);
    setLocal(parentScale, pos_parent1);
    setLocal(child5, pos5);
    setLocal(child6, pos6);
}

void ObjectChildren::SetTransformBothScaleRotate(Vec3 pos_parent, Vec3 rotate_parent, Vec3 pos_parent1, Vec3 pos1,
                                                 Vec3 pos2, Vec3 pos3, Vec3 pos4, Vec3 pos5, Vec3 pos6, Vec3 scale) {
    setWorld(parent, pos_parent);
    setAngles(parent, rotate_parent);
    setLocal(parentScale, pos_parent1);
    setLocal(child1, pos1);
    setLocal(child2, pos2);
    setLocal(child3, pos3);
    setLocal(child4, pos4);
    setLocal(child5, pos5);
    setLocal(child6, pos6);
    setScale(childrenScale, scale);
}

// Only the record fields belonging to its kind are applied: ONLY_ROTATE, for example, ignores
// scaleObject and posChild1 to posChild4.
void ObjectChildren::restore(const ObjectMapInfo& r) {
    switch (r.objectmap) {
        case ObjectMap::NONE_SCALE_ROTATE: SetTransformNoneScaleRotate(r.posObject, r.sawRotate, r.quatRotate); break;
        case ObjectMap::ONLY_SCALE:
            SetTransformOnlyScale(r.posObject, r.posParent, r.posChild1, r.posChild2, r.posChild3, r.posChild4,
                                  r.scaleObject, r.sawRotate, r.quatRotate);
            break;
        case ObjectMap::ONLY_ROTATE:
            SetTranformOnlyRotate(r.posObject, r.rotObject, r.posParent, r.posChild5, r.posChild6);
            break;
        case ObjectMap::BOTH_SCALE_ROTATE:
            SetTransformBothScaleRotate(r.posObject, r.rotObject, r.posParent, r.posChild1, r.posChild2, r.posChild3,
                                        r.posChild4, r.posChild5, r.posChild6, r.scaleObject);
            break;
    }
    // Has to come last, since the handles are positioned for the transforms set above.
    placeHandles();
}

void ObjectChildren::SetRotateSaw(int32_t side) {
    if (Saw* s = saw.get()) s->rotateSide = side;
}

// Searched for at each call instead of being cached; null for an object without a hinge, which
// both callers test.
HingeJoint* ObjectChildren::fanHinge() const { return gameObject()->getComponentInChildren<HingeJoint>(true); }

// The side scales the motor speed: 1 gives kFanSpeed, -1 the reverse, and 0 a motor that is on
// with a target of zero. Does nothing without a hinge.
void ObjectChildren::SetRotateQuat(int32_t side) {
    HingeJoint* h = fanHinge();
    if (!h) return;
    h->motor.force = kFanForce;
    h->motor.freeSpin = false;
    h->motor.targetVelocity = static_cast<float>(side) * kFanSpeed;
    h->useMotor = true;
    log::info("He so quat " + std::to_string(side));
}

// ---------------- flip ----------------

void ObjectChildren::RotateSaw() {
    Saw* s = saw.get();
    if (!s) return;
    // Flips the live value first and then copies it to the saved field, so the two agree
    // afterwards even if they differed before.
    s->rotateSide = -s->rotateSide;
    sawRotateHs = s->rotateSide;
    log::info("Saw side " + std::to_string(sawRotateHs));
}

void ObjectChildren::RotateQuat() {
    HingeJoint* h = fanHinge();
    if (!h) return;
    // The new direction comes from the motor's current target, not from the saved number: a
    // positive target turns negative, and zero or a negative one becomes kFanSpeed. The saved side
    // is negated separately below.
    h->motor.targetVelocity = h->motor.targetVelocity > 0 ? -kFanSpeed : kFanSpeed;
    h->motor.force = kFanForce;
    h->motor.freeSpin = false;
    h->useMotor = true;
    quatRotateHs = -quatRotateHs;
}

// ---------------- capture ----------------

Ref<GameObject> ObjectChildren::childRef(int i) const {
    switch (i) {
        case 1: return child1;
        case 2: return child2;
        case 3: return child3;
        case 4: return child4;
        case 5: return child5;
        case 6: return child6;
        default: return {};
    }
}

// World position, matching the setWorld() call that restores it; the getters for the other parts
// return local values.
Vec3 ObjectChildren::posParent() const { return parent ? parent->transform()->position() : Vec3(0, 0, 0); }

Vec3 ObjectChildren::rotateParent() const {
    if (!parent) return {0, 0, 0};
    // Degrees in 0..360, as Euler angles are commonly reported.
    float z = std::fmod(parent->transform()->localEulerZ(), 360.0f);
    // std::fmod keeps the sign of its input, so -90 becomes 270 here.
    if (z < 0) z += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in a float; it is folded to 0 to
    // keep the range half open.
    if (z >= 360.0f) z = 0;
    return {0, 0, z};
}

Vec3 ObjectChildren::posParentScale() const {
    return parentScale ? parentScale->transform()->localPosition() : Vec3(0, 0, 0);
}

// Valid for 1 to 6. Any other index, or a child that is not set, gives the zero vector.
Vec3 ObjectChildren::posChild(int i) const {
    const Ref<GameObject> c = childRef(i);
    return c ? c->transform()->localPosition() : Vec3(0, 0, 0);
}

// The default is 1 on each axis, so that an object without a scaled part is recorded as unscaled,
// not as size zero.
Vec3 ObjectChildren::scaleObject() const {
    return childrenScale ? childrenScale->transform()->localScale() : Vec3(1, 1, 1);
}

// ---------------- extents ----------------

void ObjectChildren::extents(float& xmin, float& xmax, float& ymin, float& ymax) const {
    // Marks that a first corner has been found. That corner seeds all four outputs, since the
    // callers pass uninitialized floats and comparing against those would be meaningless.
    bool any = false;
    for (const Ref<GameObject>* c : {&corner1, &corner2, &corner3, &corner4}) {
        if (!*c) continue;
        const Vec3 p = (*c)->transform()->position();
        if (!any) {
            xmin = xmax = p.x;
            ymin = ymax = p.y;
            any = true;
        }
        // The corners are in world space, so a turned object gets the upright box around it:
        // corners at x = -2, 1 and 3 give xmin -2 and xmax 3.
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    if (!any) {
        // No marks: the object's own position is its extent.
        const Vec3 p = posParent();
        xmin = xmax = p.x;
        ymin = ymax = p.y;
    }
}

// Each of the four bound getters recomputes the whole box from the live transforms, so the result
// follows a drag at once but reading all four walks the corners four times.
float ObjectChildren::boundXmin() const {
    float a, b, c, d;
    extents(a, b, c, d);
    return a;
}
float ObjectChildren::boundXmax() const {
    float a, b, c, d;
    extents(a, b, c, d);
    return b;
}
float ObjectChildren::boundYmin() const {
    float a, b, c, d;
    extents(a, b, c, d);
    return c;
}
float ObjectChildren::boundYmax() const {
    float a, b, c, d;
    extents(a, b, c, d);
    return d;
}

void ObjectChildren::placeHandles() {
    if (auto* s = gameObject()->getComponentInChildren<DragObjectScale>(true)) s->SetPoistion();
}

}  // namespace td

namespace td {

// Captures every field whatever the object's kind; restore() later picks the ones it needs.
// Missing parts are stored as zero positions or unit scale. The record's id, kind and isExist are
// not touched, so the caller must set them.
void ObjectMapInfo::SetTransformObject(const ObjectChildren& children) {
    posObject = children.posParent();
    rotObject = children.rotateParent();
    posParent = children.posParentScale();
    posChild1 = children.posChild(1);
    posChild2 = children.posChild(2);
    posChild3 = children.posChild(3);
    posChild4 = children.posChild(4);
    posChild5 = children.posChild(5);
    posChild6 = children.posChild(6);
    scaleObject = children.scaleObject();
    sawRotate = children.sawRotateHs;
    quatRotate = children.quatRotateHs;
}

}  // namespace td
