#pragma once
// The UI's frame work: drawing every canvas in an overlay of the renderer, and routing
// the gesture layer's pointer (the mouse, or a single finger) to widgets. A second finger
// cancels the press it would otherwise have become (Gestures): a pinch clicks nothing.
#include <vector>

#include "engine/base/World.h"
#include "engine/render/Renderer.h"

namespace td {

class Component;

// One frame of the primary pointer.
struct PointerSample {
    Vec2 position{0, 0};  // screen pixels
    bool pressed = false;   // went down this frame
    bool down = false;      // held
    bool released = false;  // went up this frame
    bool cancelled = false; // ended without a release: the press is called off, nothing is clicked
};

class UiSystem {
public:
    // Once per frame (the first canvas to update calls it): keeps the overlay registered
    // with the current renderer and routes this frame's pointer input.
    static void tick();
    // Draws every canvas, lowest sorting order first.
    static void drawAll(Renderer& r);

    // Routes one frame of pointer input (tick() reads it from Input).
    static void processPointer(const PointerSample& s);
    // The object a press went to (while held), and whether the press became a drag.
    static GameObject* pressedObject();
    static GameObject* draggedObject();
    static bool dragging();
    // Movement in screen pixels before a press becomes a drag, at 1080 pixels of height.
    static inline float dragThreshold = 10;

    // The component with keyboard focus (a text field), or null. A press elsewhere takes it away.
    static Component* focus();
    static void setFocus(Component* c);

    // Forgets the pointer state (World::reset does this too).
    static void reset();
};

// A component that can hold keyboard focus.
class UiFocusable {
public:
    virtual ~UiFocusable() = default;
    virtual void onFocusLost() {}
};

}  // namespace td
