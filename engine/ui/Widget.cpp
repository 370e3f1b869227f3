/*
 * Works out where a UI object sits by climbing its Transform chain to the nearest enabled canvas
 * and composing one node per object on the way back down. The widget queries for size, bounds,
 * centre and hit tests are thin layers over that walk, and a second step turns canvas units into
 * screen pixels. No result is cached here, so a change to an anchor, size or Transform shows in
 * the next query, and each query pays for its own walk.
 */
#include "engine/ui/Widget.h"

#include <algorithm>
#include <vector>

#include "engine/base/Transform.h"
#include "engine/ui/Canvas.h"

namespace td {

// The point is in local space, with the pivot at the origin. A size of 100 with pivot 0.5 spans
// -50 to 50, and both edges count as inside. A negative size puts the low corner above the high
// one, so it contains nothing.
bool UiNode::containsLocal(Vec2 p) const {
    Vec2 lo = localMin(), hi = localMax();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

// pressScale and pressTint stay out of the list because they are runtime state of a press.
void Widget::reflect(TypeBuilder<Widget>& t) {
    t.field("anchorMin", &Widget::anchorMin)
        .field("anchorMax", &Widget::anchorMax)
        .field("pivot", &Widget::pivot)
        .field("size", &Widget::size)
        .field("visible", &Widget::visible)
        .field("touchable", &Widget::touchable)
        .field("alpha", &Widget::alpha);
}
TD_REGISTER_COMPONENT(Widget)

Vec2 Widget::anchoredPosition() const {
    const Vec3& p = transform()->localPosition();
    return {p.x, p.y};
}

void Widget::setAnchoredPosition(Vec2 p) {
    // A NaN or infinity stored here would spread through childNode() into the map of this widget
    // and its whole subtree, so the old position is kept instead.
    if (!isFinite(p)) return;
    Vec3 lp = transform()->localPosition();
    transform()->setLocalPosition({p.x, p.y, lp.z});
}

// Rotation and scale are left alone, so a turned or scaled widget still won't match the parent's
// rect.
void Widget::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    size = {0, 0};
    pivot = {0.5f, 0.5f};
    setAnchoredPosition({0, 0});
}

namespace {
// The parent's node, or a zero-size rect at the origin when there is no canvas above.
UiNode parentNodeOf(const Widget& w) {
    // resolveNode() leaves its output untouched on failure, which is what keeps the zero-size
    // default here.
    UiNode parent;
    if (Transform* p = w.transform()->parent()) ui::resolveNode(p->gameObject(), parent);
    return parent;
}

// For stretched anchors the reference lies between them in proportion to the widget's pivot. In a
// 1920 x 1080 parent with a centred pivot, both anchors at (1, 1) give (0.5 * 1920, 0.5 * 1080) =
// (960, 540), the top-right corner.
Vec2 anchorReference(const Widget& w, const UiNode& parent) {
    Vec2 anchor = w.anchorMin + (w.anchorMax - w.anchorMin) * w.pivot;
    return (anchor - parent.pivot) * parent.size;
}
}  // namespace

// Stores an offset computed from the current anchors, pivot and parent size, so set those first.
// Anchored to the top right of a 1920 x 1080 parent, p = (900, 500) is stored as (-60, -40).
void Widget::setPositionInParent(Vec2 p) {
    if (!isFinite(p)) return;
    setAnchoredPosition(p - anchorReference(*this, parentNodeOf(*this)));
}

Vec2 Widget::positionInParent() const { return anchoredPosition() + anchorReference(*this, parentNodeOf(*this)); }

bool Widget::node(UiNode& out) const { return ui::resolveNode(gameObject(), out); }

// Must stay in step with the size formula in childNode(). Anchors 0 to 1 with size (-40, -20) in a
// 1920 x 1080 parent give 1880 x 1060.
Vec2 Widget::rectSize() const {
    UiNode parent = parentNodeOf(*this);
    return (anchorMax - anchorMin) * parent.size + size;
}

Canvas* Widget::canvas() const {
    UiNode n;
    Canvas* c = nullptr;
    ui::resolveNode(gameObject(), n, &c);
    return c;
}

Rect Widget::screenRect() const {
    UiNode n;
    Canvas* c = nullptr;
    if (!ui::resolveNode(gameObject(), n, &c)) return {};
    return ui::screenBounds(n, *c);
}

Vec2 Widget::screenCenter() const {
    UiNode n;
    Canvas* c = nullptr;
    if (!ui::resolveNode(gameObject(), n, &c)) return {0, 0};
    return ui::nodeToScreen(n, *c).apply(n.localCenter());
}

// The point is taken into local space rather than tested against screenRect(), so a rotated widget
// isn't hit in the empty corners of its bounds.
bool Widget::containsScreenPoint(Vec2 screen) const {
    UiNode n;
    Canvas* c = nullptr;
    if (!ui::resolveNode(gameObject(), n, &c)) return false;
    Affine2 inv;
    if (!ui::invert(ui::nodeToScreen(n, *c), inv)) return false;
    return n.containsLocal(inv.apply(screen));
}

// The walk ends at the nearest enabled canvas, which is tested before the widget on the same
// object, so nothing on or above that canvas can hide this one. Alpha and being off screen play no
// part.
bool Widget::isShown() const {
    if (!gameObject()->activeInHierarchy()) return false;
    for (Transform* t = transform(); t; t = t->parent()) {
        GameObject* g = t->gameObject();
        if (auto* c = g->getComponent<Canvas>(); c && c->enabled()) return true;
        if (auto* w = g->getComponent<Widget>(); w && !w->visible) return false;
    }
    return false;
}

namespace ui {

UiNode childNode(const UiNode& parent, const GameObject* child, bool pressLook) {
    const Transform* t = child->transform();
    Vec3 lp = t->localPosition(), ls = t->localScale();
    float rot = t->localEulerZ();
    UiNode n;
    if (const Widget* w = child->getComponent<Widget>()) {
        n.size = (w->anchorMax - w->anchorMin) * parent.size + w->size;
        n.pivot = w->pivot;
        Vec2 ref = anchorReference(*w, parent);
        // The local origin is the pivot, so the press scale shrinks about it, and children inherit
        // it through toCanvas.
        Vec2 scale = Vec2(ls.x, ls.y) * (pressLook ? w->pressScale : 1.0f);
        n.toCanvas = parent.toCanvas * ui::trs(ref + Vec2(lp.x, lp.y), rot, scale);
    } else {
        // A plain object passes its parent's rect on, so widgets below it still have something to
        // anchor to.
        n.size = parent.size;
        n.pivot = parent.pivot;
        n.toCanvas = parent.toCanvas * ui::trs({lp.x, lp.y}, rot, {ls.x, ls.y});
    }
    // Children multiply their anchors by this size, so a bad value is stopped here.
    if (!isFinite(n.size)) n.size = {0, 0};
    return n;
}

// On failure `out` is untouched but `canvasOut` is still set, to null. An object that carries the
// enabled canvas itself resolves to the full canvas rect.
bool resolveNode(const GameObject* g, UiNode& out, Canvas** canvasOut) {
    std::vector<const GameObject*> chain;
    Canvas* canvas = nullptr;
    for (const Transform* t = g->transform(); t; t = t->parent()) {
        const GameObject* o = t->gameObject();
        if (auto* c = o->getComponent<Canvas>(); c && c->enabled()) {
            canvas = c;
            break;
        }
        chain.push_back(o);
    }
    if (canvasOut) *canvasOut = canvas;
    if (!canvas) return false;
    UiNode n;
    n.size = canvas->size();
    n.pivot = {0.5f, 0.5f};
    // The chain was gathered from the child upwards, and each node needs its parent's, so it is
    // applied in reverse.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) n = childNode(n, *it);
    out = n;
    return true;
}

Affine2 nodeToScreen(const UiNode& n, const Canvas& c) {
    // canvas (origin centre, y up) -> screen (origin top-left, y down)
    float s = c.scale();
    Vec2 half = c.size() * 0.5f;
    // With scale 0.5 and a 1920 x 1080 canvas the offset is (480, 270), so the canvas corner
    // (-960, 540) lands on pixel (0, 0).
    Affine2 toScreen{s, 0, 0, -s, half.x * s, half.y * s};
    return toScreen * n.toCanvas;
}

Rect screenBounds(const UiNode& n, const Canvas& c) {
    Affine2 m = nodeToScreen(n, c);
    Vec2 lo = n.localMin(), hi = n.localMax();
    // Rotation can make any corner the extreme one, and the y flip swaps top and bottom, so all
    // four are mapped.
    Vec2 pts[4] = {m.apply(lo), m.apply({hi.x, lo.y}), m.apply(hi), m.apply({lo.x, hi.y})};
    Vec2 mn = pts[0], mx = pts[0];
    for (const Vec2& p : pts) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

}  // namespace ui
}  // namespace td
