#pragma once
// The gameplay follow camera: keeps the doll in view, zooms out as the doll runs
// ahead, shakes for explosions, and frames the prop slots while props are placed.
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class GameController;

// Where the props view puts the camera and how large it makes the view.
struct PropsFrame {
    Vec3 position{0, 0, -10};
    float size = 20;
};

class IngameCamera : public Component {
    TD_COMPONENT(IngameCamera, Component)
public:
    Ref<GameController> gc;
    float _time = 0.1f;
    float _zoom = 0.2f;
    Vec3 _velocity{0, 0, 0};
    Vec3 _newPosition{0, 0, 0};
    float _originOrtho = 0;
    float _newOrtho = 0;
    float _orthoVelocity = 0;
    float _shakeStrength = 0;
    bool propsView = false;
    float CameraSmoothTime = 0.01f;
    std::vector<Ref<GameObject>> loadedPropPlacers;
    float maxZoom = 40;

    float TimeZoom() const { return _time; }
    void setTimeZoom(float t) { _time = t; }

    // The frame around several slots: a margin on every side, the larger of width x 0.85
    // and height x 1.5, times `factor`; anything below 25 becomes 20.
    static PropsFrame framePlacers(const std::vector<Vec3>& placers, float margin, float factor,
                                   float centreFactor);
    // The follow zoom: origin x (distance x zoom + 1) x factor, kept within 0..maxZoom.
    static float followSize(float originOrtho, float distance, float zoom, float factor, float maxZoom);

    void Shake(float duration, float strength);

    static void reflect(TypeBuilder<IngameCamera>& t);

protected:
    Routine shakeRoutine(float duration, float strength);
};

}  // namespace td
