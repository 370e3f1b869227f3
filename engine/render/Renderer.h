#pragma once
// The 2D renderer: batched, tinted, textured triangles over SDL_Renderer, for a
// window or headless (a software renderer on an RGBA surface, no display needed).
// Every sprite and glyph lives in a shared atlas, so a frame is a handful of
// SDL_RenderGeometry calls (one per run of the same texture and blend mode).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/Affine.h"
#include "engine/render/Image.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace td {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // screen pixels, origin top-left
};

enum class FillMethod { Horizontal, Vertical, Radial360 };

struct TextStyle {
    float size = 32;  // line height in pixels, roughly (the font's em size)
    Color color;
    enum Align { Left, Center, Right } align = Center;
    enum VAlign { Top, Middle, Bottom } valign = Middle;
    bool wrap = false;
    float outline = 0;  // pixels
    Color outlineColor = Color::black();
    bool shadow = false;
};

enum class BlendMode { Alpha, Additive };

struct SpriteDef;
class Camera;
class GameObject;
class RenderSystem;
class TextEngine;

// A sprite resolved for drawing: its atlas texture and the corners of its picture there.
struct SpriteFrame {
    SDL_Texture* texture = nullptr;
    Vec2 uv0{0, 0}, uv1{0, 0};  // top-left and bottom-right texture coordinates
    const SpriteDef* def = nullptr;
    explicit operator bool() const { return texture != nullptr && def != nullptr; }
};

// How a sprite fills a local rectangle (y up, lo = bottom-left, hi = top-right).
struct SpriteQuad {
    Vec2 lo{0, 0}, hi{1, 1};
    Color tint = Color::white();
    bool flipX = false, flipY = false;
    float fill = 1;
    FillMethod method = FillMethod::Horizontal;
    bool sliced = true;  // use the sprite's border slices when it has them
};

class Renderer {
public:
    // SDL's OpenGL ES 2 renderer (its OpenGL one where ES 2 is missing); SDL's software renderer
    // when no GL context can be made (one log line says why). Null (with an error line) on failure.
    // The environment variable TUMBLEDOLL_RENDERER=software skips GL.
    static std::unique_ptr<Renderer> createForWindow(SDL_Window* window);
    // w x h pixels with no display: GL on SDL's offscreen video driver (EGL without a display)
    // into a target texture, or the software renderer on an RGBA surface when GL is missing.
    static std::unique_ptr<Renderer> createHeadless(int w, int h);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer in use (the last one made that is still alive), or null.
    static Renderer* current();

    int width() const;  // output size in pixels
    int height() const;

    // ---- screen-space drawing for the UI layer, in the order called ----
    // rotationDeg turns counter-clockwise as seen, about the rectangle's centre. Filled
    // sprites grow from the left (Horizontal), the bottom (Vertical) or clockwise from
    // twelve o'clock (Radial360).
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

    // ---- lower level, for the engine's renderers ----
    // The sprite rasterised for `pixelScale` screen pixels per reference pixel.
    SpriteFrame spriteFrame(const std::string& name, float pixelScale);
    SpriteFrame spriteFrame(const SpriteDef& def, float pixelScale);
    // A frame of plain white for solid colours.
    SpriteFrame whiteFrame();
    void drawSpriteFrame(const SpriteFrame& f, const Affine2& localToScreen, const SpriteQuad& q,
                         BlendMode blend = BlendMode::Alpha);
    // Text laid out in a local box (pixels, y down) mapped to the screen by `localToScreen`.
    void drawTextTransformed(std::string_view utf8, const Rect& box, const TextStyle& s, const Affine2& localToScreen);
    // Triangles in screen pixels; consecutive calls with the same texture and blend share one draw call.
    void submit(SDL_Texture* tex, const SDL_Vertex* v, int vertexCount, const int* indices, int indexCount,
                BlendMode blend = BlendMode::Alpha);
    // One quad (corners in order around it, triangles 0-1-2 and 0-2-3).
    void submitQuad(SDL_Texture* tex, const SDL_Vertex corners[4], BlendMode blend = BlendMode::Alpha);
    // Sends the pending triangles to SDL.
    void flush();
    // Sees every draw call as it goes to SDL (benchmarks replay the exact triangles); null stops it.
    using SubmissionSink = std::function<void(SDL_Texture*, BlendMode, const SDL_Vertex*, int, const int*, int)>;
    void recordSubmissions(SubmissionSink sink);
    // Off: draw calls go to the sink only, never to SDL (benchmarks time the game's own share).
    void setBackendEnabled(bool on);
    // A window draws a frame only when its picture differs from the last one drawn (the
    // splash, a menu at rest): identical frames are built and hashed but never reach the GPU,
    // so a still screen costs a phone's battery almost nothing. On for windows.
    void setDrawOnChange(bool on);
    bool drawsOnChange() const;
    // Frames built but not drawn since the renderer was made.
    int64_t framesSkipped() const;
    // Draw calls sent in the current frame so far (and in the last whole frame), and triangles.
    int drawCallsThisFrame() const;
    int drawCallsLastFrame() const;
    int trianglesLastFrame() const;

    // ---- frames ----
    // On request, a frame of the world is drawn only after requestFrame() (headless runs:
    // simulation goes on, pixels are made only when a screenshot or capture needs them).
    // Otherwise (the default, and always in a window) every frame is drawn.
    void setDrawOnRequest(bool on);
    bool drawsOnRequest() const;
    // The next frame of the world is drawn.
    void requestFrame();
    // Whether the last frame of the world was drawn (so readFrame() shows the world as it is).
    bool frameIsCurrent() const;
    // RenderSystem asks once a frame: whether to draw this one (uses up a request).
    bool takeFrameRequest();
    // Starts a frame: clears the output and resets clipping. RenderSystem calls these. A window
    // without area (minimised, 0 x 0) skips the frame: nothing is drawn until it has one.
    void beginFrame();
    // Draws every enabled camera (by depth) with its renderers, then the overlays.
    void drawScene();
    // Finishes the frame and shows it (a window) or leaves it on the surface (headless).
    void endFrame();
    // Draws one camera into the current target (as a part of drawScene or a capture).
    void drawCamera(Camera& cam);

    // ---- pixels ----
    // The current frame as drawn so far (the last finished one between frames); empty, with an
    // error line, when no frame has been drawn yet or its pixels were lost.
    Image readFrame();
    // One camera rendered off-screen into w x h pixels (the camera's aspect follows).
    Image renderCamera(Camera& cam, int w, int h);
    // An object tree's own renderers (a template or a live object, nothing else), framed to
    // fit w x h with `margin` (a fraction of the picture) on every side. Templates are drawn
    // as they are, without being copied, so no component of theirs wakes up.
    Image renderObject(const GameObject& root, int w, int h, Color background = Color::clear(), float margin = 0.05f);

    SDL_Renderer* sdl() const;
    bool headless() const;
    bool software() const;              // SDL's software renderer (the fallback)
    const std::string& backendName() const;  // SDL's name: "opengles2", "opengl", "software"
    int maxTextureSize() const;         // the largest capture or texture side
    // Glyph and font machinery (Text.cpp).
    TextEngine& text();

    struct Impl;

private:
    // Draws into a fresh w x h target cleared to `background` and reads it back.
    Image drawOffscreen(int w, int h, Color background, const char* failure, const std::function<void()>& draw);
    void addSoftwareTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth);
    // Acts on a lost context SDL reported: textures are made again.
    void recoverFromReset();
    Renderer();
    std::unique_ptr<Impl> impl_;
};

}  // namespace td
