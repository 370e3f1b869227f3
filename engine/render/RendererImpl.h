#pragma once
// The renderer's own state, shared by its three source files: the backend (Renderer.cpp:
// creating the SDL renderer, frames, lost contexts), the batching of triangles and the
// drawing calls built on it (RendererBatching.cpp), and reading pixels back and drawing
// off-screen (RendererCapture.cpp). Nothing outside engine/render includes this.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Atlas.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextEngine.h"

namespace td {

class Drawable;

inline SDL_Color toSdl(Color c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(finiteOr(v, 0), 0.0f, 1.0f) * 255)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

struct Renderer::Impl {
    SDL_Renderer* sdl = nullptr;
    SDL_Window* window = nullptr;       // the game window (drawn into, shown at the end of a frame)
    SDL_Window* ownedWindow = nullptr;  // headless GL: a hidden window holding the context
    bool ownsVideo = false;             // started SDL's video for ownedWindow
    SDL_Surface* surface = nullptr;     // headless software fallback
    SDL_Texture* frame = nullptr;       // GL: the frame is drawn here (then shown in a window)
    int frameW = 0, frameH = 0;
    int outW = 0, outH = 0;             // headless output size
    std::string backend;                // "opengles2", "opengl", "software"
    int maxTexture = 16384;

    // Frames: drawn on request only when `onRequest` (headless runs); see requestFrame().
    bool onRequest = false;
    bool wanted = false;
    bool drawing = false;      // between a begun frame and its end, or in an off-screen draw
    bool haveFrame = false;    // a finished frame is there to read
    bool skipped = false;      // the last frame of the world was not drawn
    bool reportedNoArea = false;
    std::atomic<int> reset{0};  // 1: target textures lost, 2: every texture lost
    // Frames drawn only when the picture changes (windows): every frame's triangles are
    // hashed; after two identical frames the next ones are built without reaching the GPU
    // (`dry`) until one differs, which the frame after it draws. A window that was exposed
    // or resized draws at once.
    bool drawOnChange = false;
    bool dry = false;
    std::atomic<bool> exposed{true};
    uint64_t frameHash = 0, lastHash = 0;
    int sameFrames = 0;
    int64_t framesSkipped = 0;
    bool reachesBackend() const { return toBackend && !dry; }
    void hash(const void* data, size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        uint64_t h = frameHash;
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
        frameHash = h;
    }
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<TextEngine> text;
    std::unique_ptr<RenderSystem> system;

    struct Level {
        Atlas::Region region;
        uint64_t generation = 0;
    };
    struct SpriteCache {
        uint64_t version = 0;
        uint64_t artHash = 0;  // of the vector art, for the on-disk raster cache
        std::unordered_map<int, Level> levels;
    };
    std::unordered_map<std::string, SpriteCache> sprites;

    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    SDL_Texture* batchTex = nullptr;
    BlendMode batchBlend = BlendMode::Alpha;

    std::vector<SDL_Rect> clips;
    struct Overlay {
        OverlayId id;
        int order;
        std::function<void(Renderer&)> draw;
    };
    std::vector<Overlay> overlays;
    OverlayId nextOverlay = 1;
    int drawCalls = 0, drawCallsLast = 0;
    int triangles = 0, trianglesLast = 0;
    bool software = false;
    SubmissionSink sink;
    std::vector<Camera*> cameras;
    std::vector<std::pair<int, OverlayId>> overlayOrder;
    std::vector<std::vector<Drawable*>> drawLists;
    int cameraDepth = 0;
    bool toBackend = true;

    void applyClip() {
        if (clips.empty())
            SDL_RenderSetClipRect(sdl, nullptr);
        else
            SDL_RenderSetClipRect(sdl, &clips.back());
    }
};

}  // namespace td
