/*
 * Collects SDL and injected events in a queue and turns them, once per frame, into the mouse,
 * touch, key and text state that the query functions read. handleSdlEvent and the inject functions
 * only post; beginFrame ages the previous frame's state, then lets mustWait and apply decide how
 * much of the queue takes effect now. The first finger down also drives the left mouse button, so
 * code that reads only the mouse works with touch. Everything lives in the single State behind
 * st(), and gestures are recognised from it right after beginFrame.
 */
#include "engine/platform/Input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <deque>

#include "engine/base/Log.h"
#include "engine/base/World.h"
#include "engine/platform/Gestures.h"

namespace td {

namespace {

// More queued events than this means nobody runs frames; later ones are dropped.
constexpr size_t kMaxQueued = 4096;

// Several moves in one frame add up through frameStart: from x 10 to 14 to 19 the delta is 9, not
// the last step's 5.
struct TouchSlot {
    Touch touch;
    Vec2 frameStart{0, 0};  // position when the frame began, for deltaPosition
};

// The held flags, mouse position and unfinished touches carry over from frame to frame; down, up,
// wheel, keysDown, keysUp, keysRepeat and text describe one frame and are emptied by beginFrame.
struct State {
    std::deque<InputEvent> queue;

    Vec2 mouse{0, 0};
    std::array<bool, Input::ButtonCount> held{}, down{}, up{};
    Vec2 wheel{0, 0};

    std::vector<TouchSlot> slots;
    std::vector<Touch> touches;  // mirror of slots for touches()
    int primaryFinger = -1;      // the touch that drives the primary mouse button
    bool primaryActive = false;

    std::vector<SDL_Keycode> keysHeld, keysDown, keysUp, keysRepeat;
    std::string text;

