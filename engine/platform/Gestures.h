#pragma once
// Gestures over the pointer and touch input of the current frame (docs/input.md):
//   - one pointer (the mouse's left button, or a single finger) that is pressed, held,
//     released or canceled, and from it taps, holds and drags;
//   - a two-finger pinch with its scale factor, centre and pan.
// On the desktop the mouse wheel stands in for the pinch's scale and a right-button drag
// for its pan.
//
// The recogniser is a plain class fed one frame at a time (tests drive it directly);
// `Gestures` runs one over Input's state right after Input has applied the frame's events,
// so every component sees the same gestures for the whole frame.
//
// Robustness rules: a second finger cancels the one-finger pointer (a pinch never taps a
// button), and no new pointer starts until every finger has left the screen; with three or
// more fingers the pinch follows the first two in touch order; whatever the fingers do,
// once they are all gone nothing is left pressed or pinching.
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Math.h"
#include "engine/platform/Input.h"

namespace td {

// The finger id the mouse's pointer reports.
constexpr int kMousePointerId = -1;

enum class PointerPhase {
    None,      // nothing pressed
    Pressed,   // went down this frame
    Held,      // down, this frame after the press
    Released,  // went up this frame
    Canceled   // ended this frame without a release: a second finger came, or the system took it
};

enum class GestureSource { Touch, Mouse, Wheel };

struct GesturePointer {
    PointerPhase phase = PointerPhase::None;
    GestureSource source = GestureSource::Mouse;
    int id = kMousePointerId;     // finger id, or kMousePointerId
    Vec2 position{0, 0};          // screen pixels
    Vec2 pressPosition{0, 0};
    Vec2 delta{0, 0};             // movement since the last frame
    double pressTime = 0;         // real seconds
    bool dragging = false;        // moved past the drag threshold since the press
    bool holding = false;         // stayed still past the hold time
    bool down() const { return phase == PointerPhase::Pressed || phase == PointerPhase::Held; }
};

struct GesturePinch {
    bool active = false;          // two fingers down, or the right mouse button held
    GestureSource source = GestureSource::Touch;
    int firstId = -1, secondId = -1;  // the two fingers (kMousePointerId for the mouse)
    Vec2 centre{0, 0};            // between the fingers (or the mouse), screen pixels
    Vec2 startCentre{0, 0};
    Vec2 pan{0, 0};               // movement of the centre since the last frame
    float scale = 1;              // this frame's factor, the wheel's included (> 1: spreading)
    float totalScale = 1;         // since the pinch began
    float distance = 0;           // between the fingers now, pixels
    float distanceDelta = 0;      // change of the distance since the last frame, pixels
};

enum class GestureType {
    Press,       // the pointer went down
    Tap,         // released soon and close to where it went down
    Hold,        // stayed down and still for the hold time (once per press)
    DragBegin,   // moved past the drag threshold; delta is the whole movement so far
    Drag,        // moved while dragging; delta is this frame's movement
    DragEnd,     // released while dragging
    Cancel,      // the pointer's press (and its drag or hold) ended without a release
    PinchBegin,
    Pinch,       // scale, centre or pan changed; a wheel turn is a lone Pinch
    PinchEnd
};

struct GestureEvent {
    GestureType type = GestureType::Press;
    GestureSource source = GestureSource::Touch;
    int id = kMousePointerId;   // pointer: the finger; pinch: the first finger
    int secondId = -1;          // pinch: the second finger
    Vec2 position{0, 0};        // pointer: where it is; pinch: the centre
    Vec2 start{0, 0};           // pointer: where it went down; pinch: the centre at its begin
    Vec2 delta{0, 0};           // pointer: movement (see the type); pinch: pan this frame
    float scale = 1;            // pinch: this frame's factor
    float totalScale = 1;       // pinch: since it began
};

struct GestureSettings {
    // Movement before a press becomes a drag, in pixels at 1080 lines of screen height.
    float dragThreshold = 10;
    // Time a still press takes to become a hold, real seconds; a longer press is no tap.
    double holdSeconds = 0.5;
    // Scale factor of one notch of the mouse wheel away from the user (zooms in).
    float wheelZoomStep = 1.1f;
};

// What the recogniser reads each frame (Input's state, or a test's table).
struct GestureFrame {
    double time = 0;                 // real seconds
    Vec2 screenSize{1920, 1080};
    std::vector<Touch> touches;      // in the order they began; Ended/Canceled for one frame
    Vec2 mouse{0, 0};
    bool leftDown = false, leftHeld = false, leftUp = false;
    bool rightDown = false, rightHeld = false, rightUp = false;
    Vec2 wheel{0, 0};                // notches this frame
};

class GestureRecognizer {
public:
    GestureSettings settings;

    // Reads one frame; events() then holds what it recognised, in order.
    void update(const GestureFrame& f);
    void reset();

    const GesturePointer& pointer() const { return pointer_; }
    const GesturePinch& pinch() const { return pinch_; }
    const std::vector<GestureEvent>& events() const { return events_; }

private:
    void updateTouchPointer(const GestureFrame& f);
    void updateMousePointer(const GestureFrame& f);
    void movePointer(Vec2 pos, const GestureFrame& f);
    void endPointer(PointerPhase how, Vec2 pos, double time);
    void startPointer(GestureSource src, int id, Vec2 pos, double time);
    void updateFingerPinch(const GestureFrame& f);
    void updateMousePan(const GestureFrame& f);
    void emit(GestureType type, const GesturePointer& p, Vec2 delta);
    void emitPinch(GestureType type);
    float threshold(const GestureFrame& f) const;

    GesturePointer pointer_;
    GesturePinch pinch_;
    std::vector<GestureEvent> events_;
    bool blocked_ = false;      // fingers were down together: no pointer until all have gone
    float prevDistance_ = 0;
    bool mousePan_ = false;     // the pinch is the right mouse button's pan
};

// The recogniser the engine runs over Input each frame.
class Gestures {
public:
    static const GesturePointer& pointer();
    static const GesturePinch& pinch();
    // This frame's events, in order.
    static const std::vector<GestureEvent>& events();
    // Raised for each event, right after the frame's input is applied (before components
    // update). Most code reads events() or pointer() in its update instead.
    static Event<const GestureEvent&>& onGesture();
    static GestureSettings& settings();

    // Recognises this frame from Input's state; Input's frame step calls it.
    static void update();
    // Forgets all state (Input::clear does this too).
    static void clear();
};

const char* toString(GestureType t);
const char* toString(PointerPhase p);

}  // namespace td
