/*
 * Scrolls a content child inside this object's rect by drag, wheel, inertia and spring. Moves go
 * through place, which reports only real changes, and limits come from offsetFor, which compares
 * the content's rect with the view's as measured by bounds. During a drag the pointer events set
 * the position and lateUpdate only derives a velocity from it; after release lateUpdate uses that
 * velocity to coast or spring back. dragging_ decides which of the two moves the content.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/base/Transform.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiHit.h"

namespace td {

void ScrollView::reflect(TypeBuilder<ScrollView>& t) {
    t.field("content", &ScrollView::content)
        .field("horizontal", &ScrollView::horizontal)
        .field("vertical", &ScrollView::vertical)
        .field("movementType", &ScrollView::movementType)
        .field("elasticity", &ScrollView::elasticity)
        .field("inertia", &ScrollView::inertia)
        .field("decelerationRate", &ScrollView::decelerationRate)
        .field("clip", &ScrollView::clip)
        .field("wheelStep", &ScrollView::wheelStep);
}
TD_REGISTER_COMPONENT(ScrollView)

float ScrollView::rubberDelta(float over, float viewSize) {
    // Written as a negated test so that NaN is caught as well as zero and negative sizes.
    if (!(viewSize > 0)) return 0;
    // The result grows ever more slowly and stays below viewSize. With over = 100 and viewSize =
    // 200 the fraction is 1 - 1/1.275, about 0.216, so the content shows about 43 of overshoot.
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

void ScrollView::awake() {
    if (!getComponent<Widget>()) gameObject()->addComponent<Widget>();
    if (!content && transform()->childCount() > 0) content.reset(transform()->getChild(0)->gameObject());
}

GameObject* ScrollView::contentObject() const {
    GameObject* c = content.get();
    if (!c) return nullptr;
    // Positions are read and written as the content's local position, which lies in this object's
    // space only for a direct child.
    if (c->transform()->parent() != transform()) {
        log::errorOnce("ScrollView " + gameObject()->name + ": its content must be a direct child");
        return nullptr;
    }
    return c;
}

Vec2 ScrollView::contentPosition() const {
    GameObject* c = contentObject();
    if (!c) return {0, 0};
    const Vec3& p = c->transform()->localPosition();
    return {p.x, p.y};
}

void ScrollView::place(Vec2 p) {
    GameObject* c = contentObject();
    // A non-finite position is dropped here, before it can reach the transform.
    if (!c || !isFinite(p)) return;
    Vec3 lp = c->transform()->localPosition();
    // No event for an unchanged position, since lateUpdate may ask for the same place again.
    if (lp.x == p.x && lp.y == p.y) return;
    c->transform()->setLocalPosition({p.x, p.y, lp.z});
    onValueChanged.invoke(p);
}

void ScrollView::setContentPosition(Vec2 p) {
    stopMovement();
    place(p);
}

// Gives the content's rect as it would be after a move by `delta`, and the view's rect, both in
// this object's local space. On false the outputs must not be used.
bool ScrollView::bounds(Vec2 delta, Vec2& cMin, Vec2& cMax, Vec2& vMin, Vec2& vMax) const {
    GameObject* c = contentObject();
    UiNode self;
    if (!c || !ui::resolveNode(gameObject(), self)) return false;
    UiNode cn = ui::childNode(self, c);
    // The content's rect in this object's local space (content rotation is not supported).
    Vec2 pivotAt = cn.toCanvas.apply({0, 0});
    Affine2 inv;
    if (!ui::invert(self.toCanvas, inv)) return false;
    Vec2 p = inv.apply(pivotAt) + delta;
    const Vec3& ls = c->transform()->localScale();
    Vec2 size = cn.size * Vec2(std::fabs(ls.x), std::fabs(ls.y));
    // The pivot splits the size around p: width 100, pivot 0.25 and p.x = 10 give -15 to 85.
    cMin = p - cn.pivot * size;
    cMax = p + (Vec2(1, 1) - cn.pivot) * size;
    vMin = self.localMin();
    vMax = self.localMax();
    return isFinite(cMin) && isFinite(cMax);
}

// Returns the correction to add to a position already moved by `delta`; zero means it is within
// the limits.
Vec2 ScrollView::offsetFor(Vec2 delta) const {
    Vec2 off{0, 0};
    if (movementType == Unrestricted) return off;
    Vec2 cMin, cMax, vMin, vMax;
    if (!bounds(delta, cMin, cMax, vMin, vMax)) return off;
    if (horizontal) {
        // Longer content must leave no gap at either end. In a view from 0 to 100, content at 20
        // to 220 gets -20, and content at -150 to 50 gets 50.
        if (cMax.x - cMin.x <= vMax.x - vMin.x) off.x = vMin.x - cMin.x;  // short content sits at the left
        else if (cMin.x > vMin.x) off.x = vMin.x - cMin.x;
        else if (cMax.x < vMax.x) off.x = vMax.x - cMax.x;
    }
    if (vertical) {
        // Y grows upwards, so the top edge is the maximum and is tested first.
        if (cMax.y - cMin.y <= vMax.y - vMin.y) off.y = vMax.y - cMax.y;  // short content sits at the top
        else if (cMax.y < vMax.y) off.y = vMax.y - cMax.y;
        else if (cMin.y > vMin.y) off.y = vMin.y - cMin.y;
    }
    return off;
}

// Aligns the left and top edges whatever the movement type, also for long content that offsetFor
// would leave where it is.
Vec2 ScrollView::startPosition() const {
    Vec2 pos = contentPosition();
    Vec2 cMin, cMax, vMin, vMax;
    if (!bounds({0, 0}, cMin, cMax, vMin, vMax)) return pos;
    if (horizontal) pos.x += vMin.x - cMin.x;
    if (vertical) pos.y += vMax.y - cMax.y;
    return pos;
}

void ScrollView::resetPosition() {
    dragging_ = false;
    stopMovement();
    place(startPosition());
    // Brought up to date so that the jump is not taken for speed in the next drag.
    prevPosition_ = contentPosition();
}

void ScrollView::scrollToShow(const GameObject* item) {
    // Starting from the top left means an item can only lie hidden below or to the right, the two
    // cases tested further down. In a view from 0 to 100, an item at -80 to -40 gives delta.y =
    // 80.
    resetPosition();
    UiNode self, node;
    if (!item || !ui::resolveNode(gameObject(), self) || !ui::resolveNode(item, node)) return;
    Affine2 inv;
    if (!ui::invert(self.toCanvas, inv)) return;
    // The item's rect in this object's local space (no rotation inside lists).
    const Vec2 a = inv.apply(node.toCanvas.apply(node.localMin()));
    const Vec2 b = inv.apply(node.toCanvas.apply(node.localMax()));
    // A mirrored scale can swap the corners, so they are sorted again.
    const Vec2 iMin = glm::min(a, b), iMax = glm::max(a, b);
    const Vec2 vMin = self.localMin(), vMax = self.localMax();
    if (!isFinite(iMin) || !isFinite(iMax)) return;
    Vec2 delta{0, 0};
    if (vertical && iMin.y < vMin.y) delta.y = vMin.y - iMin.y;
    if (horizontal && iMax.x > vMax.x) delta.x = vMax.x - iMax.x;
    if (delta == Vec2(0, 0)) return;
    Vec2 pos = contentPosition() + delta;
    // Pulls the content back if showing the item would scroll past its end.
    if (movementType != Unrestricted) pos += offsetFor(delta);
    place(pos);
    prevPosition_ = contentPosition();
}

bool ScrollView::localPointer(Vec2 screen, Vec2& out) const {
    UiNode n;
    Canvas* c = nullptr;
    if (!ui::resolveNode(gameObject(), n, &c)) return false;
    Affine2 inv;
    if (!ui::invert(ui::nodeToScreen(n, *c), inv)) return false;
    out = inv.apply(screen);
    return isFinite(out);
}

void ScrollView::forward(void (UiPointerHandler::*fn)(const PointerEvent&), const PointerEvent& e) {
    GameObject* c = contentObject();
    if (!c || c == gameObject()) return;
    // Listed as Refs before any call, since a handler may destroy components; those gone by their
    // turn are skipped.
    std::vector<Ref<Component>> list;
    for (auto& comp : c->components())
        if (dynamic_cast<UiPointerHandler*>(comp.get()) && comp->isActiveAndEnabled()) list.emplace_back(comp.get());
    for (auto& r : list)
        if (Component* comp = r.get()) (dynamic_cast<UiPointerHandler*>(comp)->*fn)(e);
}

void ScrollView::onBeginDrag(const PointerEvent& e) {
    // If the pointer cannot be mapped, dragging_ stays false and the later events of the gesture
    // are ignored.
    if (!contentObject() || !localPointer(e.screen, pointerStart_)) return;
    contentStart_ = contentPosition();
    dragging_ = true;
    stopMovement();
    onDragStart.invoke(e);
    forward(&UiPointerHandler::onBeginDrag, e);
}

void ScrollView::onDrag(const PointerEvent& e) {
    if (!dragging_) return;
    Vec2 p;
    if (!localPointer(e.screen, p)) return;
    Vec2 delta = p - pointerStart_;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    // Measured from the start of the drag and not from the last event, so rubber-band shortening
    // does not add up.
    Vec2 pos = contentStart_ + delta;
    Vec2 off = offsetFor(pos - contentPosition());
    if (movementType != Unrestricted) pos += off;
    if (movementType == Elastic) {
        Vec2 cMin, cMax, vMin, vMax;
        if (bounds({0, 0}, cMin, cMax, vMin, vMax)) {
            // Adding off has put the content on its limit; this lets part of the overshoot back
            // in. Pulled 100 too far in a view 200 wide, off.x is -100 and the content rests about
            // 43 past the limit.
            if (off.x != 0) pos.x -= rubberDelta(off.x, vMax.x - vMin.x);
            if (off.y != 0) pos.y -= rubberDelta(off.y, vMax.y - vMin.y);
        }
    }
    place(pos);
    onDragStep.invoke(e);
    forward(&UiPointerHandler::onDrag, e);
}

void ScrollView::onEndDrag(const PointerEvent& e) {
    if (!dragging_) return;
    // The velocity is left alone, so lateUpdate can carry on the movement.
    dragging_ = false;
    onDragEnd.invoke(e);
    forward(&UiPointerHandler::onEndDrag, e);
}

void ScrollView::onDisable() {
    dragging_ = false;
    stopMovement();
}

void ScrollView::lateUpdate() {
    if (!contentObject()) return;
    const float dt = Time::unscaledDeltaTime();
    // The speed below is a distance divided by dt, so a frame without time is skipped. Unscaled
    // time keeps scrolling independent of the game's time scale.
    if (!(dt > 0) || !std::isfinite(dt)) return;

    // The wheel, when the pointer is over this view.
    Vec2 wheel = Input::mouseScrollDelta();
    if (!dragging_ && (wheel.x != 0 || wheel.y != 0) && isFinite(wheel)) {
        GameObject* top = UiHit::topmost(Input::mousePosition());
        if (top && top->transform()->isChildOf(transform())) {
            Vec2 pos = contentPosition();
            float step = finiteOr(wheelStep, 120);
            // A positive wheel.y moves the content down and shows what lies above. A view that
            // scrolls only sideways uses the same wheel axis for x.
            if (vertical) pos.y -= wheel.y * step;
            else if (horizontal) pos.x += wheel.y * step;
            if (horizontal && vertical) pos.x += wheel.x * step;
            stopMovement();
            // The wheel stops at the limits even in Elastic mode; only drags and inertia
            // overshoot.
            if (movementType != Unrestricted) pos += offsetFor(pos - contentPosition());
            place(pos);
        }
    }

    Vec2 pos = contentPosition();
    if (!dragging_) {
        Vec2 off = offsetFor({0, 0});
        if (off != Vec2(0, 0) || velocity_ != Vec2(0, 0)) {
            const float decel = std::clamp(finiteOr(decelerationRate, 0.135f), 0.0f, 1.0f);
            for (int axis = 0; axis < 2; ++axis) {
                bool on = axis == 0 ? horizontal : vertical;
                if (!on) {
                    velocity_[axis] = 0;
                    continue;
                }
                if (movementType == Elastic && off[axis] != 0) {
                    // Ends the spring with a snap, as smoothing alone would only creep closer.
                    if (std::fabs(off[axis]) < 0.01f) {
                        pos[axis] += off[axis];
                        velocity_[axis] = 0;
                        continue;
                    }
                    float speed = velocity_[axis];
                    // The coasting velocity goes in as the spring's starting speed, so a fling
                    // runs past the end before it returns.
                    pos[axis] = smoothDamp(pos[axis], pos[axis] + off[axis], speed, finiteOr(elasticity, 0.1f),
                                           std::numeric_limits<float>::infinity(), dt);
                    if (std::fabs(speed) < 1) speed = 0;
                    velocity_[axis] = speed;
                } else if (inertia) {
                    // The rate is the share of speed left after one second, at any frame rate:
                    // 1000 with 0.135 falls to 135.
                    velocity_[axis] *= std::pow(decel, dt);
                    if (std::fabs(velocity_[axis]) < 1) velocity_[axis] = 0;
                    pos[axis] += velocity_[axis] * dt;
                } else {
                    velocity_[axis] = 0;
                }
            }
            // Inertia may have carried the content past its end in this frame. Elastic content is
            // left there for the spring to bring back.
            if (movementType == Clamped) pos += offsetFor(pos - contentPosition());
            place(pos);
        }
    } else if (inertia && hasPrev_) {
        Vec2 now = (pos - prevPosition_) / dt;
        // Eases towards the latest speed to even out jerky input: with dt = 0.02 the share is 0.2,
        // so a move of 10, or 500 per second, lifts a velocity of 0 to 100. The cap at 1 prevents
        // overshoot on frames longer than 0.1 seconds.
        velocity_ = velocity_ + (now - velocity_) * std::min(1.0f, dt * 10);
        if (!isFinite(velocity_)) velocity_ = {0, 0};
    }
    // Read back and not taken from `pos`, because a listener called by place may have moved the
    // content again.
    prevPosition_ = contentPosition();
    hasPrev_ = true;
}

}  // namespace td