    // Mouse coordinates are multiplied by pixelScale and SDL's normalised finger coordinates by
    // screen, so both end up in the same pixels.
    Vec2 pixelScale{1, 1};
    Vec2 screen{1280, 720};
};

// Never destroyed: the world's own teardown at exit still clears input after other statics are gone.
State& st() {
    static State* s = new State();
    return *s;
}

bool contains(const std::vector<SDL_Keycode>& v, SDL_Keycode k) { return std::find(v.begin(), v.end(), k) != v.end(); }
void removeKey(std::vector<SDL_Keycode>& v, SDL_Keycode k) { v.erase(std::remove(v.begin(), v.end(), k), v.end()); }

bool validButton(int b) { return b >= 0 && b < Input::ButtonCount; }

// Also returns a finger that ended this frame, because its slot stays until the next beginFrame;
// callers check ended() where that matters. The pointer is valid only until slots grows or
// shrinks.
TouchSlot* findActive(int fingerId) {
    for (auto& s : st().slots)
        if (s.touch.fingerId == fingerId) return &s;
    return nullptr;
}

bool ended(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

// Indexes without a check, so the button must have passed validButton or be a known one.
bool mouseChanged(int b) { return st().down[static_cast<size_t>(b)] || st().up[static_cast<size_t>(b)]; }

// A second transition of the same button, key or finger within one frame waits for the
// next frame, so that every press is seen for at least one frame before its release.
bool mustWait(const InputEvent& e) {
    State& s = st();
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::MouseDown:
        case K::MouseUp:
            // An invalid button never waits; it would otherwise risk a bad index here, and apply
            // ignores it anyway.
            return validButton(e.button) && mouseChanged(e.button);
        case K::KeyDown:
            // A repeat is no transition, so it may share a frame with the press.
            if (e.repeat) return false;
            return contains(s.keysDown, e.key) || contains(s.keysUp, e.key);
        case K::KeyUp:
            return contains(s.keysDown, e.key) || contains(s.keysUp, e.key);
        case K::TouchDown: {
            TouchSlot* t = findActive(e.button);
            if (t && ended(t->touch)) return true;  // same finger id lifted this frame
            // A new first touch presses the primary button.
            return !t && !s.primaryActive && mouseChanged(Input::Left);
        }
        case K::TouchUp:
        case K::TouchCancel: {
            TouchSlot* t = findActive(e.button);
            // A lift for an unknown finger goes through and is ignored by apply, so it cannot
            // block the queue.
            if (!t) return false;
            if (t->touch.phase == TouchPhase::Began) return true;
            // Lifting the primary finger also releases the left button, so it waits as well if
            // that button already changed this frame, for example through the real mouse.
            return s.primaryActive && s.primaryFinger == e.button && mouseChanged(Input::Left);
        }
        default:
            return false;
    }
}

// Runs once the frame's events are applied, so the list touches() hands out does not change
// halfway through a frame.
void syncTouches() {
    State& s = st();
    s.touches.clear();
    for (auto& slot : s.slots) s.touches.push_back(slot.touch);
}

// The position is taken even when the button is already held, but down is set only on a real
// change. A finger and the mouse share the one held flag, so a touch while the left button is held
// causes no second press.
void pressMouse(int b, Vec2 pos) {
    State& s = st();
    s.mouse = pos;
    auto i = static_cast<size_t>(b);
    if (s.held[i]) return;
    s.held[i] = true;
    s.down[i] = true;
}

void releaseMouse(int b, Vec2 pos) {
    State& s = st();
    s.mouse = pos;
    auto i = static_cast<size_t>(b);
    if (!s.held[i]) return;
    s.held[i] = false;
    s.up[i] = true;
}

// Does nothing for a finger that does not drive the button. Fingers still on the screen do not
// take over; the next new touch becomes the primary one.
void endPrimary(int fingerId, Vec2 pos) {
    State& s = st();
    if (!s.primaryActive || s.primaryFinger != fingerId) return;
    s.primaryActive = false;
    s.primaryFinger = -1;
    releaseMouse(Input::Left, pos);
}

// Expects that mustWait has let the event through. Events that do not fit the state, such as a
// release without a press, change no button, key or touch phase.
void apply(const InputEvent& e) {
    State& s = st();
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::MouseMove:
            s.mouse = e.position;
            break;
        case K::MouseDown:
            if (validButton(e.button)) pressMouse(e.button, e.position);
            break;
        case K::MouseUp:
            if (validButton(e.button)) releaseMouse(e.button, e.position);
            break;
        case K::Wheel:
            s.wheel += e.position;
            break;
        case K::TouchDown: {
            // A finger that ended this frame does not get here, since mustWait holds back its new
            // down; the one found is still on the screen.
            if (findActive(e.button)) {
                // A second down for a finger we already track reads as a move.
                InputEvent m = e;
                m.kind = K::TouchMove;
                apply(m);
                break;
            }
            TouchSlot slot;
            // Touch events carry the finger id in the button field.
            slot.touch.fingerId = e.button;
            slot.touch.position = e.position;
            slot.touch.phase = TouchPhase::Began;
            slot.frameStart = e.position;
            s.slots.push_back(slot);
            if (!s.primaryActive) {
                s.primaryActive = true;
                s.primaryFinger = e.button;
                pressMouse(Input::Left, e.position);
            }
            break;
        }
        case K::TouchMove: {
            TouchSlot* t = findActive(e.button);
            if (!t || ended(t->touch)) break;
            t->touch.position = e.position;
            // Began must last the whole frame, so a move in that frame changes only the position
            // and leaves the delta at 0. In later frames a finger that goes from 100 to 104 and
            // back to 100 ends up Stationary again.
            if (t->touch.phase != TouchPhase::Began) {
                t->touch.deltaPosition = e.position - t->frameStart;
                t->touch.phase = t->touch.deltaPosition == Vec2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved;
            }
            if (s.primaryActive && s.primaryFinger == e.button) s.mouse = e.position;
            break;
        }
        case K::TouchUp:
        case K::TouchCancel: {
            TouchSlot* t = findActive(e.button);
            if (!t || ended(t->touch)) break;
            const bool cancel = e.kind == K::TouchCancel;
            // A cancel brings no usable position (injectTouchCancel posts 0, 0), so the finger
            // ends where it was last seen.
            Vec2 pos = cancel ? t->touch.position : e.position;
            t->touch.deltaPosition = pos - t->frameStart;
            t->touch.position = pos;
            t->touch.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
            // Runs for a cancel too, so the left button reports an ordinary release in both cases.
            endPrimary(e.button, pos);
            break;
        }
        case K::KeyDown:
            if (contains(s.keysHeld, e.key)) {
                // Several repeats within one frame are recorded once. A second down without the
                // repeat flag is ignored while the key is held.
                if (e.repeat && !contains(s.keysRepeat, e.key)) s.keysRepeat.push_back(e.key);
                break;
            }
            if (e.repeat) break;  // a repeat for a key we never saw go down
            s.keysHeld.push_back(e.key);
            s.keysDown.push_back(e.key);
            // The press itself counts as the first repeat, so getKeyRepeat alone covers both the
            // press and the repeats that follow.
            s.keysRepeat.push_back(e.key);
            break;
        case K::KeyUp:
            // Drops a late release, for example of a key that a lost focus has already let go.
            if (!contains(s.keysHeld, e.key)) break;
            removeKey(s.keysHeld, e.key);
            s.keysUp.push_back(e.key);
            break;
        case K::Text:
            s.text += e.text;
            break;
        case K::FocusLost:
            break;  // expanded by beginFrame
    }
}

// The releases a lost focus stands for: the window will not report them itself.
std::vector<InputEvent> releasesForFocusLoss() {
    // Only builds the events and changes nothing; beginFrame queues them, so they obey the same
    // waiting rules as real ones.
    State& s = st();
    std::vector<InputEvent> out;
    for (int b = 0; b < Input::ButtonCount; ++b) {
        // The primary finger's left button is released by its TouchCancel below. An extra MouseUp
        // would set up[Left] first, and mustWait would then hold that cancel back for a frame.
        if (!s.held[static_cast<size_t>(b)] || (s.primaryActive && b == Input::Left)) continue;
        InputEvent e;
        e.kind = InputEvent::Kind::MouseUp;
        e.button = b;
        e.position = s.mouse;
        out.push_back(e);
    }
    for (auto& slot : s.slots) {
        if (ended(slot.touch)) continue;
        InputEvent e;
        e.kind = InputEvent::Kind::TouchCancel;
        e.button = slot.touch.fingerId;
        out.push_back(e);
    }
    for (SDL_Keycode k : s.keysHeld) {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyUp;
        e.key = k;
        out.push_back(e);
    }
    return out;
}

// The order matters: run the other way round, the gestures would be recognised from the previous
// frame's input.
class InputSystem : public EngineSystem {
public:
    void frameBegin() override {
        Input::beginFrame();
        Gestures::update();
    }
};

InputSystem& inputSystem() {
    static InputSystem sys;
    return sys;
}

// The variable exists only for its initialiser, which registers the hook before main uses the
// world; the comma expression then yields true.
[[maybe_unused]] const bool td_input_reset_hook = (World::resetHooks().push_back([] { Input::clear(); }), true);

// Mapped by name because SDL counts from 1 and puts the middle button before the right. The -1
// makes handleSdlEvent swallow buttons that have no counterpart here.
int sdlButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return Input::Left;
        case SDL_BUTTON_RIGHT: return Input::Right;
        case SDL_BUTTON_MIDDLE: return Input::Middle;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

}  // namespace

