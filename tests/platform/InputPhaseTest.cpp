// Frame-by-frame input phases: each case injects events before each frame and
// compares a compact picture of the state the frame sees.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "engine/base/World.h"
#include "engine/platform/Input.h"

using namespace td;

namespace {

// The switch has no default, so a compiler that warns about unhandled enum values can point out a
// new phase; "?" is left for values outside the enum.
const char* phaseLetter(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "B";
        case TouchPhase::Moved: return "M";
        case TouchPhase::Stationary: return "S";
        case TouchPhase::Ended: return "E";
        case TouchPhase::Canceled: return "C";
    }
    return "?";
}

// "<finger><phase>(x,y)+(dx,dy) ... m:<D|-><H|-><U|->(x,y)"
std::string picture() {
    // A finger that began at (7,8) and drives the mouse gives "3B(7,8)+(0,0) m:DH-(7,8)" for
    // finger id 3. With no touches the text starts at "m:". Spacing matters, because the cases
    // compare the whole string.
    std::ostringstream o;
    for (const Touch& t : Input::touches())
        o << t.fingerId << phaseLetter(t.phase) << "(" << t.position.x << "," << t.position.y << ")+("
          << t.deltaPosition.x << "," << t.deltaPosition.y << ") ";
    o << "m:" << (Input::getMouseButtonDown(0) ? "D" : "-") << (Input::getMouseButton(0) ? "H" : "-")
      << (Input::getMouseButtonUp(0) ? "U" : "-") << "(" << Input::mousePosition().x << ","
      << Input::mousePosition().y << ")";
    return o.str();
}

// One step of a case: inject runs before the world's frame, and expect is the picture taken after
// it.
struct Frame {
    std::function<void()> inject;
    const char* expect;
};

struct PhaseCase {
    const char* name;
    std::vector<Frame> frames;
};

// Injects nothing, to show how the state ages by itself: Began turns to Stationary, and down and
// up marks last one frame.
void none() {}

