/*
 * Turns the pointer, two-finger gestures and the mouse wheel into camera position and size, once
 * per frame. update first asks inputBlocked, then passes the pointer's phase to Event1, Event2 or
 * Event3, and after that handles the pinch, the right-button drag and the wheel. The press decides
 * in isDrag whether the hold that follows may pan, so Event1 has to run before Event2. These
 * gestures end in moveCamera, which holds the view inside the area SetMapArea works out at awake.
 */
#include "game/editor/PinchAndZoom.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/Gestures.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CameraGestures.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/UiHit.h"
#include "engine/ui/Widget.h"
#include "game/editor/EditorPointer.h"

namespace td {

TD_REGISTER_COMPONENT(PinchAndZoom)

void PinchAndZoom::reflect(TypeBuilder<PinchAndZoom>& t) {
    t.field("bg", &PinchAndZoom::bg)
        .field("cameraMain", &PinchAndZoom::cameraMain)
        .field("touchStart", &PinchAndZoom::touchStart)
        .field("zoomOutMin", &PinchAndZoom::zoomOutMin)
        .field("zoomOutMax", &PinchAndZoom::zoomOutMax)
        .field("isZoom", &PinchAndZoom::isZoom)
        .field("panelGridLevel", &PinchAndZoom::panelGridLevel)
        .field("panelMapName", &PinchAndZoom::panelMapName)
        .field("panelName", &PinchAndZoom::panelName)
        .field("isDrag", &PinchAndZoom::isDrag)
        .field("minXmap", &PinchAndZoom::minXmap)
        .field("maxXmap", &PinchAndZoom::maxXmap)
        .field("minYmap", &PinchAndZoom::minYmap)
        .field("maxYmap", &PinchAndZoom::maxYmap);
}

void PinchAndZoom::awake() {
    instance = this;
    SetMapArea();
}

void PinchAndZoom::onDestroy() {
    // Cleared only while it still points here, so a later instance that has taken over stays
    // registered.
    if (instance == this) instance = nullptr;
}

void PinchAndZoom::SetMapArea() {
    Vec2 lo, hi;
    if (!bg) return;
    if (!bg->worldBounds(lo, hi)) {
        // A background without a known picture still has its set size.
        const Vec3 c = bg->transform()->position(), sc = bg->transform()->lossyScale();
        // A mirrored background has a negative scale, hence the absolute value: size 10 at scale
        // -2 gives a half-width of 10.
        const Vec2 half{bg->size.x * std::fabs(sc.x) / 2, bg->size.y * std::fabs(sc.y) / 2};
        // Written as a negated test so that NaN fails it too; the limits then keep their earlier
        // values.
        if (!(half.x > 0 && half.y > 0)) return;
        lo = Vec2(c.x, c.y) - half;
        hi = Vec2(c.x, c.y) + half;
    }
    const Vec3 p = transform()->position();
    const Vec2 s = hi - lo;
    // Dividing by 2.5 leaves 40 % of the size on each side: a background 50 wide with this object
    // at x 0 gives -20 to 20.
    minXmap = p.x - s.x / 2.5f;
    maxXmap = p.x + s.x / 2.5f;
    minYmap = p.y - s.y / 2.5f;
    maxYmap = p.y + s.y / 2.5f;
}

Camera* PinchAndZoom::cam() const {
    if (cameraMain) return cameraMain.get();
    return Camera::main();
}

void PinchAndZoom::zoom(float increment) {
    Camera* c = cam();
    // std::clamp would let a NaN through into the camera size, so a non-finite step is dropped
    // first.
    if (!c || !std::isfinite(increment)) return;
    c->orthographicSize = std::clamp(c->orthographicSize - increment, zoomOutMin, zoomOutMax);
}

Vec3 PinchAndZoom::ClampCamera(Vec3 target) const {
    const Camera* c = cam();
    const float size = c ? c->orthographicSize : 5.0f;
    const float aspect = c ? c->aspect() : 16.0f / 9.0f;
    // A view wider (or taller) than the area sees all of it from the area's middle.
    auto clamp = [](float v, float lo, float hi) {
        if (lo > hi) return (lo + hi) / 2;
        return v < lo ? lo : (v > hi ? hi : v);
    };
    // The limits apply to the camera's centre, so half the view is taken off each side. With an
    // area of -20 to 20 and aspect 2, size 5 allows x from -10 to 10; size 15 turns the limits
    // round to 10 and -10, and x becomes 0.
    return {clamp(target.x, minXmap + size * aspect, maxXmap - size * aspect),
            clamp(target.y, minYmap + size, maxYmap - size), -10.0f};
}

bool PinchAndZoom::CheckIsDrag(const std::vector<std::string>& names) {
    return EditorPointer::anyContains(names, EditorPointer::cameraWords());
}

namespace {
bool panelShown(const Ref<GameObject>& p) {
    if (!p || !p->activeInHierarchy()) return false;
    // An active object can still carry a widget that is not shown, so the widget has the last
    // word.
    if (const Widget* w = p->getComponent<Widget>()) return w->isShown();
    return true;
}
}  // namespace

bool PinchAndZoom::inputBlocked() const {
    if (!isZoom) return true;
    if (panelShown(panelGridLevel) || panelShown(panelMapName) || panelShown(panelName)) return true;
    return Dialog::topmost() != nullptr;
}

void PinchAndZoom::moveCamera(Vec3 to) {
    Camera* c = cam();
    if (!c || !isFinite(to)) return;
    c->transform()->setPosition(ClampCamera(to));
}

void PinchAndZoom::Event1() {
    touchStart = EditorPointer::worldPoint();
    // Any widget under the press is a control too: the palette's panels and lists take the
    // press, and the map beneath must not pan.
    pressOnWidget_ = UiHit::topmost(EditorPointer::screen()) != nullptr;
    // True here means the press belongs to a control, and Event2 ignores the whole hold until
    // Event3 resets it.
    isDrag = pressOnWidget_ || CheckIsDrag(EditorPointer::namesOf(EditorPointer::objectsUnder()));
    log::info(std::string("Is drag ") + (isDrag ? "True" : "False"));
}

void PinchAndZoom::Event2() {
    if (isDrag) return;
    Camera* c = cam();
    if (!c) return;
    const Vec3 w = EditorPointer::worldPoint();
    // Keeps the pressed world point under the finger. Pressed at x 3, finger now over x 5, camera
    // at x 10: the camera goes to 8, which puts x 3 back under the finger. touchStart therefore
    // stays fixed during the hold.
    moveCamera(touchStart - w + c->transform()->position());
}

void PinchAndZoom::Event4() {
    // Two fingers: the map follows them, scaled by the change of their distance about the
    // point between them, and moved with that point.
    const GesturePinch& pinch = Gestures::pinch();
    if (!pinch.active || pinch.source != GestureSource::Touch) return;
    Camera* c = cam();
    if (!c) return;
    if (pinch.scale != 1) zoomCameraAt(*c, pinch.scale, pinch.centre, zoomOutMin, zoomOutMax);
    if (pinch.pan != Vec2(0, 0)) panCamera(*c, pinch.pan);
    // Zooming changes how far the centre may go, so the position is clamped again even when
    // nothing was panned.
    moveCamera(c->transform()->position());
}

void PinchAndZoom::update() {
    if (inputBlocked()) return;
    switch (EditorPointer::phase()) {
        case EditorPhase::Pressed: Event1(); break;
        case EditorPhase::Held: Event2(); break;
        case EditorPhase::Released: Event3(); break;
        case EditorPhase::None: break;
    }
    Event4();
    // The desktop's stand-ins: a right-button drag pans, the wheel zooms (not over a list,
    // which the wheel scrolls).
    const GesturePinch& pinch = Gestures::pinch();
    if (pinch.active && pinch.source == GestureSource::Mouse && pinch.pan != Vec2(0, 0)) {
        if (Camera* c = cam()) {
            panCamera(*c, pinch.pan);
            moveCamera(c->transform()->position());
        }
    }
    const float notches = Input::mouseScrollDelta().y;
    if (notches != 0 && !UiHit::topmost(Input::mousePosition()))
        if (Camera* c = cam()) {
            // Each notch multiplies by the step: with a step of 1.1, two notches give 1.21 and two
            // the other way about 0.83. Bounding the notches keeps the power from running away on
            // a huge wheel delta.
            const float factor = std::pow(Gestures::settings().wheelZoomStep, std::clamp(notches, -50.0f, 50.0f));
            zoomCameraAt(*c, factor, Input::mousePosition(), zoomOutMin, zoomOutMax);
            moveCamera(c->transform()->position());
        }
}

}  // namespace td