// ---- queries ----

Vec2 Input::mousePosition() { return st().mouse; }
bool Input::getMouseButtonDown(int b) { return validButton(b) && st().down[static_cast<size_t>(b)]; }
bool Input::getMouseButton(int b) { return validButton(b) && st().held[static_cast<size_t>(b)]; }
bool Input::getMouseButtonUp(int b) { return validButton(b) && st().up[static_cast<size_t>(b)]; }
Vec2 Input::mouseScrollDelta() { return st().wheel; }

int Input::touchCount() { return static_cast<int>(st().touches.size()); }
// An index out of range gives a default Touch, so a stale index does no harm.
Touch Input::getTouch(int i) {
    const auto& t = st().touches;
    if (i < 0 || i >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<size_t>(i)];
}
const std::vector<Touch>& Input::touches() { return st().touches; }

bool Input::getKeyDown(SDL_Keycode k) { return contains(st().keysDown, k); }
bool Input::getKey(SDL_Keycode k) { return contains(st().keysHeld, k); }
bool Input::getKeyUp(SDL_Keycode k) { return contains(st().keysUp, k); }
bool Input::getKeyRepeat(SDL_Keycode k) { return contains(st().keysRepeat, k); }
// Mouse buttons count as well, and through the left button so does a first finger touching the
// screen.
bool Input::anyKeyDown() {
    const State& s = st();
    return !s.keysDown.empty() || std::any_of(s.down.begin(), s.down.end(), [](bool d) { return d; });
}
const std::string& Input::inputString() { return st().text; }