// Deltas are measured from the position in the previous frame, and the mouse keeps its last
// position after release. In the two-finger case, finger 1 is still down when finger 0 lifts, yet
// it does not take over the mouse: the button stays up and the position stays at (10,10).
const PhaseCase kCases[] = {
    {"mouse click over frames",
     {{[] { Input::injectPress({10, 20}); }, "m:DH-(10,20)"},
      {none, "m:-H-(10,20)"},
      {[] { Input::injectMove({15, 25}); }, "m:-H-(15,25)"},
      {[] { Input::injectRelease({30, 40}); }, "m:--U(30,40)"},
      {none, "m:---(30,40)"}}},
    {"press and release between two frames: release waits a frame",
     {{[] {
           // Both events arrive before one frame. Reporting them together would hide the held
           // state, so the first frame shows down and held, and the second shows up.
           Input::injectPress({5, 5});
           Input::injectRelease({5, 5});
       },
       "m:DH-(5,5)"},
      {none, "m:--U(5,5)"},
      {none, "m:---(5,5)"}}},
    {"touch drag: began, stationary, moved, ended, removed; first touch is the mouse",
     {{[] { Input::injectTouchBegin(0, {100, 100}); }, "0B(100,100)+(0,0) m:DH-(100,100)"},
      {none, "0S(100,100)+(0,0) m:-H-(100,100)"},
      {[] { Input::injectTouchMove(0, {110, 100}); }, "0M(110,100)+(10,0) m:-H-(110,100)"},
      {[] {
           // Two moves in one frame merge into one: from (110,100) to the last point (120,95) is
           // (10,-5), and the point (115,90) in between is not seen.
           Input::injectTouchMove(0, {115, 90});
           Input::injectTouchMove(0, {120, 95});
       },
       "0M(120,95)+(10,-5) m:-H-(120,95)"},
      {[] { Input::injectTouchMove(0, {120, 95}); }, "0S(120,95)+(0,0) m:-H-(120,95)"},
      {[] { Input::injectTouchEnd(0, {125, 95}); }, "0E(125,95)+(5,0) m:--U(125,95)"},
      {none, "m:---(125,95)"}}},
    {"tap within one frame is began, then ended",
     {{[] {
           // As with the mouse, the end is held back a frame, so code that looks once per frame
           // still sees the touch begin.
           Input::injectTouchBegin(3, {7, 8});
           Input::injectTouchEnd(3, {7, 8});
       },
       "3B(7,8)+(0,0) m:DH-(7,8)"},
      {none, "3E(7,8)+(0,0) m:--U(7,8)"},
      {none, "m:---(7,8)"}}},
    {"move after began in the same frame stays began",
     {{[] {
           // The position follows the move to (4,5), but the phase stays Began and the delta stays
           // zero, so the start of the touch is not lost.
           Input::injectTouchBegin(0, {1, 1});
           Input::injectTouchMove(0, {4, 5});
       },
       "0B(4,5)+(0,0) m:DH-(4,5)"},
      {none, "0S(4,5)+(0,0) m:-H-(4,5)"}}},
    {"second finger does not drive the mouse; lifting the first releases it",
     {{[] { Input::injectTouchBegin(0, {10, 10}); }, "0B(10,10)+(0,0) m:DH-(10,10)"},
      {[] { Input::injectTouchBegin(1, {50, 50}); }, "0S(10,10)+(0,0) 1B(50,50)+(0,0) m:-H-(10,10)"},
      {[] { Input::injectTouchMove(1, {60, 50}); }, "0S(10,10)+(0,0) 1M(60,50)+(10,0) m:-H-(10,10)"},
      {[] { Input::injectTouchEnd(0, {10, 10}); }, "0E(10,10)+(0,0) 1S(60,50)+(0,0) m:--U(10,10)"},
      {none, "1S(60,50)+(0,0) m:---(10,10)"},
      {[] { Input::injectTouchEnd(1, {60, 50}); }, "1E(60,50)+(0,0) m:---(10,10)"},
      {none, "m:---(10,10)"}}},
    {"cancel keeps the position and releases the mouse",
     {{[] { Input::injectTouchBegin(2, {30, 30}); }, "2B(30,30)+(0,0) m:DH-(30,30)"},
      {[] { Input::injectTouchCancel(2); }, "2C(30,30)+(0,0) m:--U(30,30)"},
      {none, "m:---(30,30)"}}},
    {"same finger id lifted and put down again in one batch",
     {{[] { Input::injectTouchBegin(0, {1, 1}); }, "0B(1,1)+(0,0) m:DH-(1,1)"},
      {[] {
           // One id can show only one phase per frame, so the end is reported first, at the old
           // position, and the new touch begins in the next frame.
           Input::injectTouchEnd(0, {1, 1});
           Input::injectTouchBegin(0, {9, 9});
       },
       "0E(1,1)+(0,0) m:--U(1,1)"},
      {none, "0B(9,9)+(0,0) m:DH-(9,9)"}}},
    {"losing focus cancels touches and releases buttons",
     {{[] { Input::injectTouchBegin(0, {2, 3}); }, "0B(2,3)+(0,0) m:DH-(2,3)"},
      {[] { Input::injectFocusLost(); }, "0C(2,3)+(0,0) m:--U(2,3)"},
      {none, "m:---(2,3)"}}},
    {"events for unknown fingers and non-finite positions are ignored",
     {{[] {
           // Fingers 8 and 9 never began, so no touch may appear for them. The expected (0,0) also
           // needs the set-up to start with the mouse at the origin.
           Input::injectTouchMove(8, {1, 1});
           Input::injectTouchEnd(9, {1, 1});
           Input::injectMove({std::nanf(""), 0});
       },
       "m:---(0,0)"}}},
};

// Carries no state of its own; the set-up is done in the test body for each case.
class InputPhase : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(InputPhase, FrameByFrame) {
    World::get().newScene("input");
    Input::install();
    const PhaseCase& c = GetParam();
    // The frames of a case build on each other, so they run in order against the same input state.
    // EXPECT rather than ASSERT lets the later frames report their differences too.
    for (size_t i = 0; i < c.frames.size(); ++i) {
        c.frames[i].inject();
        World::get().frame(1.0 / 60);
        EXPECT_EQ(picture(), c.frames[i].expect) << c.name << ", frame " << i;
    }
}

// Makes each table entry a test of its own, numbered by position; the readable name appears in the
// failure message.
INSTANTIATE_TEST_SUITE_P(Sequences, InputPhase, ::testing::ValuesIn(kCases));

