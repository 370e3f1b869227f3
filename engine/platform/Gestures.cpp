/*
 * Turns each frame's touches, mouse buttons and wheel into gesture events and a pollable pointer
 * and pinch state. GestureRecognizer::update ages the previous state, then runs the single pointer
 * (press, tap, hold, drag), the two-finger pinch, the right-button pan and the wheel, in that
 * order. A second finger cancels a press, and blocked_ then holds back new touch presses until no
 * finger is active. The Gestures functions keep one shared recogniser, fill its frame from Input
 * and pass the events to listeners, so Input must be up to date before Gestures::update.
 */
#include "engine/platform/Gestures.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Time.h"

namespace td {

namespace {

// Below this finger distance (pixels) a ratio of distances means nothing: the scale holds.
constexpr float kMinPinchDistance = 8;
// Bounds the exponent of the wheel zoom: at a step of 1.1, 50 notches already give a factor of
// about 117.
constexpr float kMaxWheelNotches = 50;

bool isActive(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }

}  // namespace

// ---------------- recogniser ----------------

void GestureRecognizer::reset() {
    // Settings are left alone. A press or pinch under way is dropped without a Cancel or PinchEnd
    // event.
    pointer_ = GesturePointer{};
    pinch_ = GesturePinch{};
    events_.clear();
    blocked_ = false;
    prevDistance_ = 0;
    mousePan_ = false;
}

// The drag distance grows with screen height, relative to 1080 lines. A setting of 10 gives 20
// pixels at 2160 lines, and 2.5 at 200 lines, where the factor stops at a quarter. An unusable
// height counts as 1080.
float GestureRecognizer::threshold(const GestureFrame& f) const {
    const float lines = std::isfinite(f.screenSize.y) && f.screenSize.y > 0 ? f.screenSize.y : 1080.0f;
    return std::max(0.0f, settings.dragThreshold) * std::max(0.25f, lines / 1080.0f);
}

// Copies the pointer as it stands, so callers update position and source first.
void GestureRecognizer::emit(GestureType type, const GesturePointer& p, Vec2 delta) {
    GestureEvent e;
    e.type = type;
    e.source = p.source;
    e.id = p.id;
    e.position = p.position;
    e.start = p.pressPosition;
    e.delta = delta;
    events_.push_back(e);
}

// Reads all values from pinch_, so pan, scale and ids must be set before the call, and an old
// pinch must be ended before pinch_ is overwritten.
void GestureRecognizer::emitPinch(GestureType type) {
    GestureEvent e;
    e.type = type;
    e.source = pinch_.source;
    e.id = pinch_.firstId;
    e.secondId = pinch_.secondId;
    e.position = pinch_.centre;
    e.start = pinch_.startCentre;
    e.delta = pinch_.pan;
    e.scale = pinch_.scale;
    e.totalScale = pinch_.totalScale;
    events_.push_back(e);
}

void GestureRecognizer::startPointer(GestureSource src, int id, Vec2 pos, double time) {
    pointer_ = GesturePointer{};
    pointer_.phase = PointerPhase::Pressed;
    pointer_.source = src;
    pointer_.id = id;
    pointer_.position = pointer_.pressPosition = pos;
    pointer_.pressTime = time;
    emit(GestureType::Press, pointer_, {0, 0});
}

// Distance is measured from the press point, so slow drift adds up. With a threshold of 10,
// positions 0, 6, 12, 15 give nothing, then DragBegin with delta 12, then Drag with delta 3; the
// deltas sum to the whole movement. Once begun, a drag stays a drag even if the pointer returns to
// its start.
void GestureRecognizer::movePointer(Vec2 pos, const GestureFrame& f) {
    GesturePointer& p = pointer_;
    p.delta = pos - p.position;
    p.position = pos;
    if (!p.dragging && glm::length(pos - p.pressPosition) >= threshold(f)) {
        p.dragging = true;
        emit(GestureType::DragBegin, p, pos - p.pressPosition);
    } else if (p.dragging && p.delta != Vec2(0, 0)) {
        emit(GestureType::Drag, p, p.delta);
    }
    // Tested after the drag, so movement past the threshold in the same frame wins over a hold. A
    // held press can still become a drag later.
    if (!p.dragging && !p.holding && f.time - p.pressTime >= settings.holdSeconds) {
        p.holding = true;
        emit(GestureType::Hold, p, {0, 0});
    }
}

void GestureRecognizer::endPointer(PointerPhase how, Vec2 pos, double time) {
    GesturePointer& p = pointer_;
    p.delta = pos - p.position;
    p.position = pos;
    p.phase = how;
    if (how == PointerPhase::Canceled) {
        emit(GestureType::Cancel, p, {0, 0});
    } else if (p.dragging) {
        // DragEnd carries the total offset from the press, not a further step to add to the Drag
        // deltas.
        emit(GestureType::DragEnd, p, pos - p.pressPosition);
    } else if (!p.holding && time - p.pressTime < settings.holdSeconds) {
        // A press that has already reported Hold ends without an event; the Released phase is then
        // the sign that it is over.
        emit(GestureType::Tap, p, {0, 0});
    }
}

void GestureRecognizer::updateTouchPointer(const GestureFrame& f) {
    int activeCount = 0;
    const Touch* firstActive = nullptr;
    for (const Touch& t : f.touches)
        if (isActive(t)) {
            if (!firstActive) firstActive = &t;
            ++activeCount;
        }

    if (pointer_.down()) {
        const Touch* mine = nullptr;
        bool others = false;
        // Other active fingers are noted even if this one has ended, so lifting it while a second
        // finger is down cancels the press and makes no tap.
        for (const Touch& t : f.touches) {
            if (t.fingerId == pointer_.id) mine = &t;
            else if (isActive(t)) others = true;
        }
        if (!mine) {
            // The finger vanished without an end: nothing may stay pressed.
            endPointer(PointerPhase::Canceled, pointer_.position, f.time);
            blocked_ = activeCount > 0;
        } else if (others) {
            // A second finger: the press becomes part of a pinch, never a tap or a drag.
            endPointer(PointerPhase::Canceled, mine->position, f.time);
            blocked_ = true;
        } else if (mine->phase == TouchPhase::Ended) {
            // The last movement is applied before the release, so a quick swipe that crosses the
            // threshold in its final frame ends as a drag and not as a tap.
            movePointer(mine->position, f);
            endPointer(PointerPhase::Released, mine->position, f.time);
        } else if (mine->phase == TouchPhase::Canceled) {
            endPointer(PointerPhase::Canceled, mine->position, f.time);
        } else {
            movePointer(mine->position, f);
        }
        return;
    }
    if (blocked_) return;
    if (activeCount >= 2) {
        blocked_ = true;  // fingers that land together make a pinch, not a press
        return;
    }
    // Only a touch in its Began phase starts a press; a finger already resting on the screen, for
    // instance after a reset, does not.
    if (activeCount == 1 && firstActive->phase == TouchPhase::Began)
        startPointer(GestureSource::Touch, firstActive->fingerId, firstActive->position, f.time);
}

void GestureRecognizer::updateMousePointer(const GestureFrame& f) {
    if (pointer_.down()) {
        // Testing the held state as well ends the press even when the frame with the button-up was
        // missed.
        if (f.leftUp || !f.leftHeld) {
            movePointer(f.mouse, f);
            endPointer(PointerPhase::Released, f.mouse, f.time);
        } else {
            movePointer(f.mouse, f);
        }
        return;
    }
    // A click that goes down and up within one frame still gives Press now; the next update finds
    // the button not held and releases it.
    if (f.leftDown) startPointer(GestureSource::Mouse, kMousePointerId, f.mouse, f.time);
}

void GestureRecognizer::updateFingerPinch(const GestureFrame& f) {
    const Touch* pair[2] = {nullptr, nullptr};
    for (const Touch& t : f.touches) {
        if (!isActive(t)) continue;
        if (!pair[0]) pair[0] = &t;
        else if (!pair[1]) pair[1] = &t;
    }
    // With fewer than two active fingers a finger pinch ends, but a pan made with the mouse is
    // left for updateMousePan.
    if (!pair[1]) {
        if (pinch_.active && !mousePan_) {
            emitPinch(GestureType::PinchEnd);
            pinch_.active = false;
        }
        return;
    }
    const Vec2 a = pair[0]->position, b = pair[1]->position;
    const Vec2 centre = (a + b) * 0.5f;
    const float distance = glm::length(a - b);
    // The ids are compared in list order, so replacing either finger counts as a new pair.
    const bool samePair = pinch_.active && !mousePan_ && pinch_.firstId == pair[0]->fingerId &&
                          pinch_.secondId == pair[1]->fingerId;
    if (!samePair) {
        // A new pair (or the mouse's pan giving way to fingers) starts afresh, so the scale never jumps.
        if (pinch_.active) emitPinch(GestureType::PinchEnd);
        mousePan_ = false;
        pinch_ = GesturePinch{};
        pinch_.active = true;
        pinch_.source = GestureSource::Touch;
        pinch_.firstId = pair[0]->fingerId;
        pinch_.secondId = pair[1]->fingerId;
        pinch_.centre = pinch_.startCentre = centre;
        pinch_.distance = distance;
        prevDistance_ = distance;
        emitPinch(GestureType::PinchBegin);
        return;
    }
    pinch_.pan = centre - pinch_.centre;
    pinch_.centre = centre;
    pinch_.distanceDelta = distance - pinch_.distance;
    pinch_.distance = distance;
    // The scale is the ratio to the previous frame: 100 to 110 pixels gives 1.1. If either
    // distance is under the minimum it stays 1, so closing from 100 to 5 and opening to 100 again
    // leaves the total unchanged.
    float s = prevDistance_ >= kMinPinchDistance && distance >= kMinPinchDistance ? distance / prevDistance_ : 1.0f;
    if (!std::isfinite(s) || s <= 0) s = 1;
    prevDistance_ = distance;
    pinch_.scale = s;
    // The running product is clamped so that a long pinch can neither reach zero nor overflow.
    pinch_.totalScale = std::clamp(pinch_.totalScale * s, 1.0e-4f, 1.0e4f);
    // Fingers that rest still keep the pinch active but send no event.
    if (s != 1 || pinch_.pan != Vec2(0, 0)) emitPinch(GestureType::Pinch);
}

void GestureRecognizer::updateMousePan(const GestureFrame& f) {
    if (mousePan_) {
        pinch_.pan = f.mouse - pinch_.centre;
        pinch_.centre = f.mouse;
        if (pinch_.pan != Vec2(0, 0)) emitPinch(GestureType::Pinch);
        if (f.rightUp || !f.rightHeld) {
            // The final movement has just been sent as a Pinch, so it is zeroed to keep PinchEnd
            // from repeating it.
            pinch_.pan = Vec2(0, 0);
            emitPinch(GestureType::PinchEnd);
            pinch_.active = false;
            mousePan_ = false;
        }
        return;
    }
    // Needs the button to go down in this frame, so a right button held through a finger pinch
    // does not start a pan when the fingers lift.
    if (f.rightDown && !pinch_.active) {
        mousePan_ = true;
        pinch_ = GesturePinch{};
        pinch_.active = true;
        pinch_.source = GestureSource::Mouse;
        pinch_.firstId = kMousePointerId;
        pinch_.centre = pinch_.startCentre = f.mouse;
        emitPinch(GestureType::PinchBegin);
    }
}

// Meant to run once per frame, since Pressed, Released and Canceled each last until the next call
// and the event list is rebuilt each time.
void GestureRecognizer::update(const GestureFrame& f) {
    events_.clear();
    if (pointer_.phase == PointerPhase::Released || pointer_.phase == PointerPhase::Canceled) {
        pointer_.phase = PointerPhase::None;
        pointer_.dragging = pointer_.holding = false;
    } else if (pointer_.phase == PointerPhase::Pressed) {
        pointer_.phase = PointerPhase::Held;
    }
    // These are per-frame values; without the reset, a frame with no movement would report the
    // last one again.
    pointer_.delta = Vec2(0, 0);
    pinch_.pan = Vec2(0, 0);
    pinch_.scale = 1;
    pinch_.distanceDelta = 0;

    // The first touch also drives Input's left button; with fingers on the screen that copy
    // is not a second pointer.
    const bool touchPointer = pointer_.down() ? pointer_.source == GestureSource::Touch : !f.touches.empty();
    // A press stays with the source that began it until it ends, even if the other becomes active
    // meanwhile.
    if (touchPointer) updateTouchPointer(f);
    else updateMousePointer(f);
    // Lifted after the pointer step, so the frame in which the last finger leaves starts nothing,
    // and a fresh touch in the next frame can press.
    if (std::none_of(f.touches.begin(), f.touches.end(), isActive)) blocked_ = false;

    // Fingers go first so that they can take over a mouse pan, and so that a pinch ending now
    // leaves room for a new pan in the same frame.
    updateFingerPinch(f);
    updateMousePan(f);

    const float notches = std::isfinite(f.wheel.y) ? std::clamp(f.wheel.y, -kMaxWheelNotches, kMaxWheelNotches) : 0.0f;
    if (notches != 0) {
        // Notches multiply: with a step of 1.1, two notches up give 1.21 and one down about 0.91.
        // The lower bound keeps the base positive, so the power stays defined.
        const float s = std::pow(std::max(1.0e-3f, finiteOr(settings.wheelZoomStep, 1.1f)), notches);
        pinch_.scale *= s;
        // During a pinch or pan the centre must stay put, because the next frame's pan is measured
        // from it.
        if (!pinch_.active) pinch_.centre = f.mouse;
        // Built by hand, since emitPinch would report the pinch's own source and ids. The wheel
        // sends a lone Pinch with no begin or end, and pinch_.totalScale is not changed.
        GestureEvent e;
        e.type = GestureType::Pinch;
        e.source = GestureSource::Wheel;
        e.id = kMousePointerId;
        e.position = e.start = f.mouse;
        e.scale = e.totalScale = s;
        events_.push_back(e);
    }
}

// ---------------- the engine's recogniser ----------------

namespace {

struct GestureState {
    GestureRecognizer recognizer;
    Event<const GestureEvent&> onGesture;
    GestureFrame frame;  // kept to reuse its storage
};

// Never destroyed, like Input's state: teardown at exit may still clear it.
GestureState& gs() {
    static GestureState* s = new GestureState();
    return *s;
}

}  // namespace

const GesturePointer& Gestures::pointer() { return gs().recognizer.pointer(); }
const GesturePinch& Gestures::pinch() { return gs().recognizer.pinch(); }
// The list is replaced by the next update and emptied by clear, so copy it to keep events longer.
const std::vector<GestureEvent>& Gestures::events() { return gs().recognizer.events(); }
Event<const GestureEvent&>& Gestures::onGesture() { return gs().onGesture; }
GestureSettings& Gestures::settings() { return gs().recognizer.settings; }

void Gestures::update() {
    GestureState& s = gs();
    GestureFrame& f = s.frame;
    f.time = Time::unscaledTime();
    f.screenSize = Input::screenSize();
    // assign reuses the vector's capacity, so frames with touches rarely allocate.
    f.touches.assign(Input::touches().begin(), Input::touches().end());
    f.mouse = Input::mousePosition();
    f.leftDown = Input::getMouseButtonDown(Input::Left);
    f.leftHeld = Input::getMouseButton(Input::Left);
    f.leftUp = Input::getMouseButtonUp(Input::Left);
    f.rightDown = Input::getMouseButtonDown(Input::Right);
    f.rightHeld = Input::getMouseButton(Input::Right);
    f.rightUp = Input::getMouseButtonUp(Input::Right);
    f.wheel = Input::mouseScrollDelta();
    s.recognizer.update(f);
    if (s.recognizer.events().empty()) return;
    // A listener may not see events change under it.
    std::vector<GestureEvent> copy = s.recognizer.events();
    // Looping over the copy also lets a listener call Gestures::clear; the remaining events of
    // this frame are still delivered.
    for (const GestureEvent& e : copy) s.onGesture.invoke(e);
}

// Tuned settings and subscribed listeners survive; the pointer, pinch and pending events do not.
void Gestures::clear() {
    GestureSettings keep = gs().recognizer.settings;
    gs().recognizer.reset();
    gs().recognizer.settings = keep;
}

const char* toString(GestureType t) {
    switch (t) {
        case GestureType::Press: return "Press";
        case GestureType::Tap: return "Tap";
        case GestureType::Hold: return "Hold";
        case GestureType::DragBegin: return "DragBegin";
        case GestureType::Drag: return "Drag";
        case GestureType::DragEnd: return "DragEnd";
        case GestureType::Cancel: return "Cancel";
        case GestureType::PinchBegin: return "PinchBegin";
        case GestureType::Pinch: return "Pinch";
        case GestureType::PinchEnd: return "PinchEnd";
    }
    return "?";
}

const char* toString(PointerPhase p) {
    switch (p) {
        case PointerPhase::None: return "None";
        case PointerPhase::Pressed: return "Pressed";
        case PointerPhase::Held: return "Held";
        case PointerPhase::Released: return "Released";
        case PointerPhase::Canceled: return "Canceled";
    }
    return "?";
}

}  // namespace td
