/*
 * Drains the SDL event queue and routes each event to the input system, the current window or the
 * world. Focus, minimise, hide and background events pass through one shared AppPauseTracker,
 * which merges them into single pause and resume notices timed with the monotonic clock. Quit is
 * only recorded in the world, and pumpEvents() reports it once the queue is empty.
 */
#include "engine/platform/Platform.h"

#include <SDL.h>

#include <chrono>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"

namespace td {

namespace platform {

bool initSdl(uint32_t subsystems) {
    if (SDL_InitSubSystem(subsystems) != 0) {
        log::error(std::string("SDL: cannot start: ") + SDL_GetError());
        return false;
    }
    return true;
}

void quitSdl(uint32_t subsystems) { SDL_QuitSubSystem(subsystems); }

double realSeconds() {
    using namespace std::chrono;
    // Fixed by the first call and initialised before the second now() is read, so results start
    // near zero and do not go negative.
    static const auto origin = steady_clock::now();
    return duration<double>(steady_clock::now() - origin).count();
}

}  // namespace platform

// The app counts as away while at least one of four independent flags says so, and only a change
// of that sum gives a notice. FocusLost at 10 s pauses; Minimized at 10.1 s and Restored at 14 s
// give nothing, as focus is still missing; FocusGained at 15 s resumes with 5 seconds away.
std::optional<AppPauseTracker::Notice> AppPauseTracker::signal(Signal s, double now) {
    switch (s) {
        case Signal::FocusLost: focused_ = false; break;
        case Signal::FocusGained: focused_ = true; break;
        case Signal::Minimized: minimized_ = true; break;
        case Signal::Restored: minimized_ = false; break;
        case Signal::Hidden: hidden_ = true; break;
        case Signal::Shown: hidden_ = false; break;
        case Signal::EnterBackground: background_ = true; break;
        case Signal::EnterForeground: background_ = false; break;
    }
    const bool away = !focused_ || minimized_ || hidden_ || background_;
    if (away == paused_) return std::nullopt;
    paused_ = away;
    if (away) {
        pausedAt_ = now;
        return Notice{true, 0.0};
    }
    // A clock that went backwards never gives a negative absence.
    return Notice{false, now > pausedAt_ ? now - pausedAt_ : 0.0};
}

namespace {

AppPauseTracker& pauseTracker() {
    static AppPauseTracker t;
    return t;
}
// Registered during static initialisation; the comma expression only supplies a value for the
// constant. The hook drops old flags, so tracking starts again as focused and not paused.
[[maybe_unused]] const bool td_pause_reset_hook =
    (World::resetHooks().push_back([] { pauseTracker() = AppPauseTracker{}; }), true);

void pauseSignal(AppPauseTracker::Signal s) {
    if (auto n = pauseTracker().signal(s, platform::realSeconds())) {
        if (n->paused) Input::injectFocusLost();  // the ups of held keys and buttons will not come
        World::get().notifyApplicationPause(n->paused, n->secondsAway);
    }
}

bool isFullscreenShortcut(const SDL_Event& e) {
    // The type is tested first because e.key is valid only for key events. Repeats are refused, so
    // holding F11 toggles once.
    if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
    const SDL_Keycode k = e.key.keysym.sym;
    if (k == SDLK_F11) return true;
    return (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
}

void handleWindowEvent(const SDL_Event& e) {
    using S = AppPauseTracker::Signal;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: pauseSignal(S::FocusLost); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: pauseSignal(S::FocusGained); break;
        case SDL_WINDOWEVENT_MINIMIZED: pauseSignal(S::Minimized); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: pauseSignal(S::Restored); break;
        case SDL_WINDOWEVENT_HIDDEN: pauseSignal(S::Hidden); break;
        case SDL_WINDOWEVENT_SHOWN: pauseSignal(S::Shown); break;
        default: break;
    }
    if (Window* w = Window::current()) w->handleEvent(e);
}

}  // namespace

bool pumpEvents() {
    // Without SDL's event subsystem there is nothing to poll, but a quit requested elsewhere is
    // still reported.
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                case SDL_APP_TERMINATING:
                    World::get().requestQuit();
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    pauseSignal(AppPauseTracker::Signal::EnterBackground);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    pauseSignal(AppPauseTracker::Signal::EnterForeground);
                    break;
                case SDL_WINDOWEVENT:
                    handleWindowEvent(e);
                    break;
                default:
                    if (isFullscreenShortcut(e)) {
                        if (Window* w = Window::current()) w->toggleFullscreen();
                        break;  // not a key press for the game
                    }
                    Input::handleSdlEvent(e);
                    break;
            }
        }
    }
    return !World::get().quitRequested();
}

}  // namespace td