TEST(InputKeys, DownHeldUpAndText) {
    World::get().newScene("keys");
    Input::install();
    struct Step {
        std::function<void()> inject;
        bool down, held, up;
        const char* text;
    };
    // Each step continues from the keys left by the one before. Text is independent of key state,
    // and pieces from one frame are joined. When a key goes up and down in one batch, the up is
    // seen first and the down a frame later, which is why the following step injects nothing and
    // still expects down.
    const Step steps[] = {
        {[] { Input::injectKeyDown(SDLK_a); Input::injectText("a"); }, true, true, false, "a"},
        {[] { Input::injectKeyDown(SDLK_a); }, false, true, false, ""},  // repeat of a held key
        {[] { Input::injectText("é"); Input::injectText("中"); }, false, true, false, "é中"},
        {[] { Input::injectKeyUp(SDLK_a); Input::injectKeyDown(SDLK_a); }, false, false, true, ""},
        {none, true, true, false, ""},
        {[] { Input::injectFocusLost(); }, false, false, true, ""},
        {none, false, false, false, ""},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].inject();
        World::get().frame(1.0 / 60);
        EXPECT_EQ(Input::getKeyDown(SDLK_a), steps[i].down) << "step " << i;
        EXPECT_EQ(Input::getKey(SDLK_a), steps[i].held) << "step " << i;
        EXPECT_EQ(Input::getKeyUp(SDLK_a), steps[i].up) << "step " << i;
        // Steps without text expect an empty string, so text from an earlier frame must not
        // linger.
        EXPECT_EQ(Input::inputString(), steps[i].text) << "step " << i;
        EXPECT_FALSE(Input::getKey(SDLK_b));
    }
}

TEST(InputKeys, AutoRepeatCountsOnlyAsRepeat) {
    World::get().newScene("repeat");
    Input::install();
    // Goes through the SDL event path with the repeat flag set, as the system sends it while a key
    // is held.
    auto repeatEvent = [] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_BACKSPACE;
        e.key.repeat = 1;
        Input::handleSdlEvent(e);
    };
    struct Step {
        std::function<void()> inject;
        bool down, repeat;
    };
    // The first press counts as a repeat too, so a text field can act on getKeyRepeat alone;
    // getKeyDown stays false for the later repeats.
    const Step steps[] = {
        {repeatEvent, false, false},  // never went down: ignored
        {[] { Input::injectKeyDown(SDLK_BACKSPACE); }, true, true},
        {none, false, false},
        {repeatEvent, false, true},
        {[] { Input::injectKeyUp(SDLK_BACKSPACE); }, false, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].inject();
        World::get().frame(1.0 / 60);
        EXPECT_EQ(Input::getKeyDown(SDLK_BACKSPACE), steps[i].down) << "step " << i;
        EXPECT_EQ(Input::getKeyRepeat(SDLK_BACKSPACE), steps[i].repeat) << "step " << i;
    }
}

TEST(InputWheel, AccumulatesWithinAFrameOnly) {
    World::get().newScene("wheel");
    Input::install();
    // Both notches come before one frame and add up to 1 + 2 = 3.
    Input::injectWheel({0, 1});
    Input::injectWheel({0, 2});
    World::get().frame(1.0 / 60);
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 3);
    // The axis is a tenth of the scroll delta: 3 gives 0.3.
    EXPECT_FLOAT_EQ(Input::mouseWheelAxis(), 0.3f);
    World::get().frame(1.0 / 60);
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 0);
}

TEST(InputSdl, TranslatesScaledMouseAndNormalisedTouches) {
    World::get().newScene("sdl");
    Input::install();
    // The mouse position is multiplied by this scale, so (10,20) becomes (20,40). Touches arrive
    // as fractions and use the screen size instead: 0.5 of 1000 is 500 and 0.25 of 500 is 125.
    Input::setPixelScale({2, 2});
    Input::setScreenSize({1000, 500});
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    e.motion.y = 20;
    EXPECT_TRUE(Input::handleSdlEvent(e));
    World::get().frame(1.0 / 60);
    EXPECT_EQ(Input::mousePosition(), Vec2(20, 40));

    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.touchId = 1;
    f.tfinger.fingerId = 5;
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;
    EXPECT_TRUE(Input::handleSdlEvent(f));
    // SDL's own mouse copy of a touch is dropped: the first touch already is the mouse.
    SDL_Event synth{};
    synth.type = SDL_MOUSEBUTTONDOWN;
    synth.button.which = SDL_TOUCH_MOUSEID;
    // The right button makes a leak visible: the touch already presses the left one, so a left
    // copy would go unnoticed.
    synth.button.button = SDL_BUTTON_RIGHT;
    Input::handleSdlEvent(synth);
    World::get().frame(1.0 / 60);
    // An ASSERT, because the checks below read touch 0.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(500, 125));
    EXPECT_EQ(Input::getTouch(0).fingerId, 5);
    EXPECT_TRUE(Input::getMouseButtonDown(Input::Left));
    EXPECT_FALSE(Input::getMouseButton(Input::Right));
    // An empty touch has the phase Began, so callers must check touchCount() rather than the
    // phase.
    EXPECT_EQ(Input::getTouch(7).phase, TouchPhase::Began);  // out of range: an empty touch

    SDL_Event w{};
    w.type = SDL_QUIT;
    // Quit gives false, where the motion and finger events above gave true.
    EXPECT_FALSE(Input::handleSdlEvent(w));
}

}  // namespace
