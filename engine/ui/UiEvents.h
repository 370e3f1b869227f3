#pragma once
// The two roles a UI component can take besides layout: drawing itself, and taking
// pointer events. Components mix these interfaces in next to Component:
//
//   class Dragger : public Component, public UiPointerHandler {
//       bool acceptsDrag() const override { return true; }
//       void onBeginDrag(const PointerEvent&) override { ... }
//   };
#include "engine/render/Renderer.h"
#include "engine/ui/Widget.h"

namespace td {

struct PointerEvent {
    Vec2 screen{0, 0};       // where the pointer is, screen pixels
    Vec2 pressScreen{0, 0};  // where it went down
    Vec2 screenDelta{0, 0};  // movement since the last event
    Vec2 canvasDelta{0, 0};  // the same in canvas units (y up)
};

// Pointer events go to the object under the pointer: presses to the nearest object at or
// above it with a handler that accepts presses, drags to the nearest that accepts drags.
// Every handler of that kind on that object receives them.
class UiPointerHandler {
public:
    virtual ~UiPointerHandler() = default;
    virtual bool acceptsPress() const { return false; }
    virtual bool acceptsDrag() const { return false; }
    // Whether the object can be hit at all through this handler (a button switched
    // untouchable lets presses through to what lies beneath).
    virtual bool isTouchable() const { return true; }

    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    // Released over the same object, with no drag in between.
    virtual void onPointerClick(const PointerEvent&) {}
    // The press turned into a drag of something else (a list under a button).
    virtual void onPointerCancel() {}
    // While pressed: whether the pointer is still over the pressed object.
    virtual void onPointerHover(bool /*inside*/) {}
    virtual void onBeginDrag(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onEndDrag(const PointerEvent&) {}
};

// What a drawing component is given, each frame, in hierarchy order.
struct UiDrawContext {
    Renderer& renderer;
    const Canvas& canvas;
    UiNode node;
    Affine2 toScreen;
    float alpha = 1;            // product of the alphas above
    Color tint = Color::white();  // product of press tints above

    // The rect as drawn: centre, unrotated size and rotation, in screen pixels.
    Vec2 screenCenter() const;
    Vec2 screenSize() const;
    float screenRotationDeg() const;  // counter-clockwise as seen, as the renderer takes it
    // An unrotated rect of the drawn size around the centre.
    Rect screenRect() const;
    // `c` with the subtree's alpha and tint applied.
    Color apply(Color c) const;
    float pixelsPerUnit() const;
};

class UiDrawable {
public:
    virtual ~UiDrawable() = default;
    virtual void drawUi(const UiDrawContext& ctx) = 0;
};

}  // namespace td
