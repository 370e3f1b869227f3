#pragma once
// Moving a camera with the fingers: a one-finger drag over open world pans the view so the
// point under the finger stays under it; a pinch (or the mouse wheel, or a right drag on the
// desktop) zooms about the point between the fingers and pans with them. Gestures that begin
// on a widget belong to the UI and move nothing. The showcase's sky and the map editor's view
// move this way.
#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/platform/Gestures.h"

namespace td {

class Camera;

// Pans `cam`'s object by a screen movement (pixels): the world moves with the finger.
void panCamera(Camera& cam, Vec2 screenDelta);
// Divides the half-height by `factor` (> 1 zooms in), kept within [minSize, maxSize], keeping
// the world point under `screenPoint` where it was. A factor that is not finite and positive
// does nothing.
void zoomCameraAt(Camera& cam, float factor, Vec2 screenPoint, float minSize, float maxSize);

// On the camera's object.
class CameraGestures : public Component {
    TD_COMPONENT(CameraGestures, Component)
public:
    float minSize = 1.5f, maxSize = 12;  // bounds of the camera's half-height
    // Off: the view ignores the fingers (the editor turns it off while an item is held).
    bool inputEnabled = true;
    // Every gesture the view took (a pan, tap, hold or drag end that began on open world; a
    // pinch or wheel turn it zoomed with), after acting on it.
    Event<const GestureEvent&> OnGesture;

    static void reflect(TypeBuilder<CameraGestures>& t) {
        t.field("minSize", &CameraGestures::minSize)
            .field("maxSize", &CameraGestures::maxSize)
            .field("inputEnabled", &CameraGestures::inputEnabled);
    }
    void update() override;

private:
    bool panning_ = false, pinching_ = false;
};

}  // namespace td
