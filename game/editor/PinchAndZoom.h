#pragma once
// The editor camera's gestures: one finger (or the left mouse button) dragged over empty
// map pans, two fingers pinch to zoom, the mouse wheel zooms and a right-button drag pans
// on the desktop. The view stays inside an area taken from the background sprite. Item and
// handle gestures switch the camera off through `isZoom` while they hold; the camera also
// ignores input while the gallery, the finished-map dialog, the name dialog or any other
// dialog is shown.
#include <string>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Camera;
class SpriteRenderer;

class PinchAndZoom : public Component {
    TD_COMPONENT(PinchAndZoom, Component)
public:
    static inline PinchAndZoom* instance = nullptr;

    Ref<SpriteRenderer> bg;
    Ref<Camera> cameraMain;
    Vec3 touchStart{0, 0, 0};
    float zoomOutMin = 1;
    float zoomOutMax = 200;
    bool isZoom = true;
    Ref<GameObject> panelGridLevel;
    Ref<GameObject> panelMapName;
    Ref<GameObject> panelName;
    bool isDrag = false;
    float minXmap = -1000, maxXmap = 1000, minYmap = -1000, maxYmap = 1000;

    static void reflect(TypeBuilder<PinchAndZoom>& t);

    void awake() override;
    void onDestroy() override;
    void update() override;

    // The pan area from the background: its middle 80 % about this object's position.
    void SetMapArea();
    // Orthographic size minus `increment`, kept within [zoomOutMin, zoomOutMax].
    void zoom(float increment);
    // A camera position inside the pan area for the current size and aspect, depth -10.
    Vec3 ClampCamera(Vec3 target) const;
    // The press began on a control (a palette entry, a toolbar button, the slider, any widget).
    static bool CheckIsDrag(const std::vector<std::string>& names);
    void Event1();  // press
    void Event2();  // hold: pan
    void Event3() { isDrag = false; }
    void Event4();  // two fingers: zoom and pan with them

    // Whether the camera ignores input now (a panel or dialog shown, or an item gesture).
    bool inputBlocked() const;

private:
    Camera* cam() const;
    void moveCamera(Vec3 to);
    bool pressOnWidget_ = false;
};

}  // namespace td
