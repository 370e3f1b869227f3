// The window under SDL's dummy video driver, the event pump and background/return notices.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Window.h"

namespace td {

// Records the pause notices a component receives, in order, each as the paused flag and the
// seconds away, so that a test can check how many came and what they said.
class PauseProbe : public Component {
    TD_COMPONENT(PauseProbe, Component)
public:
    std::vector<std::pair<bool, double>> notices;
    void onApplicationPause(bool paused, double away) override { notices.emplace_back(paused, away); }
};
TD_REGISTER_COMPONENT(PauseProbe)

namespace {

using S = AppPauseTracker::Signal;

TEST(AppPause, ReportsEachChangeOnceWithTimeAway) {
    // The steps run in order through one tracker, so what a row expects depends on the rows before
    // it; a row moved or inserted can change the results of later ones.
    struct Step {
        S signal;
        double now;
        int expect;  // -1 nothing, 1 paused, 0 resumed
        double away;
    };
    const Step steps[] = {
        {S::FocusGained, 0, -1, 0},      // already focused
        {S::Minimized, 1, 1, 0},         // minimising pauses
        {S::FocusLost, 1.1, -1, 0},      // and loses focus: still one pause
        {S::Restored, 5, -1, 0},         // restored but not yet focused
        {S::FocusGained, 6.5, 0, 5.5},   // back: away since the first signal
        {S::EnterBackground, 10, 1, 0},  // phones
        {S::EnterForeground, 12, 0, 2},
        {S::Hidden, 20, 1, 0},
        {S::Shown, 19, 0, 0},            // a clock going backwards gives no negative time
    };
    AppPauseTracker t;
    for (size_t i = 0; i < std::size(steps); ++i) {
        auto n = t.signal(steps[i].signal, steps[i].now);
        if (steps[i].expect < 0) {
            EXPECT_FALSE(n.has_value()) << "step " << i;
            // There is no notice to compare in these rows, and reading the empty optional would be
            // undefined.
            continue;
        }
        ASSERT_TRUE(n.has_value()) << "step " << i;
        EXPECT_EQ(n->paused, steps[i].expect == 1) << "step " << i;
        // Minimized at 1 and FocusGained at 6.5 give 5.5; counting from FocusLost at 1.1 would
        // give 5.4. Hidden at 20 and Shown at 19 would give -1, which is raised to 0.
        EXPECT_DOUBLE_EQ(n->secondsAway, steps[i].away) << "step " << i;
    }
}

class WindowFixture : public ::testing::Test {
protected:
    // The window comes first because the event helpers read its id. If it cannot be created, the
    // ASSERT ends the setup and GoogleTest skips the test body.
    void SetUp() override {
        WindowOptions o;
        o.width = 320;
        o.height = 180;
        o.hidden = true;
        window = Window::create(o);
        ASSERT_NE(window, nullptr);
        World::get().newScene("window");
        Input::install();
    }
    // SDL copies the event into its queue, so a temporary is fine. It returns 1 when the event was
    // queued, 0 when a filter dropped it and a negative number on error.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    SDL_Event windowEvent(Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        e.window.windowID = SDL_GetWindowID(window->sdl());
        return e;
    }
    SDL_Event key(SDL_Keycode k, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        e.key.windowID = SDL_GetWindowID(window->sdl());
        return e;
    }
    std::unique_ptr<Window> window;
};

TEST_F(WindowFixture, ReportsSizesAndTellsInput) {
    EXPECT_EQ(Window::current(), window.get());
    EXPECT_EQ(window->size(), (PixelSize{320, 180}));
    PixelSize d = window->drawableSize();
    // On a dense display the drawable can have more pixels than the window's size, so only a lower
    // bound is checked. Input works in drawable pixels.
    EXPECT_GE(d.w, 320);
    EXPECT_GE(window->pixelDensity(), 1.0f);
    EXPECT_EQ(Input::screenSize(), Vec2(static_cast<float>(d.w), static_cast<float>(d.h)));
    EXPECT_FALSE(window->fullscreen());
}

TEST_F(WindowFixture, ResizeReachesListenersAndInput) {
    PixelSize seen;
    auto sub = window->onResize.subscribe([&](PixelSize s) { seen = s; });
    SDL_SetWindowSize(window->sdl(), 640, 360);
    // Called directly, so the test does not depend on a resize event coming through the pump.
    window->refreshSize();
    EXPECT_EQ(seen, window->drawableSize());
    EXPECT_EQ(window->size(), (PixelSize{640, 360}));
    EXPECT_EQ(Input::screenSize().x, static_cast<float>(seen.w));
}

TEST_F(WindowFixture, FullscreenShortcutsToggleAndStayOutOfTheGame) {
    const SDL_Event shortcuts[] = {key(SDLK_F11), key(SDLK_RETURN, KMOD_LALT), key(SDLK_KP_ENTER, KMOD_RALT)};
    // Flips with each shortcut: on, off, on. The plain Enter at the end therefore has to leave the
    // window fullscreen.
    bool expectFull = false;
    for (const SDL_Event& e : shortcuts) {
        push(e);
        EXPECT_TRUE(pumpEvents());
        // A key becomes visible to getKeyDown after the pump and a frame, as the plain Enter below
        // shows. Without this frame, the check that the shortcut stayed hidden would prove
        // nothing.
        World::get().frame(1.0 / 60);
        expectFull = !expectFull;
        EXPECT_EQ(window->fullscreen(), expectFull);
        EXPECT_FALSE(Input::getKeyDown(e.key.keysym.sym));
    }
    push(key(SDLK_RETURN));  // plain Enter is an ordinary key
    pumpEvents();
    World::get().frame(1.0 / 60);
    EXPECT_TRUE(Input::getKeyDown(SDLK_RETURN));
    EXPECT_EQ(window->fullscreen(), expectFull);
}

TEST_F(WindowFixture, FocusLossAndReturnReachComponents) {
    auto* probe = createObject("probe")->addComponent<PauseProbe>();
    // The button is held down first so that losing focus has something to release.
    Input::injectPress({3, 4});
    World::get().frame(1.0 / 60);
    ASSERT_TRUE(Input::getMouseButton(0));

    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    pumpEvents();
    World::get().frame(1.0 / 60);
    EXPECT_FALSE(Input::getMouseButton(0));  // nothing stays held while away
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    pumpEvents();
    // No frame runs after the last pump, so the return notice must be delivered by pumpEvents
    // itself.
    ASSERT_EQ(probe->notices.size(), 2u);
    EXPECT_TRUE(probe->notices[0].first);
    EXPECT_FALSE(probe->notices[1].first);
    // The time away comes from a real clock here, so only its sign can be checked.
    EXPECT_GE(probe->notices[1].second, 0.0);
}

TEST_F(WindowFixture, QuitRequestStopsThePump) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    // The request shows up twice: as false from the pump, which ends a loop built on it, and as a
    // flag on the World.
    EXPECT_FALSE(pumpEvents());
    EXPECT_TRUE(World::get().quitRequested());
}

TEST(WindowCreate, OddSizesAreClampedAndNothingLeaks) {
    WindowOptions o;
    o.width = -5;
    o.height = 0;
    o.hidden = true;
    auto w = Window::create(o);
    ASSERT_NE(w, nullptr);
    // The negative width and the zero height are both raised to 1.
    EXPECT_EQ(w->size(), (PixelSize{1, 1}));
    w.reset();
    // Destroying the window must also clear the global pointer, or current() would return one to
    // freed memory.
    EXPECT_EQ(Window::current(), nullptr);
}

}  // namespace
}  // namespace td
