/*
 * Draws the canvases and routes one pointer to their widgets. Walker goes through a canvas parent
 * before children, either drawing or collecting what lies under a point, so both uses share one
 * order, one set of clips and one rule for hidden widgets. tick() registers drawAll() as a
 * renderer overlay and turns the gesture state into a sample for processPointer(), which finds its
 * targets through UiHit and sends them events. The press, drag and focus in progress live in one
 * shared PointerState between frames, and reset() clears it.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/base/Transform.h"
#include "engine/platform/Gestures.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/UiHit.h"

namespace td {

// ---------------- drawing context ----------------

Vec2 UiDrawContext::screenCenter() const { return toScreen.apply(node.localCenter()); }
Vec2 UiDrawContext::screenSize() const { return {node.size.x * toScreen.scaleX(), node.size.y * toScreen.scaleY()}; }
float UiDrawContext::screenRotationDeg() const {
    // The screen map flips y; undoing that flip gives the turn as seen.
    float r = std::atan2(-toScreen.b, toScreen.a) * kRad2Deg;  // counter-clockwise as seen
    // Rounding noise below 0.0001 degrees becomes exactly 0, so an upright widget is drawn with no
    // rotation at all.
    return std::fabs(r) < 1e-4f ? 0.0f : r;
}
Rect UiDrawContext::screenRect() const {
    Vec2 c = screenCenter(), s = screenSize();
    return {c.x - s.x * 0.5f, c.y - s.y * 0.5f, s.x, s.y};
}
// Only alpha is clamped; the colour channels may go above 1. A colour alpha of 0.5 under a subtree
// alpha of 0.5 comes out as 0.25.
Color UiDrawContext::apply(Color c) const {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, std::clamp(c.a * alpha * tint.a, 0.0f, 1.0f)};
}
float UiDrawContext::pixelsPerUnit() const { return toScreen.scaleY(); }

namespace {

// Rects that do not meet give a width or height of 0 instead of a negative one: spans 0..10 and
// 20..30 give x = 20, w = 0.
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
// All four edges count as inside, so a point on the shared edge of two neighbours lies in both.
bool rectContains(const Rect& r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

// The software renderer (headless runs) overflows on very large triangles, so a
// screen-sized rect goes out as tiles.
void drawTiled(Renderer& r, const Rect& rect, Color c) {
    // The last tile of a row or column is cut to what is left: 1920 x 1080 gives columns of 512,
    // 512, 512 and 384 and rows of 512, 512 and 56. Tiles must not overlap, or a translucent
    // colour would show darker where they do.
    constexpr float kTile = 512;
    for (float y = rect.y; y < rect.y + rect.h; y += kTile)
        for (float x = rect.x; x < rect.x + rect.w; x += kTile)
            r.drawRect({x, y, std::min(kTile, rect.x + rect.w - x), std::min(kTile, rect.y + rect.h - y)}, c);
}

// A backdrop entry stands for the whole screen behind a modal dialog; the query that lists widgets
// stops at it.
struct HitEntry {
    GameObject* object;
    bool backdrop;
};

// One walk of a canvas in hierarchy order, either drawing or collecting hits.
class Walker {
public:
    Renderer* renderer = nullptr;           // drawing when set
    std::vector<HitEntry>* hits = nullptr;  // hit testing when set
    Vec2 point{0, 0};

    void canvas(Canvas& c) {
        UiNode n;
        n.size = c.size();
        visit(c, c.gameObject(), n, 1.0f, Color::white(), std::nullopt);
    }

private:
    // Alpha, tint and clip are passed by value: a node changes its own copies and hands them to
    // its children, so siblings do not affect each other.
    void visit(const Canvas& c, GameObject* g, const UiNode& n, float alpha, Color tint, std::optional<Rect> clip) {
        // One pass over the components finds what this walk needs of them.
        const Widget* w = nullptr;
        const Dialog* dialog = nullptr;
        bool touchable = false, clips = false, drawables = false;
        for (auto& comp : g->components()) {
            Component* k = comp.get();
            if (k->destroyPending()) continue;
            // The widget is taken before the enabled test, so a disabled one still applies its
            // visibility, alpha and tint to the subtree.
            if (!w) w = dynamic_cast<const Widget*>(k);
            if (!k->enabled()) continue;
            if (auto* d = dynamic_cast<const Dialog*>(k); d && d->modal) dialog = d;
            if (auto* h = dynamic_cast<const UiPointerHandler*>(k); h && h->isTouchable()) touchable = true;
            if (auto* sv = dynamic_cast<const ScrollView*>(k); sv && sv->clip) clips = true;
            if (dynamic_cast<const UiDrawable*>(k)) drawables = true;
        }
        if (w && !w->visible) return;
        if (w) {
            alpha *= std::clamp(finiteOr(w->alpha, 1), 0.0f, 1.0f);
            tint = {tint.r * w->pressTint.r, tint.g * w->pressTint.g, tint.b * w->pressTint.b, tint.a * w->pressTint.a};
            touchable = touchable || w->touchable;
        }
        Affine2 toScreen = ui::nodeToScreen(n, c);

        if (dialog) {
            // The dimming is drawn before the dialog's own picture and children, so it covers what
            // was walked earlier and lies beneath the dialog. The backdrop hit is recorded at the
            // same point, and after the list is reversed it follows the dialog's contents.
            Vec2 screen = Canvas::screenSize();
            if (renderer && dialog->dimColor.a > 0 && alpha > 0)
                drawTiled(*renderer, {0, 0, screen.x, screen.y},
                          {dialog->dimColor.r, dialog->dimColor.g, dialog->dimColor.b, dialog->dimColor.a * alpha});
            if (hits && rectContains({0, 0, screen.x, screen.y}, point)) hits->push_back({g, true});
        }

        // The clip tested here is the one from above; a clipping scroll view limits its children,
        // not its own picture. Culling skips this node's drawing alone, and its children are still
        // walked.
        if (renderer && alpha > 0 && drawables && !culled(n, c, clip)) {
            UiDrawContext ctx{*renderer, c, n, toScreen, alpha, tint};
            for (auto& comp : g->components()) {
                auto* d = dynamic_cast<UiDrawable*>(comp.get());
                if (d && comp->enabled() && !comp->destroyPending()) d->drawUi(ctx);
            }
        }
        if (hits && w && touchable && (!clip || rectContains(*clip, point))) {
            Affine2 inv;
            // The point is taken back into the node's own space, so a rotated widget is tested by
            // its real shape. A transform that cannot be inverted takes no hit.
            if (ui::invert(toScreen, inv) && n.containsLocal(inv.apply(point))) hits->push_back({g, false});
        }

        std::optional<Rect> childClip = clip;
        if (clips) {
            Rect b = ui::screenBounds(n, c);
            // Nested clips are intersected, so an inner list cannot show or be hit outside the
            // outer one.
            childClip = clip ? intersect(*clip, b) : b;
        }
        // Nothing below a clip can be hit outside it, or seen when fully transparent.
        if (hits && childClip && !rectContains(*childClip, point)) return;
        // Only drawing stops here. A hit walk goes on, so a touchable widget with alpha 0 still
        // takes presses.
        if (renderer && alpha <= 0) return;
        bool pushed = false;
        if (renderer && clips) {
            // Pushed after the early returns above, so that each push is matched by the pop at the
            // end.
            renderer->pushClip(*childClip);
            pushed = true;
        }
        // Walking draws and hit-tests only (hierarchy changes wait for the end of the frame), so
        // the children are read in place.
        const auto& kids = g->transform()->children();
        for (Transform* t : kids) {
            GameObject* k = t->gameObject();
            // The node's own flag is enough, because the canvas was checked against its whole
            // hierarchy and inactive ancestors were not descended into.
            if (!k->activeSelf() || k->destroyPending()) continue;
            // A canvas below another is a root of its own, walked in its own turn.
            if (auto* inner = k->getComponent<Canvas>(); inner && inner->enabled()) continue;
            visit(c, k, ui::childNode(n, k, renderer != nullptr), alpha, tint, childClip);
        }
        if (pushed) renderer->popClip();
    }

    // Whether a node inside a clip lies so far outside it that nothing it draws can show
    // (its rect grown by half its size on each side, for outlines and spilling text).
    static bool culled(const UiNode& n, const Canvas& c, const std::optional<Rect>& clip) {
        if (!clip) return false;
        Rect b = ui::screenBounds(n, c);
        // A rect 40 wide at x = 100 grows to 80..160, so a clip that begins at x = 150 still has
        // it drawn.
        Rect grown{b.x - b.w * 0.5f, b.y - b.h * 0.5f, b.w * 2, b.h * 2};
        return grown.x > clip->x + clip->w || grown.y > clip->y + clip->h || grown.x + grown.w < clip->x ||
               grown.y + grown.h < clip->y;
    }
};

// The walk records hits in drawing order, back to front, and the reversal gives the order in which
// a press looks for its target.
std::vector<HitEntry> collectHits(Vec2 screen) {
    std::vector<HitEntry> hits;
    Walker w;
    w.hits = &hits;
    w.point = screen;
    for (Canvas* c : Canvas::all())
        if (c->gameObject()->activeInHierarchy()) w.canvas(*c);
    std::reverse(hits.begin(), hits.end());  // topmost first
    return hits;
}

// ---------------- pointer routing ----------------

struct PointerState {
    // The two targets may differ: a press on a button inside a list keeps the button in pressObj
    // and the list in dragObj.
    Ref<GameObject> pressObj, dragObj;
    // Once pressCancelled is set, the pressed object gets no further hover, up or click from this
    // press.
    bool pressing = false, dragging = false, pressCancelled = false;
    bool lastInside = true;
    Vec2 pressPos{0, 0}, lastPos{0, 0};
    Ref<Component> focus;
    // The renderer that already has the UI overlay; it is compared, so that the overlay is added
    // once.
    Renderer* overlayFor = nullptr;
    int64_t tickedFrame = -1;
};
PointerState& state() {
    static PointerState s;
    return s;
}

// The plain interface pointer may be used only while comp still refers to a living component, so
// send() checks comp before each call.
struct HandlerRef {
    Ref<Component> comp;
    UiPointerHandler* h;
};

// Returns a list of its own, so handlers can add or remove components while events are being sent.
std::vector<HandlerRef> handlersOf(GameObject* g) {
    std::vector<HandlerRef> out;
    if (!g) return out;
    for (auto& c : g->components())
        if (auto* h = dynamic_cast<UiPointerHandler*>(c.get()); h && c->isActiveAndEnabled() && !c->destroyPending())
            out.push_back({c.get(), h});
    return out;
}

template <class F>
void send(GameObject* g, bool (UiPointerHandler::*accepts)() const, F call) {
    for (auto& hr : handlersOf(g))
        if (hr.comp && (hr.h->*accepts)()) call(*hr.h);
}

// Starts at the object itself and climbs. The canvas object is still examined, but the search ends
// there, so a press does not leave its canvas.
GameObject* findUp(GameObject* g, bool (UiPointerHandler::*accepts)() const) {
    for (Transform* t = g ? g->transform() : nullptr; t; t = t->parent()) {
        GameObject* o = t->gameObject();
        for (auto& hr : handlersOf(o))
            if ((hr.h->*accepts)() && hr.h->isTouchable()) return o;
        if (o->getComponent<Canvas>()) break;
    }
    return nullptr;
}

// Tests the topmost hit, not the target's rect: a caption inside a button counts as the button,
// while another widget lying over the button does not.
bool isUnder(GameObject* target, Vec2 screen) {
    if (!target) return false;
    GameObject* top = UiHit::topmost(screen);
    return top && top->transform()->isChildOf(target->transform());
}

// Movement is measured from lastPos, so events must be built before lastPos is updated. At a
// canvas scale of 2, a screen movement of (10, 20) becomes (5, -10) in canvas units. A target
// without a widget or canvas uses scale 1.
PointerEvent makeEvent(const PointerState& s, Vec2 pos, GameObject* target) {
    PointerEvent e;
    e.screen = pos;
    e.pressScreen = s.pressPos;
    e.screenDelta = pos - s.lastPos;
    float scale = 1;
    if (target)
        if (Widget* w = target->getComponent<Widget>())
            if (Canvas* c = w->canvas()) scale = c->scale();
    e.canvasDelta = {e.screenDelta.x / scale, -e.screenDelta.y / scale};
    return e;
}

void endDrag(PointerState& s, Vec2 pos) {
    if (!s.dragging) return;
    // Cleared before the handlers run, so dragging() is already false inside onEndDrag and a
    // nested call cannot end the drag twice.
    s.dragging = false;
    if (GameObject* d = s.dragObj.get()) {
        PointerEvent e = makeEvent(s, pos, d);
        send(d, &UiPointerHandler::acceptsDrag, [&](UiPointerHandler& h) { h.onEndDrag(e); });
    }
}

}  // namespace

void UiSystem::tick() {
    PointerState& s = state();
    // Further calls in the same frame do nothing, so one press is not routed twice.
    if (s.tickedFrame == Time::frameCount()) return;
    s.tickedFrame = Time::frameCount();

    if (Renderer* r = Renderer::current(); r && r != s.overlayFor) {
        // Above the world and its effects, below nothing: the UI is the last layer.
        r->addOverlay(1000, [](Renderer& rr) { UiSystem::drawAll(rr); });
        s.overlayFor = r;
    }

    const GesturePointer& g = Gestures::pointer();
    PointerSample p;
    p.position = g.phase == PointerPhase::None ? Input::mousePosition() : g.position;
    p.pressed = g.phase == PointerPhase::Pressed;
    p.down = g.down();
    p.released = g.phase == PointerPhase::Released;
    p.cancelled = g.phase == PointerPhase::Canceled;
    processPointer(p);
}

void UiSystem::drawAll(Renderer& r) {
    Walker w;
    w.renderer = &r;
    static std::vector<Canvas*> canvases;  // kept: drawing a steady frame allocates nothing
    Canvas::all(canvases);
    for (Canvas* c : canvases)
        if (c->gameObject()->activeInHierarchy()) w.canvas(*c);
}

// The stages run in a fixed order: press, movement, cancel, release. A sample that is both pressed
// and released therefore passes through the whole sequence and can still produce a click.
void UiSystem::processPointer(const PointerSample& p) {
    PointerState& s = state();
    // A position that is not finite is replaced by the last known one.
    Vec2 pos = isFinite(p.position) ? p.position : s.lastPos;
    const bool down = p.down || p.pressed;

    if (p.pressed && !s.pressing) {
        s.pressing = true;
        s.dragging = false;
        s.pressCancelled = false;
        s.lastInside = true;
        s.pressPos = s.lastPos = pos;
        s.pressObj.reset();
        s.dragObj.reset();
        // Where Gui blocks the point there is no target, yet the press is still tracked until it
        // ends and the focus is still dropped.
        GameObject* hit = Gui::blocks(pos) ? nullptr : UiHit::topmost(pos);
        GameObject* pressTarget = findUp(hit, &UiPointerHandler::acceptsPress);
        // A press on the focused object keeps the focus. In other cases the old holder is told
        // before the new target gets its onPointerDown.
        if (Component* f = s.focus.get(); f && (!pressTarget || pressTarget != f->gameObject())) {
            s.focus.reset();
            if (auto* fo = dynamic_cast<UiFocusable*>(f)) fo->onFocusLost();
        }
        s.pressObj.reset(pressTarget);
        s.dragObj.reset(findUp(hit, &UiPointerHandler::acceptsDrag));
        if (pressTarget) {
            PointerEvent e = makeEvent(s, pos, pressTarget);
            send(pressTarget, &UiPointerHandler::acceptsPress, [&](UiPointerHandler& h) { h.onPointerDown(e); });
        }
    }

    // A move that arrives together with the release is handled first, so a quick flick can still
    // begin a drag before it ends.
    if (s.pressing && (down || p.released) && pos != s.lastPos) {
        GameObject* drag = s.dragObj.get();
        Vec2 screen = Canvas::screenSize();
        // The threshold follows the screen height: it doubles at 2160 pixels, halves at 540 and
        // stops shrinking at 270.
        float threshold = dragThreshold * std::max(0.25f, screen.y / 1080.0f);
        // The distance counts from the press position, not from the last move, so slow movement
        // adds up to a drag.
        if (!s.dragging && drag && glm::length(pos - s.pressPos) >= threshold) {
            s.dragging = true;
            GameObject* press = s.pressObj.get();
            if (press && press != drag && !s.pressCancelled) {
                s.pressCancelled = true;
                send(press, &UiPointerHandler::acceptsPress, [](UiPointerHandler& h) { h.onPointerCancel(); });
            }
            PointerEvent e = makeEvent(s, pos, drag);
            send(drag, &UiPointerHandler::acceptsDrag, [&](UiPointerHandler& h) { h.onBeginDrag(e); });
        }
        // The target is read again because onBeginDrag may have destroyed it. The move that starts
        // a drag sends onBeginDrag and then onDrag with the same event data.
        if (s.dragging && (drag = s.dragObj.get())) {
            PointerEvent e = makeEvent(s, pos, drag);
            send(drag, &UiPointerHandler::acceptsDrag, [&](UiPointerHandler& h) { h.onDrag(e); });
        }
        // Hover is sent only when the pointer crosses in or out, and not while the pressed object
        // is itself being dragged.
        if (GameObject* press = s.pressObj.get(); press && !s.pressCancelled && !(s.dragging && press == drag)) {
            bool inside = isUnder(press, pos);
            if (inside != s.lastInside) {
                s.lastInside = inside;
                send(press, &UiPointerHandler::acceptsPress, [&](UiPointerHandler& h) { h.onPointerHover(inside); });
            }
        }
        s.lastPos = pos;
    }

    // A cancelled press ends with onPointerCancel and gets neither up nor click. If the sample is
    // also released, the release stage handles it instead.
    if (s.pressing && p.cancelled && !p.released) {
        endDrag(s, pos);
        if (GameObject* press = s.pressObj.get(); press && !s.pressCancelled)
            send(press, &UiPointerHandler::acceptsPress, [](UiPointerHandler& h) { h.onPointerCancel(); });
        s.pressing = false;
        s.pressObj.reset();
        s.dragObj.reset();
        return;
    }

    // A pointer that is no longer down also ends the press, so a missed release cannot leave it
    // hanging.
    if (s.pressing && (p.released || !down)) {
        endDrag(s, pos);
        GameObject* press = s.pressObj.get();
        if (press && !s.pressCancelled) {
            PointerEvent e = makeEvent(s, pos, press);
            // A drag of something else cancelled the press already; a slider's own drag still ends in a click.
            bool click = isUnder(press, pos);
            send(press, &UiPointerHandler::acceptsPress, [&](UiPointerHandler& h) { h.onPointerUp(e); });
            // The click test was made before onPointerUp, which may move or hide widgets. The
            // reference is checked again because that handler may also have destroyed the object
            // or reset the state.
            if (click && s.pressObj.get() == press)
                send(press, &UiPointerHandler::acceptsPress, [&](UiPointerHandler& h) { h.onPointerClick(e); });
        }
        s.pressing = false;
        s.pressObj.reset();
        s.dragObj.reset();
    }
}

// A cancelled press is still reported here until the pointer is released.
GameObject* UiSystem::pressedObject() { return state().pressing ? state().pressObj.get() : nullptr; }
GameObject* UiSystem::draggedObject() { return state().dragging ? state().dragObj.get() : nullptr; }
bool UiSystem::dragging() { return state().dragging; }

Component* UiSystem::focus() { return state().focus.get(); }
void UiSystem::setFocus(Component* c) {
    PointerState& s = state();
    Component* old = s.focus.get();
    if (old == c) return;
    // The new focus is stored before the old holder is told, so focus() called from onFocusLost
    // returns the new one. Passing null just clears the focus.
    s.focus.reset(c);
    if (auto* fo = dynamic_cast<UiFocusable*>(old)) fo->onFocusLost();
}

// Drops press, drag and focus without sending events. Forgetting the renderer as well would make
// the next tick add a second overlay and draw the UI twice.
void UiSystem::reset() {
    Renderer* keep = state().overlayFor;
    state() = PointerState{};
    // The overlay stays registered with a renderer that outlives the reset.
    state().overlayFor = keep;
    if (keep != Renderer::current()) state().overlayFor = nullptr;
}

// ---------------- hit queries ----------------

std::vector<GameObject*> UiHit::widgetsUnder(Vec2 screenPoint) {
    std::vector<GameObject*> out;
    for (const HitEntry& h : collectHits(screenPoint)) {
        out.push_back(h.object);
        // The dialog itself is already in the list at this point, so it is the last entry;
        // objectsUnder() relies on that.
        if (h.backdrop) break;
    }
    return out;
}

GameObject* UiHit::topmost(Vec2 screenPoint) {
    auto hits = collectHits(screenPoint);
    // Outside a modal dialog's panel this is the dialog's own object, through its backdrop, and
    // not the widget beneath.
    return hits.empty() ? nullptr : hits.front().object;
}

namespace {
// Initialising this constant registers the hook at program start; its value is not read.
[[maybe_unused]] const bool gResetHook = [] {
    World::resetHooks().push_back([] { UiSystem::reset(); });
    return true;
}();
}  // namespace

}  // namespace td
