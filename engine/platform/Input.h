#pragma once
// Pointer, touch and keyboard state for the current frame, read by components.
//
// Raw events (from SDL or injected by tests and the automation runner) are queued
// and applied at the start of the next frame by the input system's frameBegin(), so
// every component sees the same state for the whole frame:
//   - a button or key "down"/"up" flag lasts exactly one frame;
//   - a touch is Began for one frame, then Stationary or Moved; Ended/Canceled for
//     one frame, then removed;
//   - a release of something that was pressed in the same batch waits for the next
//     frame, so a quick tap is still seen as pressed in one frame and released in
//     the next.
// The first touch also drives the primary mouse button and the mouse position, as
// pointer code written for the mouse expects. Taps, drags and pinches over this state are
// the gesture layer's (Gestures.h, docs/input.md); SDL's own mouse copies of touches and
// touch copies of the mouse are dropped, so nothing is counted twice.
// Positions are in render-output pixels, origin top-left.
#include <SDL_keycode.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"

union SDL_Event;

namespace td {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};
    Vec2 deltaPosition{0, 0};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// One raw input event; SDL events are translated into these, injection builds them directly.
struct InputEvent {
    enum class Kind {
        MouseMove,
        MouseDown,
        MouseUp,
        Wheel,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyDown,
        KeyUp,
        Text,
        FocusLost  // releases everything held (the window no longer gets the matching ups)
    };
    Kind kind = Kind::MouseMove;
    Vec2 position{0, 0};  // pixels; for Wheel the scroll amount in notches (x, y)
    int button = 0;       // mouse button (0 left, 1 right, 2 middle) or finger id
    SDL_Keycode key = 0;
    bool repeat = false;  // KeyDown: the system's auto-repeat of a held key
    std::string text;     // UTF-8, for Text
};

class Input {
public:
    enum MouseButton { Left = 0, Right = 1, Middle = 2, ButtonCount = 5 };

    // ---- mouse ----
    static Vec2 mousePosition();
    static bool getMouseButtonDown(int button);  // went down this frame
    static bool getMouseButton(int button);      // held
    static bool getMouseButtonHeld(int button) { return getMouseButton(button); }
    static bool getMouseButtonUp(int button);    // went up this frame
    // Wheel movement this frame, in notches (y > 0: away from the user).
    static Vec2 mouseScrollDelta();
    // The wheel as an axis, a tenth of a notch per unit as established engines report it.
    static float mouseWheelAxis() { return mouseScrollDelta().y * 0.1f; }

    // ---- touches, in the order they began ----
    static int touchCount();
    // An empty Touch when i is out of range.
    static Touch getTouch(int i);
    static const std::vector<Touch>& touches();

    // ---- keys ----
    static bool getKeyDown(SDL_Keycode key);
    static bool getKey(SDL_Keycode key);
    static bool getKeyHeld(SDL_Keycode key) { return getKey(key); }
    static bool getKeyUp(SDL_Keycode key);
    // Went down this frame or auto-repeated while held (text editing: backspace, arrows).
    static bool getKeyRepeat(SDL_Keycode key);
    static bool anyKeyDown();
    // Text typed this frame (UTF-8), in order.
    static const std::string& inputString();

    // Asks the platform for text events (on phones: shows the on-screen keyboard).
    static void setTextInputActive(bool on);

    // ---- feeding ----
    // Queues a raw event for the next frame. SDL events and injection both end here.
    static void post(InputEvent e);
    // Translates an SDL event (mouse, wheel, touch, key, text); false when it is not input.
    static bool handleSdlEvent(const SDL_Event& e);
    // Pixels per SDL window coordinate (high-DPI) and the output size touches are scaled to.
    static void setPixelScale(Vec2 scale);
    static void setScreenSize(Vec2 pixels);
    static Vec2 screenSize();

    // ---- injection (tests, automation) ----
    static void injectPress(Vec2 pos, int button = Left);
    static void injectMove(Vec2 pos);
    static void injectRelease(Vec2 pos, int button = Left);
    static void injectTouchBegin(int fingerId, Vec2 pos);
    static void injectTouchMove(int fingerId, Vec2 pos);
    static void injectTouchEnd(int fingerId, Vec2 pos);
    static void injectTouchCancel(int fingerId);
    static void injectWheel(Vec2 notches);
    static void injectKeyDown(SDL_Keycode key);
    static void injectKeyUp(SDL_Keycode key);
    static void injectText(std::string_view utf8);
    // The window lost focus: everything held is released (canceled for touches).
    static void injectFocusLost();

    // ---- frame ----
    // Adds the input system to the world (idempotent; again after World::reset()).
    static void install();
    // Ages last frame's phases, then applies the queued events. The input system calls it.
    static void beginFrame();
    // Forgets all state and queued events.
    static void clear();
};

}  // namespace td
