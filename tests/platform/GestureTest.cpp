// The gesture recogniser: tables of frames fed straight to it, each compared with a compact
// picture of the events it raised and the pointer's phase; then the same layer fed by the
// real input system, SDL's events included.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "engine/base/World.h"
#include "engine/platform/Gestures.h"
#include "engine/platform/Input.h"

using namespace td;

namespace {

std::string num(float v) {
    char b[32];
    // Rounds to two decimals, and %g then drops trailing zeros, so the tables can say 2 for 2.0
    // and 0.83 for a scale of 0.8264.
    std::snprintf(b, sizeof b, "%g", std::round(v * 100) / 100);
    return b;
}

// Prints what matters for each type. The drag types carry their delta, which the tables expect to
// be the way since the press for DragBegin and DragEnd, but the way since the last frame for Drag.
// Pinch carries scale and pan without ids, and is marked when it came from the wheel. The other
// types show just the finger, as in "Tap#1".
std::string describe(const GestureEvent& e) {
    std::string s = toString(e.type);
    switch (e.type) {
        case GestureType::DragBegin:
        case GestureType::Drag:
        case GestureType::DragEnd:
            return s + "#" + std::to_string(e.id) + "(" + num(e.delta.x) + "," + num(e.delta.y) + ")";
        case GestureType::PinchBegin:
        case GestureType::PinchEnd:
            return s + "#" + std::to_string(e.id) + "," + std::to_string(e.secondId);
        case GestureType::Pinch:
            return s + (e.source == GestureSource::Wheel ? "[wheel]" : "") + "*" + num(e.scale) + "+(" + num(e.delta.x) +
                   "," + num(e.delta.y) + ")";
        default: return s + "#" + std::to_string(e.id);
    }
}

const char* phaseLetter(PointerPhase p) {
    switch (p) {
        case PointerPhase::None: return "N";
        case PointerPhase::Pressed: return "P";
        case PointerPhase::Held: return "H";
        case PointerPhase::Released: return "R";
        case PointerPhase::Canceled: return "C";
    }
    // Reached only by a value outside the enum. With no default in the switch, compilers can warn
    // when a new phase has no letter.
    return "?";
}

// "<events...> |<pointer phase>"
std::string picture(const std::vector<GestureEvent>& events, const GesturePointer& p) {
    std::ostringstream o;
    for (const GestureEvent& e : events) o << describe(e) << " ";
    o << "|" << phaseLetter(p.phase);
    return o.str();
}

Touch T(int id, float x, float y, TouchPhase ph) {
    Touch t;
    t.fingerId = id;
    t.position = {x, y};
    t.phase = ph;
    return t;
}
constexpr TouchPhase B = TouchPhase::Began, M = TouchPhase::Moved, S = TouchPhase::Stationary, E = TouchPhase::Ended,
                     X = TouchPhase::Canceled;

// One frame of a case: what the recogniser reads, how much later it comes, what it should make of it.
struct Step {
    std::vector<Touch> touches;
    const char* expect;
    // Seconds since the frame before, added to the clock before this frame is fed in. The hold
    // cases stretch it: 0.3 and then 0.25 put the third frame 0.55 seconds after the press, where
    // the hold is due.
    double dt = 1.0 / 60;
    // Changes the mouse part of the frame after the touches are set. When empty, the mouse stays
    // where it was with no button and no wheel.
    std::function<void(GestureFrame&)> mouse = nullptr;
};

// The steps of a case share one recogniser, so each expectation depends on the steps before it.
// After a pinch, for example, a finger left on the glass raises nothing, and a new press counts
// only once all fingers have lifted. A drag that begins late reports the whole way: from 100 by
// 109 to 120 gives DragBegin(20,0), not 11. Fingers that start on one spot scale only from a
// usable distance: 4 to 20 pixels gives 1, 20 to 40 gives 2.
struct Case {
    const char* name;
    std::vector<Step> steps;
};

// Makes a step's mouse change. In the button strings d, h and u set the down, held and up flags,
// so "dh" is the frame of a press, "h" a frame in between and "u" the release. Everything is
// captured by value, as the table runs the function long after this call has returned.
std::function<void(GestureFrame&)> mouse(float x, float y, const char* left = "", const char* right = "", float wheel = 0) {
    std::string l = left, r = right;
    return [=](GestureFrame& f) {
        f.mouse = {x, y};
        f.leftDown = l.find('d') != std::string::npos;
        f.leftHeld = l.find('h') != std::string::npos;
        f.leftUp = l.find('u') != std::string::npos;
        f.rightDown = r.find('d') != std::string::npos;
        f.rightHeld = r.find('h') != std::string::npos;
        f.rightUp = r.find('u') != std::string::npos;
        f.wheel = {0, wheel};
    };
}

// Screens are 1080 lines tall here, so the drag threshold is 10 pixels.
const Case kCases[] = {
    {"a short still press is a tap",
     {{{T(1, 100, 100, B)}, "Press#1 |P"},
      {{T(1, 100, 100, S)}, "|H"},
      {{T(1, 104, 103, E)}, "Tap#1 |R"},
      {{}, "|N"}}},
    {"a still press past the hold time is a hold, then no tap",
     {{{T(1, 100, 100, B)}, "Press#1 |P"},
      {{T(1, 100, 100, S)}, "|H", 0.3},
      {{T(1, 100, 100, S)}, "Hold#1 |H", 0.25},
      {{T(1, 100, 100, S)}, "|H", 0.25},
      {{T(1, 100, 100, E)}, "|R"}}},
    {"a press released just before the hold time is still a tap",
     {{{T(1, 100, 100, B)}, "Press#1 |P"},
      {{T(1, 100, 100, E)}, "Tap#1 |R", 0.49}}},
    {"movement under the threshold stays a tap; past it, a drag",
     {{{T(2, 100, 100, B)}, "Press#2 |P"},
      {{T(2, 109, 100, M)}, "|H"},
      {{T(2, 120, 100, M)}, "DragBegin#2(20,0) |H"},
      {{T(2, 130, 95, M)}, "Drag#2(10,-5) |H"},
      {{T(2, 130, 95, S)}, "|H"},
      {{T(2, 140, 95, E)}, "Drag#2(10,0) DragEnd#2(40,-5) |R"},
      {{}, "|N"}}},
    {"a flick that lands far away within one frame is a drag, not a tap",
     {{{T(2, 100, 100, B)}, "Press#2 |P"},
      {{T(2, 300, 100, E)}, "DragBegin#2(200,0) DragEnd#2(200,0) |R"}}},
    {"two fingers spread: scale about their centre, then a pan",
     {{{T(1, 100, 100, B), T(2, 200, 100, B)}, "PinchBegin#1,2 |N"},
      {{T(1, 50, 100, M), T(2, 250, 100, M)}, "Pinch*2+(0,0) |N"},
      {{T(1, 50, 110, M), T(2, 250, 110, M)}, "Pinch*1+(0,10) |N"},
      {{T(1, 100, 110, M), T(2, 200, 110, M)}, "Pinch*0.5+(0,0) |N"},
      {{T(1, 100, 110, E), T(2, 200, 110, E)}, "PinchEnd#1,2 |N"},
      {{}, "|N"}}},
    {"a second finger cancels the press; nothing is tapped when they lift",
     {{{T(1, 100, 100, B)}, "Press#1 |P"},
      {{T(1, 100, 100, S), T(2, 300, 100, B)}, "Cancel#1 PinchBegin#1,2 |C"},
      {{T(1, 100, 100, S), T(2, 300, 100, E)}, "PinchEnd#1,2 |N"},
      {{T(1, 100, 100, S)}, "|N"},
      {{T(1, 100, 100, E)}, "|N"},
      {{}, "|N"},
      {{T(3, 50, 50, B)}, "Press#3 |P"}}},
    {"a drag is cancelled by a second finger, no drag end",
     {{{T(1, 100, 100, B)}, "Press#1 |P"},
      {{T(1, 150, 100, M)}, "DragBegin#1(50,0) |H"},
      {{T(1, 150, 100, S), T(2, 300, 100, B)}, "Cancel#1 PinchBegin#1,2 |C"},
      {{T(1, 150, 100, E), T(2, 300, 100, E)}, "PinchEnd#1,2 |N"}}},
    {"three fingers: the first two pinch; a new pair starts afresh; all lifted, all over",
     {{{T(1, 100, 100, B), T(2, 200, 100, B), T(3, 400, 100, B)}, "PinchBegin#1,2 |N"},
      {{T(1, 100, 100, S), T(2, 300, 100, M), T(3, 400, 100, S)}, "Pinch*2+(50,0) |N"},
      {{T(1, 100, 100, E), T(2, 300, 100, S), T(3, 400, 100, S)}, "PinchEnd#1,2 PinchBegin#2,3 |N"},
      {{T(2, 300, 100, S), T(3, 500, 100, M)}, "Pinch*2+(50,0) |N"},
      {{T(2, 300, 100, E), T(3, 500, 100, X)}, "PinchEnd#2,3 |N"},
      {{}, "|N"},
      {{T(4, 10, 10, B)}, "Press#4 |P"},
      {{T(4, 10, 10, E)}, "Tap#4 |R"}}},
    {"a finger seen only as ended (down and up between two frames) presses nothing",
     {{{T(5, 100, 100, E)}, "|N"}, {{}, "|N"}}},
    {"a finger that vanishes without an end cancels its press",
     {{{T(5, 100, 100, B)}, "Press#5 |P"}, {{}, "Cancel#5 |C"}, {{}, "|N"}}},
    {"a finger canceled by the system cancels its press",
     {{{T(5, 100, 100, B)}, "Press#5 |P"}, {{T(5, 100, 100, X)}, "Cancel#5 |C"}, {{}, "|N"}}},
    {"fingers on one spot: no scale until they part further than a few pixels",
     {{{T(1, 100, 100, B), T(2, 100, 100, B)}, "PinchBegin#1,2 |N"},
      {{T(1, 100, 100, S), T(2, 104, 100, M)}, "Pinch*1+(2,0) |N"},
      {{T(1, 100, 100, S), T(2, 120, 100, M)}, "Pinch*1+(8,0) |N"},
      {{T(1, 100, 100, S), T(2, 140, 100, M)}, "Pinch*2+(10,0) |N"}}},
    {"the mouse: click, drag",
     {{{}, "Press#-1 |P", 1.0 / 60, mouse(10, 10, "dh")},
      {{}, "|H", 1.0 / 60, mouse(10, 10, "h")},
      {{}, "Tap#-1 |R", 1.0 / 60, mouse(10, 10, "u")},
      {{}, "Press#-1 |P", 1.0 / 60, mouse(10, 10, "dh")},
      {{}, "DragBegin#-1(30,0) |H", 1.0 / 60, mouse(40, 10, "h")},
      {{}, "DragEnd#-1(30,0) |R", 1.0 / 60, mouse(40, 10, "u")}}},
    {"the mouse wheel stands in for a pinch, a notch at a time",
     {{{}, "Pinch[wheel]*1.1+(0,0) |N", 1.0 / 60, mouse(10, 10, "", "", 1)},
      {{}, "Pinch[wheel]*0.83+(0,0) |N", 1.0 / 60, mouse(10, 10, "", "", -2)},
      {{}, "|N", 1.0 / 60, mouse(10, 10)}}},
    {"a right-button drag stands in for the two-finger pan",
     {{{}, "PinchBegin#-1,-1 |N", 1.0 / 60, mouse(10, 10, "", "dh")},
      {{}, "Pinch*1+(30,-5) |N", 1.0 / 60, mouse(40, 5, "", "h")},
      {{}, "|N", 1.0 / 60, mouse(40, 5, "", "h")},
      {{}, "Pinch*1+(5,0) PinchEnd#-1,-1 |N", 1.0 / 60, mouse(45, 5, "", "u")}}},
    {"the left button a touch drives is not a second pointer",
     {{{T(7, 100, 100, B)}, "Press#7 |P", 1.0 / 60, mouse(100, 100, "dh")},
      {{T(7, 100, 100, E)}, "Tap#7 |R", 1.0 / 60, mouse(100, 100, "u")},
      {{}, "|N", 1.0 / 60, mouse(100, 100)}}},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Case. Without it a
// failing parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class GestureTable : public ::testing::TestWithParam<Case> {};

TEST_P(GestureTable, FrameByFrame) {
    const Case& c = GetParam();
    // Recogniser and frame live through the whole case, so presses, pinches and the clock carry
    // over from step to step.
    GestureRecognizer rec;
    GestureFrame f;
    f.screenSize = {1920, 1080};
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        f.time += s.dt;
        f.touches = s.touches;
        // Clears the buttons and the wheel but keeps the position. Without it a wheel notch or a
        // button flag from the step before would act again in a step that sets no mouse.
        mouse(f.mouse.x, f.mouse.y)(f);
        if (s.mouse) s.mouse(f);
        rec.update(f);
        EXPECT_EQ(picture(rec.events(), rec.pointer()), s.expect) << c.name << ", frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GestureTable, ::testing::ValuesIn(kCases));

TEST(GestureRecognizerTest, PinchStateHoldsScaleCentreAndDistance) {
    GestureRecognizer rec;
    GestureFrame f;
    f.touches = {T(1, 100, 100, B), T(2, 200, 100, B)};
    rec.update(f);
    f.touches = {T(1, 50, 100, M), T(2, 250, 100, M)};
    rec.update(f);
    f.touches = {T(1, 0, 120, M), T(2, 300, 120, M)};
    rec.update(f);
    const GesturePinch& p = rec.pinch();
    // The fingers were 100, then 200, then 300 pixels apart. The scale covers the last frame, 300
    // / 200 = 1.5, and the total covers the whole pinch, 300 / 100 = 3. In the same way pan and
    // distanceDelta are the last frame's change, while startCentre stays where the pinch began.
    EXPECT_TRUE(p.active);
    EXPECT_FLOAT_EQ(p.scale, 1.5f);
    EXPECT_FLOAT_EQ(p.totalScale, 3.0f);
    EXPECT_EQ(p.centre, Vec2(150, 120));
    EXPECT_EQ(p.startCentre, Vec2(150, 100));
    EXPECT_EQ(p.pan, Vec2(0, 20));
    EXPECT_FLOAT_EQ(p.distance, 300);
    EXPECT_FLOAT_EQ(p.distanceDelta, 100);
    f.touches = {T(1, 0, 120, S), T(2, 300, 120, S)};
    rec.update(f);
    EXPECT_FLOAT_EQ(rec.pinch().scale, 1);  // per frame: still fingers do not scale
    EXPECT_EQ(rec.pinch().pan, Vec2(0, 0));
}

TEST(GestureRecognizerTest, ThresholdsFollowTheSettingsAndTheScreen) {
    struct Row {
        float screenLines, moved;
        bool drag;
    };
    // 10 pixels at 1080 lines; 20 at 2160; never below a quarter.
    const Row rows[] = {{1080, 9.9f, false}, {1080, 10, true}, {2160, 19, false}, {2160, 21, true},
                        {100, 2.4f, false},  {100, 2.6f, true}};
    // The threshold grows with the screen's lines and reaching it is enough, as the row with
    // exactly 10 shows. At 100 lines the rule alone would give 0.93 pixels; the floor of a quarter
    // of 10 makes it 2.5, between the last two rows.
    for (const Row& r : rows) {
        GestureRecognizer rec;
        GestureFrame f;
        f.screenSize = {r.screenLines * 16 / 9, r.screenLines};
        f.touches = {T(1, 0, 0, B)};
        rec.update(f);
        f.touches = {T(1, r.moved, 0, M)};
        rec.update(f);
        EXPECT_EQ(rec.pointer().dragging, r.drag) << r.screenLines << " lines, moved " << r.moved;
    }
    GestureRecognizer rec;
    rec.settings.holdSeconds = 2;
    GestureFrame f;
    f.touches = {T(1, 0, 0, B)};
    rec.update(f);
    // The table's recogniser reports a hold by 0.55 seconds. With the setting raised to 2, a
    // release at 1.5 must still be a tap, and the only event of its frame.
    f.time = 1.5;
    f.touches = {T(1, 0, 0, E)};
    rec.update(f);
    ASSERT_EQ(rec.events().size(), 1u);
    EXPECT_EQ(rec.events()[0].type, GestureType::Tap);
}

TEST(GestureRecognizerTest, WildWheelAndHugeSpreadsStayFinite) {
    GestureRecognizer rec;
    GestureFrame f;
    // The wheel scales by 1.1 to the power of its notches, which overflows a float here unless it
    // is limited. The next frame feeds a wheel that is not a number, which must count as no
    // scaling.
    f.wheel = {0, 1.0e30f};
    rec.update(f);
    EXPECT_TRUE(std::isfinite(rec.pinch().scale));
    f.wheel = {0, std::nanf("")};
    rec.update(f);
    EXPECT_FLOAT_EQ(rec.pinch().scale, 1);
    f.wheel = {0, 0};
    f.touches = {T(1, 0, 0, B), T(2, 8, 0, B)};
    rec.update(f);
    // The distance jumps between 8 and ten million pixels, a ratio of 1.25 million one way or the
    // other. The total is checked after each frame, because a product that once became zero or
    // infinite could not recover by further scaling.
    for (int i = 0; i < 50; ++i) {
        f.touches = {T(1, 0, 0, S), T(2, i % 2 ? 8.0f : 1.0e7f, 0, M)};
        rec.update(f);
        EXPECT_TRUE(std::isfinite(rec.pinch().totalScale));
        EXPECT_GT(rec.pinch().totalScale, 0);
    }
}

// ---------------- through the input system ----------------

class GestureInput : public ::testing::Test {
protected:
    void SetUp() override {
        World::get().newScene("gestures");
        // Input is reached through static calls, so its state outlives a test; clearing it here
        // and in TearDown keeps fingers and buttons of one test out of the next.
        Input::clear();
        Input::install();
        Input::setScreenSize({1920, 1080});
        sub = Gestures::onGesture().subscribe([this](const GestureEvent& e) { seen += describe(e) + " "; });
    }
    void TearDown() override { Input::clear(); }
    // One frame; what it raised and the pointer's phase.
    std::string frame() {
        // Emptied first, so that the returned text holds just the events raised during this one
        // frame.
        seen.clear();
        World::get().frame(1.0 / 60);
        return seen + "|" + phaseLetter(Gestures::pointer().phase);
    }
    // Nothing held anywhere: no pointer, no pinch, no button, no finger.
    void expectNothingHeld() {
        EXPECT_EQ(Gestures::pointer().phase, PointerPhase::None);
        EXPECT_FALSE(Gestures::pinch().active);
        // Covers the left button only; a test that presses the right one has to check it
        // separately.
        EXPECT_FALSE(Input::getMouseButton(Input::Left));
        EXPECT_EQ(Input::touchCount(), 0);
    }
    std::string seen;
    Subscription sub;
};

TEST_F(GestureInput, DownAndUpInOneBatchStillTapsAFrameLater) {
    // The recogniser ignores a finger that it sees only as ended, as the table shows. For this
    // quick tap to count, the input system must spread the two events over two frames: the press
    // in the first, the release in the second.
    Input::injectTouchBegin(4, {100, 100});
    Input::injectTouchEnd(4, {100, 100});
    EXPECT_EQ(frame(), "Press#4 |P");
    EXPECT_EQ(frame(), "Tap#4 |R");
    EXPECT_EQ(frame(), "|N");
    expectNothingHeld();
}

TEST_F(GestureInput, FingersThatComeAndGoInOneBatchLeaveNothingPressed) {
    Input::injectTouchBegin(0, {100, 100});
    EXPECT_EQ(frame(), "Press#0 |P");
    // A second and a third finger touch and leave between two frames.
    Input::injectTouchBegin(1, {300, 100});
    Input::injectTouchEnd(1, {300, 100});
    Input::injectTouchBegin(2, {500, 100});
    Input::injectTouchEnd(2, {500, 100});
    EXPECT_EQ(frame(), "Cancel#0 PinchBegin#0,1 |C");
    // These frames let the begins and ends still waiting from the batch play out. Their pictures
    // are not compared; what counts is the state after the last finger has lifted.
    for (int i = 0; i < 4; ++i) frame();
    Input::injectTouchEnd(0, {100, 100});
    frame();
    frame();
    expectNothingHeld();
    // A finger left behind by the batch would make this one part of a pinch or block its press, so
    // a plain Press shows that the count is back to zero.
    Input::injectTouchBegin(9, {10, 10});
    EXPECT_EQ(frame(), "Press#9 |P");
}

TEST_F(GestureInput, LosingFocusMidPinchEndsEverything) {
    Input::injectTouchBegin(0, {100, 100});
    Input::injectTouchBegin(1, {300, 100});
    EXPECT_EQ(frame(), "PinchBegin#0,1 |N");
    // Adds a held right button to the running pinch, which would pan by itself without the
    // fingers. Losing focus must release it too, yet raise just one PinchEnd, that of the fingers.
    Input::injectPress({50, 50}, Input::Right);
    frame();
    Input::injectFocusLost();
    EXPECT_EQ(frame(), "PinchEnd#0,1 |N");
    frame();
    expectNothingHeld();
    EXPECT_FALSE(Input::getMouseButton(Input::Right));
}

TEST_F(GestureInput, SdlTouchAndItsMouseCopiesCountOnce) {
    // SDL gives finger positions as fractions of the window, and mouse positions in pixels: 0.5 by
    // 0.5 here is the same spot as 960 by 540 on the 1920 by 1080 screen.
    auto finger = [](Uint32 type, SDL_TouchID touch, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Input::handleSdlEvent(e);
    };
    auto button = [](Uint32 type, Uint32 which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        Input::handleSdlEvent(e);
    };
    // A real finger and the mouse press SDL makes of it: one touch pointer.
    finger(SDL_FINGERDOWN, 1, 7, 0.5f, 0.5f);
    // SDL marks a mouse event made from a touch with SDL_TOUCH_MOUSEID. It must be dropped, or one
    // finger would press twice.
    button(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 960, 540);
    EXPECT_EQ(frame(), "Press#7 |P");
    EXPECT_EQ(Gestures::pointer().source, GestureSource::Touch);
    finger(SDL_FINGERUP, 1, 7, 0.5f, 0.5f);
    button(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 960, 540);
    EXPECT_EQ(frame(), "Tap#7 |R");
    frame();
    expectNothingHeld();
    // A real mouse click and the touch SDL makes of it: one mouse pointer.
    button(SDL_MOUSEBUTTONDOWN, 0, 10, 20);
    // The reverse mark: SDL_MOUSE_TOUCHID is on touches made from the mouse. The copy must not
    // reach the touch list either, hence the count of zero below.
    finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.01f, 0.02f);
    EXPECT_EQ(frame(), "Press#-1 |P");
    EXPECT_EQ(Gestures::pointer().source, GestureSource::Mouse);
    EXPECT_EQ(Input::touchCount(), 0);
    button(SDL_MOUSEBUTTONUP, 0, 10, 20);
    finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, 0.01f, 0.02f);
    EXPECT_EQ(frame(), "Tap#-1 |R");
}

TEST_F(GestureInput, WheelAndRightDragThroughInput) {
    Input::injectMove({400, 300});
    Input::injectWheel({0, 2});
    // Two notches give 1.1 * 1.1 = 1.21. With no fingers to lie between, the centre is the mouse
    // position set by the move.
    EXPECT_EQ(frame(), "Pinch[wheel]*1.21+(0,0) |N");
    EXPECT_FLOAT_EQ(Gestures::pinch().scale, 1.21f);
    EXPECT_EQ(Gestures::pinch().centre, Vec2(400, 300));
    Input::injectPress({400, 300}, Input::Right);
    EXPECT_EQ(frame(), "PinchBegin#-1,-1 |N");
    Input::injectMove({420, 250});
    EXPECT_EQ(frame(), "Pinch*1+(20,-50) |N");
    EXPECT_EQ(Gestures::pinch().pan, Vec2(20, -50));
    // The release comes where the mouse already is, so PinchEnd stands alone; in the table the
    // mouse moves as the button lifts, and a last Pinch comes before the end.
    Input::injectRelease({420, 250}, Input::Right);
    EXPECT_EQ(frame(), "PinchEnd#-1,-1 |N");
    expectNothingHeld();
}

}  // namespace
