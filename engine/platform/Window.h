#pragma once
// The game window: SDL2, landscape 1280 x 720 by default, resizable, high-DPI aware,
// fullscreen on request or toggled with F11 and Alt+Enter.
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Event.h"

struct SDL_Window;
union SDL_Event;

namespace td {

struct WindowOptions {
    int width = 1280;  // window size in screen coordinates
    int height = 720;
    bool fullscreen = false;  // fullscreen at the desktop's resolution
    bool resizable = true;
    bool hidden = false;      // created without showing (tools, tests)
    std::string title;        // empty: the application's title (app_info)
};

struct PixelSize {
    int w = 0, h = 0;
    bool operator==(const PixelSize&) const = default;
};

class Window {
public:
    // Null (and one error line) when no window can be made. Sizes below 1 are raised to 1.
    static std::unique_ptr<Window> create(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window alive most recently made, or null.
    static Window* current();

    SDL_Window* sdl() const { return window_; }
    // In screen coordinates (what the system calls the window size).
    PixelSize size() const;
    // In pixels: what a renderer draws into (larger than size() on high-DPI screens).
    PixelSize drawableSize() const;
    // Drawable pixels per screen coordinate.
    float pixelDensity() const;

    bool fullscreen() const;
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen()); }
    void setTitle(std::string_view title);

    // Raised with the new drawable size whenever it changes.
    Event<PixelSize> onResize;

    // Window events for this window (pumpEvents calls it); false when the event is not ours.
    bool handleEvent(const SDL_Event& e);
    // Re-reads the sizes and tells Input how pointer coordinates map to pixels.
    void refreshSize();

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    PixelSize drawable_;
};

}  // namespace td
