#pragma once
// The gameplay follow camera: keeps the doll in view, zooms out as the doll runs
// ahead, shakes for explosions, and frames the prop slots while props are placed.
// Runs every physics step.
#include <limits>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Camera;
class Doll;

// Where the props view puts the camera and how large it makes the view.
struct PropsFrame {
    Vec3 position{0, 0, -10};
    float size = 20;
};

class IngameCamera : public Component {
    TD_COMPONENT(IngameCamera, Component)
public:
    // What it follows and how: the controller hands it the doll it makes, and turns the
    // results view on while the results show.
    Ref<Doll> doll;
    bool resultsView = false;
    float _time = 0.1f;
    float _zoom = 0.2f;
    Ref<GameObject> _transform;
    Vec3 _velocity{0, 0, 0};
    Vec3 _newPosition{0, 0, 0};
    float _originOrtho = 0;
    float _newOrtho = 0;
    float _orthoVelocity = 0;
    float _shakeStrength = 0;
    bool propsView = false;
    Ref<Camera> cam;
    float CameraSmoothTime = 0.01f;
    std::vector<Ref<GameObject>> loadedPropPlacers;
    float maxZoom = 40;
    // After a launch the view slides this share of its width to the right of the doll, so
    // the wreck stays in sight beside the results panel.
    float resultsShift = 0.22f;

    float TimeZoom() const { return _time; }
    void setTimeZoom(float t) { _time = t; }

    void awake() override;
    void fixedUpdate() override;

    // The frame around several slots: a margin on every side, the larger of width x 0.85
    // and height x 1.5, times `factor`; anything below 25 becomes 20. The centre is the
    // sum of the box's edges times `centreFactor` (0.5 is the middle).
    static PropsFrame framePlacers(const std::vector<Vec3>& placers, float margin, float factor,
                                   float centreFactor);
    // The follow zoom: origin x (distance x zoom + 1) x factor, kept within 0..maxZoom.
    static float followSize(float originOrtho, float distance, float zoom, float factor, float maxZoom);

    void Shake(float duration, float strength);

    // The doll's "Spine", or nullptr.
    Transform* dollTarget() const;

    static void reflect(TypeBuilder<IngameCamera>& t);

protected:
    virtual PropsFrame propsFrame(const std::vector<Vec3>& placers) const;
    virtual Vec3 followPosition(Vec3 from, Vec3 to, float dt);
    virtual float zoomFactor() const { return 0.7f; }
    void propsStep(float dt);
    void followStep(float dt);
    float orthoSize() const;
    void setOrthoSize(float s);

private:
    Routine shakeRoutine(float duration, float strength);
    float ownOrtho_ = 5;  // used when no camera is set
};

// The editor-map twin: tunable props framing and a constant-speed follow.
class IngameCameraEditorMode : public IngameCamera {
    TD_COMPONENT(IngameCameraEditorMode, IngameCamera)
public:
    float camOffset = 0.5f;
    float prefix = 3;
    float zoomVal = 0.7f;
    float moveForwardVal = 5;
    Ref<GameObject> ropeTargetPoint;
    Ref<GameObject> batManTargetPoint;

    static void reflect(TypeBuilder<IngameCameraEditorMode>& t);

protected:
    PropsFrame propsFrame(const std::vector<Vec3>& placers) const override;
    Vec3 followPosition(Vec3 from, Vec3 to, float dt) override;
    float zoomFactor() const override { return zoomVal; }
};

}  // namespace td
