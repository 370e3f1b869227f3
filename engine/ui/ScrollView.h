#pragma once
// A scrolling viewport: its own rect is the window, its content (a direct child, by
// default the first) is dragged inside it vertically and/or horizontally, keeps moving
// with inertia after release, and springs back inside its bounds (elastic). Everything
// below is clipped to the viewport. The mouse wheel scrolls it too.
//
// Drag start, step and end are raised as events and passed to the UiPointerHandler
// components of the content object, so list components learn of the drag.
#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/ui/UiEvents.h"

namespace td {

class ScrollView : public Component, public UiPointerHandler {
    TD_COMPONENT(ScrollView, Component)
public:
    enum MovementType { Elastic = 0, Clamped = 1, Unrestricted = 2 };

    Ref<GameObject> content;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = Elastic;
    // Seconds the spring takes to bring overscrolled content back.
    float elasticity = 0.1f;
    bool inertia = true;
    // The share of the speed left after one second of coasting.
    float decelerationRate = 0.135f;
    bool clip = true;
    // Canvas units per wheel notch.
    float wheelStep = 120;

    Event<Vec2> onValueChanged;  // the content's new position
    Event<PointerEvent> onDragStart;
    Event<PointerEvent> onDragStep;
    Event<PointerEvent> onDragEnd;

    static void reflect(TypeBuilder<ScrollView>& t);

    // The content's anchored position (its local position).
    Vec2 contentPosition() const;
    // Places the content there at once and stops any motion.
    void setContentPosition(Vec2 p);
    // Back to the start: the content's top (vertical) or left edge (horizontal) at the
    // viewport's, not moving.
    void resetPosition();
    // Back to the start, then as far as needed (within the bounds) for `item`, a widget
    // inside the content, to lie wholly in view; just the start without one.
    void scrollToShow(const GameObject* item);
    // The content position the start corresponds to.
    Vec2 startPosition() const;
    // How far the content must move to lie within its bounds (zero when it does).
    Vec2 boundsOffset() const { return offsetFor({0, 0}); }
    Vec2 velocity() const { return velocity_; }
    void stopMovement() { velocity_ = {0, 0}; }
    bool isDragging() const { return dragging_; }

    void awake() override;
    void lateUpdate() override;
    void onDisable() override;

    bool acceptsDrag() const override { return true; }
    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;

    // How far content dragged `overStretch` beyond its bound shows, in a view of `viewSize`.
    static float rubberDelta(float overStretch, float viewSize);

private:
    GameObject* contentObject() const;
    bool localPointer(Vec2 screen, Vec2& out) const;
    // Content bounds (min, max) and viewport bounds in this object's local space.
    bool bounds(Vec2 delta, Vec2& cMin, Vec2& cMax, Vec2& vMin, Vec2& vMax) const;
    Vec2 offsetFor(Vec2 delta) const;
    void place(Vec2 p);
    void forward(void (UiPointerHandler::*fn)(const PointerEvent&), const PointerEvent& e);

    bool dragging_ = false;
    Vec2 pointerStart_{0, 0}, contentStart_{0, 0};
    Vec2 velocity_{0, 0};
    Vec2 prevPosition_{0, 0};
    bool hasPrev_ = false;
};

}  // namespace td