void Input::setTextInputActive(bool on) {
    // Text input belongs to SDL's video subsystem, so without it the request is ignored.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// ---- feeding ----

void Input::post(InputEvent e) {
    if (!isFinite(e.position)) return;  // a broken event must not poison positions
    State& s = st();
    if (s.queue.size() >= kMaxQueued) {
        log::errorOnce("Input: event queue full, input dropped (no frames are running)");
        return;
    }
    s.queue.push_back(std::move(e));
}

// True means the event was an input event, even if it was deliberately ignored; false leaves it to
// the caller. Nothing shows in the queries until the next beginFrame.
bool Input::handleSdlEvent(const SDL_Event& ev) {
    State& s = st();
    InputEvent e;
    using K = InputEvent::Kind;
    // With a pixel scale of 2, the window point (100, 50) becomes pixel (200, 100).
    auto mousePos = [&](int x, int y) { return Vec2(static_cast<float>(x), static_cast<float>(y)) * s.pixelScale; };
    switch (ev.type) {
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return true;  // we derive the mouse from touches ourselves
            e.kind = K::MouseMove;
            e.position = mousePos(ev.motion.x, ev.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID) return true;
            e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? K::MouseDown : K::MouseUp;
            e.button = sdlButton(ev.button.button);
            if (e.button < 0) return true;
            e.position = mousePos(ev.button.x, ev.button.y);
            break;
        case SDL_MOUSEWHEEL: {
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) return true;
            // With flipped (natural) scrolling SDL reports the opposite sign; this turns it back,
            // so a notch means the same on each setup.
            float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            e.kind = K::Wheel;
            e.position = Vec2(ev.wheel.preciseX, ev.wheel.preciseY) * flip;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;  // the real mouse is handled as a mouse
            e.kind = ev.type == SDL_FINGERDOWN ? K::TouchDown : ev.type == SDL_FINGERUP ? K::TouchUp : K::TouchMove;
            // Finger ids are 64-bit and arbitrary; folding keeps them distinct in practice.
            e.button = static_cast<int>(ev.tfinger.fingerId ^ (ev.tfinger.fingerId >> 32));
            // SDL gives fingers as fractions of the window: (0.5, 0.25) on a 1280 x 720 screen is
            // (640, 180).
            e.position = Vec2(ev.tfinger.x, ev.tfinger.y) * s.screen;
            break;
        case SDL_KEYDOWN:
            e.kind = K::KeyDown;
            e.key = ev.key.keysym.sym;
            e.repeat = ev.key.repeat != 0;
            break;
        case SDL_KEYUP:
            e.kind = K::KeyUp;
            e.key = ev.key.keysym.sym;
            break;
        case SDL_TEXTINPUT:
            e.kind = K::Text;
            e.text = ev.text.text;
            break;
        default:
            return false;
    }
    post(std::move(e));
    return true;
}

// An unusable scale is ignored and the former one stays; a zero would collapse mouse positions
// onto an edge. Events already queued keep the scale they were converted with.
void Input::setPixelScale(Vec2 scale) {
    if (isFinite(scale) && scale.x > 0 && scale.y > 0) st().pixelScale = scale;
}
void Input::setScreenSize(Vec2 px) {
    if (isFinite(px) && px.x > 0 && px.y > 0) st().screen = px;
}
Vec2 Input::screenSize() { return st().screen; }

// ---- injection ----

namespace {
// The fields are reused by kind: button holds the finger id of a touch, and pos holds the notches
// of a wheel turn.
InputEvent make(InputEvent::Kind k, Vec2 pos = {0, 0}, int button = 0) {
    InputEvent e;
    e.kind = k;
    e.position = pos;
    e.button = button;
    return e;
}
}  // namespace

// The move is never held back, so the pointer arrives even when the press has to wait a frame. For
// a press at A and a release at B posted together, the first frame applies both moves and the
// press: the button goes down with the mouse already at B, and goes up one frame later.
void Input::injectPress(Vec2 pos, int button) {
    post(make(InputEvent::Kind::MouseMove, pos));
    post(make(InputEvent::Kind::MouseDown, pos, button));
}
void Input::injectMove(Vec2 pos) { post(make(InputEvent::Kind::MouseMove, pos)); }
void Input::injectRelease(Vec2 pos, int button) {
    post(make(InputEvent::Kind::MouseMove, pos));
    post(make(InputEvent::Kind::MouseUp, pos, button));
}
void Input::injectTouchBegin(int id, Vec2 pos) { post(make(InputEvent::Kind::TouchDown, pos, id)); }
void Input::injectTouchMove(int id, Vec2 pos) { post(make(InputEvent::Kind::TouchMove, pos, id)); }
void Input::injectTouchEnd(int id, Vec2 pos) { post(make(InputEvent::Kind::TouchUp, pos, id)); }
void Input::injectTouchCancel(int id) { post(make(InputEvent::Kind::TouchCancel, {0, 0}, id)); }
void Input::injectWheel(Vec2 notches) { post(make(InputEvent::Kind::Wheel, notches)); }
void Input::injectKeyDown(SDL_Keycode key) {
    InputEvent e = make(InputEvent::Kind::KeyDown);
    e.key = key;
    post(e);
}
void Input::injectKeyUp(SDL_Keycode key) {
    InputEvent e = make(InputEvent::Kind::KeyUp);
    e.key = key;
    post(e);
}
void Input::injectText(std::string_view utf8) {
    InputEvent e = make(InputEvent::Kind::Text);
    e.text = std::string(utf8);
    post(e);
}

void Input::injectFocusLost() { post(make(InputEvent::Kind::FocusLost)); }

// ---- frame ----

void Input::install() { World::get().addSystem(&inputSystem()); }

void Input::beginFrame() {
    State& s = st();
    // Age last frame's transitions.
    s.down.fill(false);
    s.up.fill(false);
    s.wheel = Vec2(0, 0);
    s.keysDown.clear();
    s.keysUp.clear();
    s.keysRepeat.clear();
    s.text.clear();
    // Ended and canceled touches have now been visible for a full frame, so their finger ids
    // become free for new touches.
    s.slots.erase(std::remove_if(s.slots.begin(), s.slots.end(), [](const TouchSlot& t) { return ended(t.touch); }),
                  s.slots.end());
    // Began ends here too. Resetting frameStart makes this frame's delta start from where the
    // finger stood when the last one ended.
    for (auto& slot : s.slots) {
        slot.touch.phase = TouchPhase::Stationary;
        slot.touch.deltaPosition = Vec2(0, 0);
        slot.frameStart = slot.touch.position;
    }
    // Apply what arrived since, in order, up to the first event that must wait a frame.
    while (!s.queue.empty()) {
        InputEvent& e = s.queue.front();
        if (e.kind == InputEvent::Kind::FocusLost) {
            // Taken from the state as it is after the earlier events, and put at the front so that
            // the releases come before input that followed the lost focus. A button pressed in
            // this same frame is still seen down, because its release waits. The reference e is
            // dead after pop_front, hence the continue.
            auto releases = releasesForFocusLoss();
            s.queue.pop_front();
            s.queue.insert(s.queue.begin(), releases.begin(), releases.end());
            continue;
        }
        // Later events wait behind this one, which keeps their order. A key's down, up, down, up
        // arriving together therefore takes four frames, one transition in each.
        if (mustWait(e)) break;
        apply(e);
        s.queue.pop_front();
    }
    syncTouches();
}

// Replaces the whole State, so queued events are dropped and the pixel scale and screen size
// return to their defaults. The gestures are cleared with it, so that no press or pinch outlives
// the input it came from.
void Input::clear() {
    st() = State{};
    Gestures::clear();
}

}  // namespace td
