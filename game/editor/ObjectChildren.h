#pragma once
// An editable object's identity card and switchboard, on every placed item and on the
// editor's doll: its ids and transform type, the parts the handles move (root, scale pivot,
// handle points, scalable body, corner marks), its move component and overlap checker, and
// a saw's or a fan's turning direction. The editor controller selects and deselects through
// it, restores a stored transform with it, flips saws and fans with it and reads the
// object's extents; the storage reads its capture properties into an object record.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/editor/EditorHost.h"
#include "game/editor/EditorRecords.h"

namespace td {

class CheckCollision;
class DragObjectMove;
class HingeJoint;
class Saw;

class ObjectChildren : public Component, public EditableIdentity {
    TD_COMPONENT(ObjectChildren, Component)
public:
    static constexpr float kFanSpeed = 300;     // degrees per second per unit of direction
    static constexpr float kFanForce = 30000;

    Ref<DragObjectMove> objectMove;
    Ref<CheckCollision> objectCollision;
    ObjectMap objectMap = ObjectMap::NONE_SCALE_ROTATE;
    Ref<GameObject> parent;         // the root: world position and local angles are stored
    Ref<GameObject> parentScale;    // the scale pivot (local position stored)
    Ref<GameObject> child1, child2, child3, child4;  // scale handles
    Ref<GameObject> child5, child6;                  // rotate handles
    Ref<GameObject> childrenScale;  // the scalable body (local scale stored)
    Ref<Saw> saw;
    Ref<GameObject> corner1, corner2, corner3, corner4;

    int32_t idObjectInMap = 0;  // 0 for the doll
    int32_t idObject = 0;       // item id; -1 for the doll
    int32_t sawRotateHs = 1;
    int32_t quatRotateHs = 1;

    static void reflect(TypeBuilder<ObjectChildren>& t);
    int32_t objectIdInMap() const override { return idObjectInMap; }

    // ---- selection ----
    void ActiveMask();
    void DisableMask();
    void DisableSelect();
    void ActiveScaleRotateObject();
    bool GetFlagCollision() const;
    void EventOnclick(std::function<void(int32_t)> action, bool assgin);
    void EventClickObject(std::function<void(int32_t)> action, bool assgin);
    std::string GetNameCollision() const;
    void RemoveNameObjectDestroy(const std::string& name);

    // ---- restore (root position world, the rest local) ----
    void SetTransformNoneScaleRotate(Vec3 pos_parent, int32_t sawHs, int32_t quatHs);
    void SetTransformOnlyScale(Vec3 pos_parent, Vec3 pos_parent1, Vec3 pos1, Vec3 pos2, Vec3 pos3, Vec3 pos4, Vec3 scale,
                               int32_t sawHs, int32_t quatHs);
    void SetTranformOnlyRotate(Vec3 pos_parent, Vec3 rotate_parent, Vec3 pos_parent1, Vec3 pos5, Vec3 pos6);
    void SetTransformBothScaleRotate(Vec3 pos_parent, Vec3 rotate_parent, Vec3 pos_parent1, Vec3 pos1, Vec3 pos2,
                                     Vec3 pos3, Vec3 pos4, Vec3 pos5, Vec3 pos6, Vec3 scale);
    // The restore the record's transform type asks for.
    void restore(const ObjectMapInfo& r);
    void SetRotateSaw(int32_t side);
    void SetRotateQuat(int32_t side);

    // ---- flip (saw 6, fan 11) ----
    void RotateSaw();
    void RotateQuat();

    // ---- capture ----
    ObjectMap object_in_map() const { return objectMap; }
    Vec3 posParent() const;
    Vec3 rotateParent() const;
    Vec3 posParentScale() const;
    Vec3 posChild(int i) const;  // 1..6
    Vec3 scaleObject() const;

    // ---- extents of the four corner marks ----
    // All four at once (the save's bounds over every item).
    void bounds(float& xmin, float& xmax, float& ymin, float& ymax) const { extents(xmin, xmax, ymin, ymax); }
    float boundXmin() const;
    float boundXmax() const;
    float boundYmin() const;
    float boundYmax() const;

    // The hinge a fan turns on (the first below this object), or null.
    HingeJoint* fanHinge() const;
    // Lays the handles and corner markers on their anchors (after a restore or a creation).
    void placeHandles();

    void onDestroy() override;

private:
    Ref<GameObject> childRef(int i) const;
    void extents(float& xmin, float& xmax, float& ymin, float& ymax) const;
    std::vector<Subscription> onClickObjectSubs_, onClickSubs_;
};

}  // namespace td
