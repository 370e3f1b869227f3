/*
 * Each button call first runs control(), which settles press and click for the rect, then draws
 * with the held look it reports. One shared state holds the current rects, those of the frame
 * before and the id that owns the press. Ids are call positions, so a press is followed correctly
 * only while controls come in the same order each frame.
 */
#include "engine/ui/Gui.h"

#include <string>
#include <vector>

#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/platform/Gestures.h"
#include "engine/platform/Input.h"

namespace td {

namespace {
struct GuiState {
    int64_t frame = -1, lastFrameNo = -1;
    int nextId = 0;
    int active = -1;  // the control the pointer went down on
    std::vector<Rect> thisFrame, lastFrame;
};
GuiState& gs() {
    static GuiState s;
    return s;
}
// Right and bottom edges are outside, so rects that merely touch never both hold a point: x 110 is
// outside a rect at x 10 with width 100.
bool contains(const Rect& r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }
bool validRect(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h) && r.w > 0 && r.h > 0;
}
Color lookOf(bool held) { return held ? Color{0.75f, 0.75f, 0.75f, 1} : Color::white(); }
}  // namespace

bool Gui::control(const Rect& r, bool& held) {
    GuiState& s = gs();
    if (s.frame != Time::frameCount()) {
        // Runs on the first control of a new frame. The frame stored here may be more than one
        // back if no control was called in between, which is why blocks() checks its number.
        s.lastFrameNo = s.frame;
        s.frame = Time::frameCount();
        s.nextId = 0;
        s.lastFrame.swap(s.thisFrame);
        s.thisFrame.clear();
    }
    // Controls are told apart by their order in the frame, as established immediate-mode GUIs do.
    int id = s.nextId++;
    held = false;
    // Left only after the id is taken, so a bad rect does not shift the ids of later controls.
    if (!validRect(r)) return false;
    s.thisFrame.push_back(r);
    // The gesture layer's pointer, as the widgets use it: a second finger calls a press off.
    const GesturePointer& g = Gestures::pointer();
    Vec2 p = g.phase == PointerPhase::None ? Input::mousePosition() : g.position;
    bool inside = contains(r, p);
    // Where rects overlap, the later call overwrites active and so gets the press.
    if (g.phase == PointerPhase::Pressed && inside) s.active = id;
    bool clicked = false;
    if (s.active == id) {
        // Sliding off drops the held look but keeps active, so sliding back on and releasing still
        // clicks.
        held = g.down() && inside;
        if (!g.down()) {
            clicked = inside && g.phase == PointerPhase::Released;
            s.active = -1;
            held = false;
        }
    }
    return clicked;
}

bool Gui::button(SDL_Texture* texture, const Rect& r) {
    bool held = false;
    bool clicked = control(r, held);
    // Only drawing depends on the renderer and texture; without them the rect still takes clicks
    // and blocks.
    if (Renderer* rr = Renderer::current(); rr && texture && validRect(r)) rr->drawTexture(texture, r, lookOf(held));
    return clicked;
}

bool Gui::button(std::string_view sprite, const Rect& r) {
    bool held = false;
    bool clicked = control(r, held);
    if (Renderer* rr = Renderer::current(); rr && validRect(r)) rr->drawSprite(std::string(sprite), r, lookOf(held));
    return clicked;
}

bool Gui::textButton(std::string_view caption, const Rect& r) {
    bool held = false;
    bool clicked = control(r, held);
    if (Renderer* rr = Renderer::current(); rr && validRect(r)) {
        rr->drawRect(r, held ? Color{0.25f, 0.25f, 0.3f, 0.9f} : Color{0.15f, 0.15f, 0.2f, 0.85f});
        TextStyle st;
        st.size = std::max(8.0f, r.h * 0.5f);
        rr->drawText(caption, r, st);
    }
    return clicked;
}

bool Gui::blocks(Vec2 screen) {
    // Only rects drawn this frame or the one before count: a button no longer drawn stops blocking.
    GuiState& s = gs();
    const int64_t recent = Time::frameCount() - 1;
    // Rects recorded in frame 10 are still in thisFrame in frame 11 until its first control moves
    // them to lastFrame; either way they count. By frame 12 they no longer do.
    if (s.frame >= recent)
        for (const Rect& r : s.thisFrame)
            if (contains(r, screen)) return true;
    if (s.lastFrameNo >= recent)
        for (const Rect& r : s.lastFrame)
            if (contains(r, screen)) return true;
    return false;
}

void Gui::reset() { gs() = GuiState{}; }

namespace {
[[maybe_unused]] const bool gResetHook = [] {
    World::resetHooks().push_back([] { Gui::reset(); });
    return true;
}();
}  // namespace

}  // namespace td
