#pragma once
// The 2D renderer: batched, tinted, textured triangles over SDL_Renderer, for a
// window or headless (a software renderer on an RGBA surface, no display needed).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

namespace td {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // screen pixels, origin top-left
};

enum class FillMethod { Horizontal, Vertical, Radial360 };

struct TextStyle {
    float size = 32;
    Color color;
    enum Align { Left, Center, Right } align = Center;
    enum VAlign { Top, Middle, Bottom } valign = Middle;
    bool wrap = false;
    float outline = 0;
    Color outlineColor = Color::black();
    bool shadow = false;
};

class Renderer {
public:
    // Accelerated where present, software otherwise. Returns null (and logs) on failure.
    static std::unique_ptr<Renderer> createForWindow(SDL_Window* window);
    // Software rendering into an RGBA surface of w x h pixels.
    static std::unique_ptr<Renderer> createHeadless(int w, int h);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer in use (the last one made that is still alive), or null.
    static Renderer* current();

    int width() const;   // output size in pixels
    int height() const;

    // ---- screen-space drawing for the UI layer, in the order called ----
    void drawSprite(const std::string& name, const Rect& r, Color tint, float rotationDeg = 0,
                    float fill = 1, FillMethod m = FillMethod::Horizontal);
    // Pixels at the 1920 x 1080 reference; zero for an unknown name.
    Vec2 spriteNaturalSize(const std::string& name);
    void drawRect(const Rect& r, Color c);
    void drawText(std::string_view utf8, const Rect& box, const TextStyle& s);
    Vec2 measureText(std::string_view utf8, const TextStyle& s, float wrapWidth = 0);
    void pushClip(const Rect& r);
    void popClip();
    // Immediate-mode GUI image (the texture belongs to the caller).
    void drawTexture(SDL_Texture* tex, const Rect& r, Color tint);

    // ---- screen-space layers drawn after the cameras, lowest order first ----
    using OverlayId = int;
    OverlayId addOverlay(int order, std::function<void(Renderer&)> draw);
    void removeOverlay(OverlayId id);

    SDL_Renderer* sdl() const { return renderer_; }
    bool headless() const { return surface_ != nullptr; }

private:
    Renderer() = default;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    struct Overlay {
        OverlayId id;
        int order;
        std::function<void(Renderer&)> draw;
    };
    std::vector<Overlay> overlays_;
    OverlayId nextOverlay_ = 1;
    std::vector<Rect> clips_;
};

}  // namespace td
