#pragma once
// The rotate and scale handles of a selected item. Both are rate-based: in every frame in
// which the pointer moved more than 0.1 world units, a rotate handle turns the item about its
// pivot by 70 degrees per second in the sense the finger circles, and a scale handle grows or
// shrinks it by one step (0.02 on both axes within the template's bounds; 0.04 along its axis
// for a ground strip, never to 1 or below). While a handle is held the item's move component
// is off and the camera is still.
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class BoxCollider;
class DragObjectMove;

class DragObjectRotate : public Component {
    TD_COMPONENT(DragObjectRotate, Component)
public:
    static constexpr float kDegreesPerSecond = 70;
    static constexpr float kDeadZone = 0.1f;

    Ref<GameObject> obj;
    Ref<GameObject> pivot;
    Ref<DragObjectMove> objectMove;
    Vec3 mousePos{0, 0, 0}, posOld{0, 0, 0}, posNew{0, 0, 0};
    bool isDrag = false;

    static void reflect(TypeBuilder<DragObjectRotate>& t);
    void start() override;
    void update() override;
    void onDisable() override;

    // Some hit name holds "Rotate" and this handle's own name.
    bool isRotate(const std::vector<std::string>& names) const;
    static bool isLeft(Vec3 a, Vec3 b, Vec3 c);
    // One held frame with the pointer at `now`, lasting `dt` seconds.
    void held(Vec3 now, float dt);

private:
    void release();
    float startAngle_ = 0, turned_ = 0;  // for the snap: the item's angle at the press, turn since
};

class DragObjectScale : public Component {
    TD_COMPONENT(DragObjectScale, Component)
public:
    static constexpr float kStep = 0.02f;
    static constexpr float kGroundStep = 0.04f;
    static constexpr float kDeadZone = 0.1f;

    float minScale = 0.5f, maxScale = 3;
    Ref<GameObject> obj;          // the scale root
    Ref<GameObject> objParent;    // re-pivoted with it at the end of a gesture
    Ref<GameObject> objOriginal;  // the reference marker both roots return onto
    Ref<GameObject> pivot;        // the fixed point of this handle's scaling
    Ref<BoxCollider> boxMask;     // the footprint box: its corners place the rotate handles
    Ref<DragObjectMove> objectMove;
    std::vector<Ref<GameObject>> pointScalePoint;  // the scale handles
    std::vector<Ref<GameObject>> pointScale;       // their anchors inside the scale root
    std::vector<Ref<GameObject>> pointRotatePoint;
    std::vector<Ref<GameObject>> pointCorner;
    std::vector<Ref<GameObject>> positionCorner;
    bool isGround = false;
    bool isScaleX = true;
    Vec3 mousePos{0, 0, 0}, posOld{0, 0, 0}, posNew{0, 0, 0};
    Vec3 directScaleUp{0, 0, 0};
    bool isDrag = false;

    static void reflect(TypeBuilder<DragObjectScale>& t);
    void start() override;
    void update() override;
    void onDisable() override;

    bool isScale(const std::vector<std::string>& names) const;
    void SetPosScaleRotate();
    void SetPositionCorner();
    void SetPoistion() {
        SetPosScaleRotate();
        SetPositionCorner();
    }
    void PivotTo(Vec3 point);
    void PivotParent(Vec3 point);
    void SetPivot();
    // One held frame with the pointer at `now`.
    void held(Vec3 now);

private:
    void release();
    static void pivotObject(GameObject* root, Vec3 point);
};

}  // namespace td
