#pragma once
// The gameplay follow camera: keeps the doll in view, zooms out as the doll runs
// ahead, shakes for explosions, and frames the prop slots while props are placed.
// While a launch runs it frames the flight: the view widens with the doll's speed and
// its height above the ground below and leads along the flight, so the level and its
// hazards stay in sight. Hard blows give it a short kick. Runs every physics step.
#include <limits>
#include <random>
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
    // A launch is running: the flight framing applies.
    bool flightView = false;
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
    // Flight framing (while a launch runs): the size grows by `speedZoom` per unit of
    // speed; the ground below (up to `groundReach` down) stays in view with `groundMargin`
    // to spare; the centre leads the doll by `leadTime` seconds of its flight, at most
    // `maxLead` units. The size follows a growing need in `growTime` and lets go of it in
    // `shrinkTime` (seconds), so a bounce does not pump the view.
    float speedZoom = 0.3f;
    float groundReach = 80;
    float groundMargin = 3.5f;
    float leadTime = 0.35f;
    float maxLead = 12;
    float growTime = 0.3f;
    float shrinkTime = 0.9f;
    // The flight's widest view: wider, the doll shrinks to a speck.
    float maxFlight = 26;
    // The props view: the slots fill this share of the view's width, or its height less
    // the bands the HUD covers (kPropsHudBand of the height at the top and at the bottom).
    static constexpr float kPropsFill = 0.92f;
    static constexpr float kPropsHudBand = 0.14f;
    float propsFill = kPropsFill;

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
    // The frame of a flight: the view's half height and its centre for a doll at `doll`
    // moving at `velocity` with the ground `groundBelow` units under it (negative: none in
    // reach), seen at `aspect` (width over height). The doll always stays inside the frame.
    struct FlightFrame {
        Vec2 centre{0, 0};
        float size = 0;
    };
    FlightFrame flightFrame(Vec2 doll, Vec2 velocity, float groundBelow, float aspect) const;
    // The frame of prop slots at `aspect`: the box around them with a margin, fitted whole
    // into `fill` of the view's width and between its HUD bands, never closer than `minSize`.
    static PropsFrame fitPlacers(const std::vector<Vec3>& placers, float aspect, float fill, float minSize);

    void Shake(float duration, float strength);
    // A new game: the camera stands on the doll at its closest zoom with no motion, shake or
    // kick left over, so every game's camera (and its replay's) moves the same way.
    void restartFollow();
    // A short kick (hard landings, broken bones, torn parts): a jitter of `strength` units
    // fading out over `duration` seconds of game time. A weaker kick never cuts a
    // stronger one short.
    void Kick(float strength, float duration);
    float kickStrength() const;
    // The distance from `at` down to the level below it, or -1 when there is none in reach.
    float groundBelow(Vec2 at) const;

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
    // The jitter draws from its own source, so a shake never shifts the launch's draws.
    std::minstd_rand shakeRandom_{20250};
    float jitter(float strength);
    float kickStrength_ = 0, kickLeft_ = 0, kickDuration_ = 0;
    // The doll's motion, measured from its steps (any part the camera follows).
    Vec2 lastTarget_{0, 0};
    Vec2 targetVelocity_{0, 0};
    bool haveLastTarget_ = false;
    float flightVelocity_ = 0;  // smoothing state of the flight size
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
