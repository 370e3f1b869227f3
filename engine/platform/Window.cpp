/*
 * Creates SDL windows, remembers which one is current, and keeps Input's pointer mapping in step
 * with the window's size. Creation, fullscreen changes and SDL window events all end in
 * refreshSize, which updates Input first and then raises onResize if the drawable size differs
 * from the stored one. Each window holds one use of SDL's video and event subsystems, taken in
 * create and given back in the destructor.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/base/AppInfo.h"
#include "engine/base/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"

namespace td {

namespace {
Window*& currentSlot() {
    static Window* w = nullptr;
    return w;
}
// Kept in order of creation, so the last entry is the newest window still alive.
std::vector<Window*>& liveWindows() {
    static auto* all = new std::vector<Window*>();  // never destroyed: windows may outlive statics
    return *all;
}
}  // namespace

std::unique_ptr<Window> Window::create(const WindowOptions& o) {
    // Phones hold the game in landscape; desktops ignore the hint.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    // Touches are turned into the primary mouse button by Input itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!platform::initSdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) return nullptr;

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // Keeps zero, negative or huge sizes away from SDL: a width of 0 becomes 1 and 20000 becomes
    // 16384.
    const int w = std::clamp(o.width, 1, 16384);
    const int h = std::clamp(o.height, 1, 16384);
    const std::string& title = o.title.empty() ? app_info::title() : o.title;
    // A GL window for SDL's OpenGL ES 2 renderer; a driver without GL (or a run asked to draw
    // in software) gets a plain one, and the renderer falls back to software.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("TUMBLEDOLL_RENDERER");
    // The "dummy" video driver and TUMBLEDOLL_RENDERER set to "software" both skip the OpenGL
    // attempt.
    const bool tryGl = !(driver && std::string_view(driver) == "dummy") && !(wanted && std::string_view(wanted) == "software");
    SDL_Window* sw = tryGl ? SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                              flags | SDL_WINDOW_OPENGL)
                           : nullptr;
    // Reached both when OpenGL was skipped and when the OpenGL window failed, so one error is
    // logged only after the plain window fails too.
    if (!sw) sw = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!sw) {
        log::error(std::string("Window: cannot create a window: ") + SDL_GetError());
        // Gives back the subsystems taken above, since no Window exists whose destructor would do
        // it.
        platform::quitSdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    std::unique_ptr<Window> win(new Window());
    win->window_ = sw;
    liveWindows().push_back(win.get());
    currentSlot() = win.get();
    // The stored size starts at 0 x 0, so this records the real one and sets Input's scale before
    // the caller gets the window.
    win->refreshSize();
    return win;
}

Window::~Window() {
    auto& all = liveWindows();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // With windows A, B and C made in that order, destroying C makes B current, while destroying A
    // leaves C current.
    if (currentSlot() == this) currentSlot() = all.empty() ? nullptr : all.back();
    if (window_) {
        SDL_DestroyWindow(window_);
        platform::quitSdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

Window* Window::current() { return currentSlot(); }

PixelSize Window::size() const {
    PixelSize s;
    SDL_GetWindowSize(window_, &s.w, &s.h);
    return s;
}

PixelSize Window::drawableSize() const {
    PixelSize s;
    SDL_GetWindowSizeInPixels(window_, &s.w, &s.h);
    return s;
}

// A window 1280 wide with 2560 drawable pixels gives 2. A width of 0 gives 1, so callers can
// divide by the result.
float Window::pixelDensity() const {
    PixelSize s = size(), d = drawableSize();
    return s.w > 0 ? static_cast<float>(d.w) / static_cast<float>(s.w) : 1.0f;
}

// SDL's desktop fullscreen flag includes the SDL_WINDOW_FULLSCREEN bit, so this test covers both
// kinds.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::setFullscreen(bool on) {
    if (on == fullscreen()) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::error(std::string("Window: cannot change fullscreen: ") + SDL_GetError());
    // Applies the new size at once instead of waiting for the event. That event later finds the
    // size unchanged and raises nothing.
    refreshSize();
}

void Window::setTitle(std::string_view title) { SDL_SetWindowTitle(window_, std::string(title).c_str()); }

void Window::refreshSize() {
    PixelSize s = size(), d = drawableSize();
    // A size of zero would divide by zero or give a useless scale, so Input keeps its last values.
    if (s.w > 0 && s.h > 0 && d.w > 0 && d.h > 0) {
        Input::setPixelScale(Vec2(static_cast<float>(d.w) / static_cast<float>(s.w),
                                  static_cast<float>(d.h) / static_cast<float>(s.h)));
        Input::setScreenSize(Vec2(static_cast<float>(d.w), static_cast<float>(d.h)));
    }
    if (d != drawable_) {
        // Stored before raising, so a handler that calls refreshSize again does not set off a
        // second round.
        drawable_ = d;
        onResize(d);
    }
}

bool Window::handleEvent(const SDL_Event& e) {
    if (e.type != SDL_WINDOWEVENT || e.window.windowID != SDL_GetWindowID(window_)) return false;
    switch (e.window.event) {
        // One resize can arrive as several of these events; the comparison in refreshSize reduces
        // them to one onResize per real change.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            refreshSize();
            break;
        default:
            break;
    }
    return true;
}

}  // namespace td
