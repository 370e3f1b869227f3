/*
 * Turns gesture events into camera moves: update() walks them in order, pans or zooms the camera
 * on its own object, and raises OnGesture for those the view took. Press and PinchBegin record
 * whether the gesture began clear of widgets, and later events rely on that, so their order
 * matters.
 */
#include "engine/ui/CameraGestures.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiHit.h"

namespace td {

TD_REGISTER_COMPONENT(CameraGestures)

namespace {
// Screen pixels to world units at the current zoom.
float unitsPerPixel(const Camera& cam) {
    const float lines = std::max(1.0f, Input::screenSize().y);
    // The size is a half-height, hence the doubling: 5 on a 1080-line screen gives 10/1080 units
    // per pixel.
    return cam.orthographicSize * 2 / lines;
}
}  // namespace

void panCamera(Camera& cam, Vec2 screenDelta) {
    if (!isFinite(screenDelta)) return;
    const float k = unitsPerPixel(cam);
    const Vec3 p = cam.transform()->position();
    // The camera moves against the finger in x; y keeps its sign because screen y grows downwards.
    cam.transform()->setPosition({p.x - screenDelta.x * k, p.y + screenDelta.y * k, p.z});
}

void zoomCameraAt(Camera& cam, float factor, Vec2 screenPoint, float minSize, float maxSize) {
    if (!(factor > 0) || !std::isfinite(factor) || !isFinite(screenPoint)) return;
    const Vec2 before = cam.screenToWorld(screenPoint);
    // std::clamp needs ordered bounds, so a maxSize below minSize counts as minSize.
    cam.orthographicSize = std::clamp(cam.orthographicSize / factor, minSize, std::max(minSize, maxSize));
    // The same pixel now shows another world point; moving by the difference brings the first one
    // back.
    const Vec2 after = cam.screenToWorld(screenPoint);
    const Vec3 p = cam.transform()->position();
    cam.transform()->setPosition({p.x + before.x - after.x, p.y + before.y - after.y, p.z});
}

void CameraGestures::update() {
    Camera* cam = getComponent<Camera>();
    if (!cam) return;
    for (const GestureEvent& e : Gestures::events()) {
        bool took = false;
        switch (e.type) {
            case GestureType::Press: panning_ = inputEnabled && !UiHit::topmost(e.position); break;
            case GestureType::DragBegin:
            case GestureType::Drag:
                if (panning_ && inputEnabled) panCamera(*cam, e.delta), took = true;
                break;
            case GestureType::DragEnd:
            case GestureType::Tap:
            // These only report; panning_ stays set until the next Press or Cancel.
            case GestureType::Hold: took = panning_; break;
            case GestureType::Cancel: panning_ = false; break;
            case GestureType::PinchBegin: pinching_ = inputEnabled && !UiHit::topmost(e.position); break;
            case GestureType::Pinch:
                // A wheel turn is tested at its own position, fingers by the answer PinchBegin
                // stored.
                if (inputEnabled && (e.source == GestureSource::Wheel ? !UiHit::topmost(e.position) : pinching_)) {
                    zoomCameraAt(*cam, e.scale, e.position, minSize, maxSize);
                    panCamera(*cam, e.delta);
                    took = true;
                }
                break;
            case GestureType::PinchEnd: pinching_ = false; break;
        }
        if (took) OnGesture(e);
    }
}

}  // namespace td
