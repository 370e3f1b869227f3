/*
 * Holds the map camera still while an editor list is dragged, and eases list content back into
 * place. Drag events take the hold through EditorPointer; it is released when the drag ends, when
 * the last finger lifts after a multi-finger drag, or when the component is disabled. Separately,
 * a list that is not being dragged glides back within its limits frame by frame, and a button
 * strip can be stepped back to y 0.
 */
#include "game/editor/Dragger.h"

#include <cmath>
#include <limits>

#include "engine/base/Time.h"
#include "engine/platform/Input.h"
#include "game/editor/EditorPointer.h"

namespace td {

TD_REGISTER_COMPONENT(Dragger)
TD_REGISTER_COMPONENT(DraggerScrollRect)
TD_REGISTER_COMPONENT(ScrollRectDrag)

void Dragger::hold() {
    // Every drag event lands here, so the list hold is taken only on the first; letGo() then gives
    // it back once.
    if (!holding_) EditorPointer::holdCameraForList(true);
    holding_ = true;
    // A drag that goes on cancels a release still waiting for the fingers to lift.
    pending_ = false;
    EditorPointer::setCameraInput(false);
}

void Dragger::letGo() {
    if (!holding_) return;
    holding_ = pending_ = false;
    EditorPointer::holdCameraForList(false);
    EditorPointer::setCameraInput(true);
}

void Dragger::onBeginDrag(const PointerEvent&) { hold(); }
void Dragger::onDrag(const PointerEvent&) { hold(); }

void Dragger::onEndDrag(const PointerEvent&) {
    // A second finger ends the list's drag; the camera stays still until every finger is up.
    if (Input::touchCount() > 1)
        pending_ = true;
    else
        letGo();
}

void Dragger::update() {
    if (pending_ && Input::touchCount() == 0) letGo();
}

void Dragger::onDisable() { letGo(); }

void DraggerScrollRect::reflect(TypeBuilder<DraggerScrollRect>& t) {
    t.field("rectList", &DraggerScrollRect::rectList)
        .field("limitUp", &DraggerScrollRect::limitUp)
        .field("limitDown", &DraggerScrollRect::limitDown)
        .field("drag", &DraggerScrollRect::drag)
        .field("buttonVelocity", &DraggerScrollRect::buttonVelocity)
        .field("smoothTime", &DraggerScrollRect::smoothTime);
}

void DraggerScrollRect::update() {
    if (drag || !rectList) return;
    LerpLimitUp(rectList->transform()->localPosition().y);
}

void DraggerScrollRect::LerpLimitUp(float posY) {
    if (!rectList) return;
    // With limits 0 and 300, a list at y 340 heads for 300, while one at 120 is left alone.
    float target;
    if (posY < limitUp)
        target = limitUp;
    else if (posY > limitDown)
        target = limitDown;
    else
        return;
    Transform* t = rectList->transform();
    const Vec3 at = t->localPosition();
    const Vec3 next = smoothDamp(at, Vec3(at.x, target, 0), buttonVelocity, smoothTime,
                                 std::numeric_limits<float>::infinity(), Time::deltaTime());
    if (isFinite(next)) t->setLocalPosition(next);
}

void ScrollRectDrag::reflect(TypeBuilder<ScrollRectDrag>& t) {
    t.field("panel", &ScrollRectDrag::panel)
        .field("bttn", &ScrollRectDrag::bttn)
        .field("center", &ScrollRectDrag::center)
        .field("bttnLength", &ScrollRectDrag::bttnLength)
        .field("bttnDistance", &ScrollRectDrag::bttnDistance)
        .field("dragging", &ScrollRectDrag::dragging);
}

void ScrollRectDrag::Init() {
    if (bttn.size() < 2 || !bttn[0] || !bttn[1]) return;
    bttnLength = static_cast<int32_t>(bttn.size());
    // The fraction is dropped: buttons at y 0 and -120.7 give 120.
    bttnDistance = static_cast<int32_t>(
        std::trunc(std::fabs(bttn[1]->transform()->localPosition().y - bttn[0]->transform()->localPosition().y)));
}

void ScrollRectDrag::LerpToBttn(float /*position*/) {
    if (!panel) return;
    Transform* t = panel->transform();
    const Vec3 at = t->localPosition();
    // At 60 frames a second the fraction is 0.25, so y 200 becomes 150; the cap at 1 stops a long
    // frame from overshooting 0.
    const float f = std::fmin(1.0f, 15.0f * Time::deltaTime());
    t->setLocalPosition({at.x, at.y + (0 - at.y) * f, at.z});
}

}  // namespace td
