#pragma once
// The rectangle of a UI object inside its parent's rectangle, in canvas units
// (the 1920 x 1080 reference, y up, see docs/automation.md "Coordinates").
//
// The object's Transform local position IS the anchored position: the offset of the
// widget's pivot from its anchor point in the parent's rect. With the default centred
// anchors and pivots this is the plain local position; a widget anchored to a corner
// keeps its distance from that corner whatever the screen's aspect. Rotation and scale
// come from the Transform too (about the pivot).
#include <cmath>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/Affine.h"

namespace td {

class Canvas;

// Where a UI object sits: the map from its local space (origin at its pivot) to canvas
// space, the size of its rect and where in the rect the pivot lies.
struct UiNode {
    Affine2 toCanvas;
    Vec2 size{0, 0};
    Vec2 pivot{0.5f, 0.5f};

    Vec2 localMin() const { return -pivot * size; }
    Vec2 localMax() const { return (Vec2(1, 1) - pivot) * size; }
    Vec2 localCenter() const { return (Vec2(0.5f, 0.5f) - pivot) * size; }
    bool containsLocal(Vec2 p) const;
};

class Widget : public Component {
    TD_COMPONENT(Widget, Component)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    // The rect's size, plus the stretch between the anchors when they differ.
    Vec2 size{100, 100};
    // Hidden widgets (and their subtrees) are neither drawn nor touched; their
    // components keep running (unlike a deactivated object).
    bool visible = true;
    // Takes touches by itself (a backdrop that swallows presses). Buttons, sliders,
    // scroll views and text fields take touches whatever this says.
    bool touchable = false;
    // Multiplies the alpha of everything drawn in the subtree.
    float alpha = 1;

    static void reflect(TypeBuilder<Widget>& t);

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);
    void setSize(Vec2 s) { size = s; }
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent's rect (anchors at the corners, no size of its own).
    void stretchToParent();

    // Places the pivot at `p` in the parent's local space (origin at the parent's pivot).
    void setPositionInParent(Vec2 p);
    Vec2 positionInParent() const;

    // Resolved geometry; false when the object is not under an active canvas.
    bool node(UiNode& out) const;
    Vec2 rectSize() const;
    // Axis-aligned bounds in screen pixels; {0,0,0,0} off canvas.
    Rect screenRect() const;
    Vec2 screenCenter() const;
    bool containsScreenPoint(Vec2 screen) const;
    Canvas* canvas() const;
    // Active in the hierarchy, visible along the chain up to its canvas.
    bool isShown() const;

    // Runtime look of a pressed button: a scale about the pivot and a tint on the subtree.
    float pressScale = 1;
    Color pressTint = Color::white();
};

namespace ui {
// Translate, then turn `degrees` counter-clockwise (y up), then scale.
inline Affine2 trs(Vec2 t, float degrees, Vec2 s) {
    Affine2 m = Affine2::rotate(degrees) * Affine2::scale(s);
    m.tx = t.x;
    m.ty = t.y;
    return m;
}
// False when the map is singular (a widget scaled to zero has no inside).
inline bool invert(const Affine2& m, Affine2& out) {
    float det = m.determinant();
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
    out = m.inverse();
    return true;
}
// Geometry of any object under a canvas: widgets use their rect, plain objects take
// their parent's rect and apply their Transform. False when no active canvas is above.
bool resolveNode(const GameObject* g, UiNode& out, Canvas** canvas = nullptr);
// The node of `child` given its parent's node; with `pressLook` a pressed button's
// shrink is included (drawing), without it the resting geometry (touches, layout).
UiNode childNode(const UiNode& parent, const GameObject* child, bool pressLook = false);
// The map from local space to screen pixels.
Affine2 nodeToScreen(const UiNode& n, const Canvas& c);
// Axis-aligned screen bounds of a node's rect.
Rect screenBounds(const UiNode& n, const Canvas& c);
}  // namespace ui

}  // namespace td
