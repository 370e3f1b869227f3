/*
 * Draws the world through SDL by collecting triangles into one batch, which is sent when the
 * texture, blend mode, clip or target changes. A frame runs beginFrame, drawScene and endFrame in
 * that order; the system registered with the world calls them, the last one after the
 * immediate-mode pass. Sprites and text share an atlas that can be started over, so cached sprite
 * regions carry the atlas generation they belong to. On GL the picture is built in a target
 * texture, which is copied to the window or read back. Triangles submitted while neither a frame
 * nor an off-screen picture is open are dropped.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <link.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/render/Atlas.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/RasterCache.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/TextEngine.h"

namespace td {

namespace {

// Plain pointers, owned elsewhere: ~Renderer takes its entry out before the system is destroyed.
struct Live {
    Renderer* renderer;
    EngineSystem* system;
};
// In order of creation, so the last entry is what Renderer::current() returns.
std::vector<Live>& alive() {
    static std::vector<Live> v;
    return v;
}

// Sprites are rasterised at scales 2^(level/2): a draw takes the first level at or above what
// it needs, so a picture is never magnified and never shrunk by more than a factor 1.41.
constexpr int kMinLevel = -12;
// At the ends the scales are 2^-6 = 1/64 and 2^4 = 16.
constexpr int kMaxLevel = 8;
float levelScale(int level) { return std::exp2(static_cast<float>(level) * 0.5f); }

// finiteOr comes before the clamp because std::clamp lets NaN through. A channel of 0.5 becomes
// 127.5 and rounds to 128.
SDL_Color toSdl(Color c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(finiteOr(v, 0), 0.0f, 1.0f) * 255)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// Needed beside the size tests in the callers: a comparison such as `r.w <= 0` is false for NaN,
// so such a rectangle would get past them.
bool finiteRect(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

void initLibraries() {
    static bool done = false;
    if (done) return;
    // Set before anything is tried, so a library that fails is reported once and the reset hook
    // below is added once. The program goes on without text or PNG.
    done = true;
    if (!TTF_WasInit() && TTF_Init() != 0) log::error(std::string("Text is unavailable: ") + TTF_GetError());
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) log::error(std::string("PNG is unavailable: ") + IMG_GetError());
    World::resetHooks().push_back([] {
        // The world forgets its systems on reset; renderers that are still alive keep drawing.
        for (const Live& l : alive()) World::get().addSystem(l.system);
    });
}

}  // namespace

void RenderSystem::render() {
    // When no frame is wanted, `drawing` stays false from the last endFrame(), so whatever the GUI
    // pass submits is dropped and afterGUI() presents nothing.
    if (!renderer_.takeFrameRequest()) return;
    renderer_.beginFrame();
    renderer_.drawScene();
}

// Kept apart from render() so that what is drawn between the two calls still lands in the open
// frame.
void RenderSystem::afterGUI() { renderer_.endFrame(); }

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
    // One-shot: takeFrameRequest() clears it, so several requests before a frame give one frame.
    bool wanted = false;
    bool drawing = false;      // between a begun frame and its end, or in an off-screen draw
    bool haveFrame = false;    // a finished frame is there to read
    bool skipped = false;      // the last frame of the world was not drawn
    bool reportedNoArea = false;
    // Atomic because SDL runs event watches on whichever thread posts the event.
    std::atomic<int> reset{0};  // 1: target textures lost, 2: every texture lost
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<TextEngine> text;
    std::unique_ptr<RenderSystem> system;

    // A region is valid while `generation` equals the atlas's own; after the atlas starts over,
    // the place may hold another picture.
    struct Level {
        Atlas::Region region;
        uint64_t generation = 0;
    };
    // Kept under the sprite's name. `version` is that of the SpriteDef the levels were made from;
    // a different one empties them. The map's key is the raster level, or INT_MIN for an image
    // sprite.
    struct SpriteCache {
        uint64_t version = 0;
        uint64_t artHash = 0;  // of the vector art, for the on-disk raster cache
        std::unordered_map<int, Level> levels;
    };
    std::unordered_map<std::string, SpriteCache> sprites;

    // The pending batch. Indices count from the start of `verts`, and all of it shares batchTex
    // and batchBlend.
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    SDL_Texture* batchTex = nullptr;
    BlendMode batchBlend = BlendMode::Alpha;

    // Each entry is already cut to the one below it, so the last one alone is the clip in force.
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
    // This list, overlayOrder and drawLists are members so that their memory is reused from frame
    // to frame.
    std::vector<Camera*> cameras;
    std::vector<std::pair<int, OverlayId>> overlayOrder;
    std::vector<std::vector<Drawable*>> drawLists;
    int cameraDepth = 0;
    // When off, batches still reach the sink and the counters, but flush() and endFrame() hand
    // nothing to SDL.
    bool toBackend = true;

    // Has to be called again after a change of render target, since SDL does not carry the clip
    // from one target to another.
    void applyClip() {
        if (clips.empty())
            SDL_RenderSetClipRect(sdl, nullptr);
        else
            SDL_RenderSetClipRect(sdl, &clips.back());
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

namespace {

// SDL posts these when the GL context loses its targets or every texture (a reset driver, a
// phone's context loss); they are acted on at the start of the next frame.
int SDLCALL watchResets(void* userdata, SDL_Event* e) {
    auto* flag = static_cast<std::atomic<int>*>(userdata);
    // A lost device outranks lost targets: a 2 still waiting is not lowered to 1, because the
    // larger repair makes the textures anew.
    if (e->type == SDL_RENDER_DEVICE_RESET) flag->store(2);
    else if (e->type == SDL_RENDER_TARGETS_RESET && flag->load() < 1) flag->store(1);
    return 1;
}

std::string glDescription() {
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up at run time through SDL, so the engine needs no GL library at link time. Works
    // once a renderer has made its context current; without one the result is empty.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString || !SDL_GL_GetCurrentContext()) return {};
    const unsigned char* renderer = getString(0x1F01);  // GL_RENDERER
    const unsigned char* version = getString(0x1F02);   // GL_VERSION
    std::string out;
    if (renderer) out += reinterpret_cast<const char*>(renderer);
    if (version) out += std::string(out.empty() ? "" : ", ") + reinterpret_cast<const char*>(version);
    return out;
}

// Keeps the GL driver's libraries loaded once a GL renderer has been made: another renderer
// later in the run (captures, tests) does not load Mesa again, and leak checkers can still
// name the driver's own allocations at exit.
void pinGlDriver() {
    static bool done = false;
    if (done) return;
    done = true;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program is listed with an empty name, which matches none of the parts
            // below.
            const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            for (const char* part : {"_dri.so", "/libEGL", "/libGL", "/libGLES", "/libglapi", "/libgallium", "/libLLVM"})
                if (path.find(part) != std::string_view::npos) {
                    // RTLD_NOLOAD finds a library that is already loaded and loads nothing new;
                    // RTLD_NODELETE then keeps it in memory for good, so the returned handle need
                    // not be kept.
                    dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
                    break;
                }
            // Zero tells dl_iterate_phdr to go on to the next library.
            return 0;
        },
        nullptr);
}

// The index depends on how SDL was built, hence the search by name. A result of -1 must not go on
// to SDL_CreateRenderer, where it means "any driver that fits"; createGlRenderer() tests for it.
int driverIndex(const char* name) {
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string_view(info.name) == name) return i;
    }
    return -1;
}

// SDL's OpenGL ES 2 renderer, else its desktop OpenGL one; null with the reason in `why`.
SDL_Renderer* createGlRenderer(SDL_Window* window, std::string& why) {
    for (const char* name : {"opengles2", "opengl"}) {
        const int index = driverIndex(name);
        if (index < 0) continue;
        // Target textures are required because the frame and the off-screen pictures are drawn
        // into them.
        if (SDL_Renderer* r = SDL_CreateRenderer(window, index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)) {
            pinGlDriver();
            return r;
        }
        // Reasons are strung together, one per driver that failed, as in "opengles2: ...; opengl:
        // ...". `why` should come in empty, or the test after the loop does not see that both
        // drivers were missing.
        why += std::string(why.empty() ? "" : "; ") + name + ": " + SDL_GetError();
    }
    if (why.empty()) why = "this SDL has no OpenGL renderer";
    return nullptr;
}

// What the environment asks for: TUMBLEDOLL_RENDERER=software skips GL (comparisons, debugging).
bool softwareRequested() {
    const char* v = SDL_getenv("TUMBLEDOLL_RENDERER");
    return v && std::string_view(v) == "software";
}

// Shared last step of both create functions; impl.sdl must exist. The atlas comes before the text
// engine, which keeps to it, and the system is registered once both are there to be drawn with.
void setUp(Renderer& r, Renderer::Impl& impl) {
    // Geometry without a texture takes the renderer's own blend mode; textured batches take the
    // texture's, set in flush().
    SDL_SetRenderDrawBlendMode(impl.sdl, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(impl.sdl, &info) == 0) {
        // Taken from what SDL reports, not from what was asked for, since submit() and
        // submitQuad() choose their software paths by it.
        impl.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        impl.backend = info.name;
        // A renderer that reports 0 sets no limit of its own, and the default in Impl stays.
        if (info.max_texture_width > 0 && info.max_texture_height > 0)
            impl.maxTexture = std::min(info.max_texture_width, info.max_texture_height);
    }
    impl.atlas = std::make_unique<Atlas>(impl.sdl, 6);
    // Queued vertices hold texture coordinates into the pages about to be cleared, so they have to
    // be drawn first.
    impl.atlas->beforeClear = [&r] { r.flush(); };
    impl.text = std::make_unique<TextEngine>(r, *impl.atlas);
    impl.system = std::make_unique<RenderSystem>(r);
    World::get().addSystem(impl.system.get());
    alive().push_back({&r, impl.system.get()});
    // SDL keeps the address of `reset`. Impl sits on the heap and does not move, and the
    // destructor removes the watch before Impl goes.
    if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_AddEventWatch(watchResets, &impl.reset);
}

}  // namespace

// Tries GL first and then SDL's software renderer on the same window. Null when there is no window
// or both fail; the half-made Renderer is then destroyed, which is why the destructor tests its
// pointers.
std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window) {
    initLibraries();
    if (!window) {
        log::error("No window to render into");
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    Impl& m = *r->impl_;
    m.window = window;
    std::string why = softwareRequested() ? "TUMBLEDOLL_RENDERER=software" : "";
    if (!softwareRequested()) m.sdl = createGlRenderer(window, why);
    if (m.sdl) {
        // Asked after the renderer exists, because the strings come from its GL context.
        const std::string gl = glDescription();
        SDL_RendererInfo info;
        SDL_GetRendererInfo(m.sdl, &info);
        log::info(std::string("Renderer: ") + info.name + (gl.empty() ? "" : " (" + gl + ")"));
    } else {
        m.sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!m.sdl) {
            log::error(std::string("Cannot create a renderer: ") + SDL_GetError());
            return nullptr;
        }
        log::info("Renderer: software, no GL context (" + why + ")");
    }
    setUp(*r, m);
    return r;
}

namespace {

// A hidden window with a GL context: on SDL's offscreen driver (EGL, no display) when video
// is not running yet, else on the running driver.
SDL_Window* headlessGlWindow(int w, int h, bool& ownsVideo, std::string& why) {
    ownsVideo = false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // The override holds for this one initialisation and is reset right after, so a later
        // start of the video system picks its driver in the usual way.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        const int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (rc != 0) {
            why = std::string("offscreen video: ") + SDL_GetError();
            return nullptr;
        }
        ownsVideo = true;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // Here video was already running, started by someone else, and its driver has to be used as it
    // is.
    if (driver && std::string_view(driver) == "dummy") {
        why = "the dummy video driver has no GL";
    } else if (SDL_Window* win = SDL_CreateWindow("Tumbledoll headless", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
        return win;
    } else {
        why = std::string("hidden GL window: ") + SDL_GetError();
    }
    // Shut down only if this call started it; a driver the program uses is left running.
    if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo = false;
    return nullptr;
}

}  // namespace

// Falls back in steps: a GL context on a hidden window with a target texture for the frame, then a
// software renderer on a plain surface. Sizes are clamped rather than refused, so a width of 0
// becomes 1 and 10000 becomes 8192.
std::unique_ptr<Renderer> Renderer::createHeadless(int w, int h) {
    initLibraries();
    std::unique_ptr<Renderer> r(new Renderer());
    Impl& m = *r->impl_;
    m.outW = std::clamp(w, 1, 8192);
    m.outH = std::clamp(h, 1, 8192);
    std::string why = "TUMBLEDOLL_RENDERER=software";
    if (!softwareRequested()) {
        why.clear();
        m.ownedWindow = headlessGlWindow(m.outW, m.outH, m.ownsVideo, why);
        if (m.ownedWindow) m.sdl = createGlRenderer(m.ownedWindow, why);
        if (m.sdl) {
            // The frame lives in a target texture of exactly the asked size.
            m.frame = SDL_CreateTexture(m.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, m.outW, m.outH);
            // GL without a frame texture is of no use here, so the renderer is dropped and the
            // software path below takes over.
            if (!m.frame) {
                why = std::string("frame texture: ") + SDL_GetError();
                SDL_DestroyRenderer(m.sdl);
                m.sdl = nullptr;
            } else {
                m.frameW = m.outW;
                m.frameH = m.outH;
            }
        }
        if (!m.sdl) {
            // Undone in the reverse order of making: the renderer is gone already, then the
            // window, then the video system. The fields are cleared so that the destructor does
            // not free them a second time.
            if (m.ownedWindow) SDL_DestroyWindow(m.ownedWindow);
            m.ownedWindow = nullptr;
            if (m.ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
            m.ownsVideo = false;
        } else {
            const std::string gl = glDescription();
            SDL_RendererInfo info;
            SDL_GetRendererInfo(m.sdl, &info);
            log::info(std::string("Renderer: ") + info.name + " headless" + (gl.empty() ? "" : " (" + gl + ")"));
        }
    }
    if (!m.sdl) {
        // The surface is the frame itself: readFrame() reads it through the renderer, and `frame`
        // stays null.
        m.surface = SDL_CreateRGBSurfaceWithFormat(0, m.outW, m.outH, 32, SDL_PIXELFORMAT_RGBA32);
        if (m.surface) m.sdl = SDL_CreateSoftwareRenderer(m.surface);
        if (!m.sdl) {
            log::error(std::string("Cannot create a headless renderer: ") + SDL_GetError());
            if (m.surface) SDL_FreeSurface(m.surface);
            m.surface = nullptr;
            return nullptr;
        }
        log::info("Renderer: software headless, no GL context (" + why + ")");
    }
    setUp(*r, m);
    return r;
}

// Leaves the shared list, the event watch and the world first, so that none of them reaches a
// renderer being torn down. Then the text engine goes before the atlas it uses, both before the
// SDL renderer their textures belong to, and the window and video system last. Members may be null
// after a failed creation.
Renderer::~Renderer() {
    auto& v = alive();
    v.erase(std::remove_if(v.begin(), v.end(), [this](const Live& l) { return l.renderer == this; }), v.end());
    SDL_DelEventWatch(watchResets, &impl_->reset);
    if (impl_->system) World::get().removeSystem(impl_->system.get());
    impl_->text.reset();
    impl_->atlas.reset();
    if (impl_->frame) SDL_DestroyTexture(impl_->frame);
    if (impl_->sdl) SDL_DestroyRenderer(impl_->sdl);
    if (impl_->surface) SDL_FreeSurface(impl_->surface);
    if (impl_->ownedWindow) SDL_DestroyWindow(impl_->ownedWindow);
    if (impl_->ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Renderer* Renderer::current() { return alive().empty() ? nullptr : alive().back().renderer; }

// For a window this is the drawable size in pixels. While SDL reports none, the size of the last
// frame texture stands in for it.
int Renderer::width() const {
    if (!impl_->window) return impl_->outW;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->sdl, &w, &h);
    return w > 0 ? w : impl_->frameW;
}

int Renderer::height() const {
    if (!impl_->window) return impl_->outH;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->sdl, &w, &h);
    return h > 0 ? h : impl_->frameH;
}

SDL_Renderer* Renderer::sdl() const { return impl_->sdl; }
bool Renderer::headless() const { return impl_->window == nullptr; }
bool Renderer::software() const { return impl_->software; }
const std::string& Renderer::backendName() const { return impl_->backend; }
int Renderer::maxTextureSize() const { return impl_->maxTexture; }
void Renderer::setDrawOnRequest(bool on) { impl_->onRequest = on; }
bool Renderer::drawsOnRequest() const { return impl_->onRequest; }
void Renderer::requestFrame() { impl_->wanted = true; }
// Turns false when a frame is skipped, though readFrame() can still return the older picture.
bool Renderer::frameIsCurrent() const { return impl_->haveFrame && !impl_->skipped; }
TextEngine& Renderer::text() { return *impl_->text; }
void Renderer::recordSubmissions(SubmissionSink sink) { impl_->sink = std::move(sink); }
void Renderer::setBackendEnabled(bool on) { impl_->toBackend = on; }
int Renderer::drawCallsThisFrame() const { return impl_->drawCalls; }
int Renderer::drawCallsLastFrame() const { return impl_->drawCallsLast; }
int Renderer::trianglesLastFrame() const { return impl_->trianglesLast; }

// ---------------- batching ----------------

void Renderer::submit(SDL_Texture* tex, const SDL_Vertex* v, int vertexCount, const int* indices, int indexCount,
                      BlendMode blend) {
    Impl& m = *impl_;
    // Outside a frame there is no target to draw into, and beginFrame() would throw the vertices
    // away in any case.
    if (vertexCount <= 0 || !m.drawing) return;
    // The limit is tested before adding: with 59,998 vertices waiting, a quad would make 60,002,
    // so the batch is sent first.
    if (tex != m.batchTex || blend != m.batchBlend || m.verts.size() + vertexCount > 60000) {
        flush();
        m.batchTex = tex;
        m.batchBlend = blend;
    }
    if (m.software) {
        // SDL's software rasteriser reads outside the texture on very large triangles; smaller
        // pieces of the same (affine) mapping draw identically and safely.
        auto at = [&](int i) -> const SDL_Vertex& {
            // An index out of range stands for the first vertex, as in the indexed path below.
            int k = indices ? indices[i] : i;
            return v[k >= 0 && k < vertexCount ? k : 0];
        };
        const int n = indices ? indexCount : vertexCount;
        // One or two indices left over at the end make no triangle and are ignored.
        for (int i = 0; i + 2 < n; i += 3) addSoftwareTriangle(at(i), at(i + 1), at(i + 2), 0);
        return;
    }
    // The caller's indices start at 0 and are moved to where its vertices land: with 8 vertices
    // waiting, 0 1 2 0 2 3 becomes 8 9 10 8 10 11.
    const int base = static_cast<int>(m.verts.size());
    m.verts.insert(m.verts.end(), v, v + vertexCount);
    if (indices) {
        // A bad index is replaced rather than dropped, so the groups of three after it stay in
        // step.
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] >= 0 && indices[i] < vertexCount) m.indices.push_back(base + indices[i]);
            else m.indices.push_back(base);
    } else {
        for (int i = 0; i < vertexCount; ++i) m.indices.push_back(base + i);
    }
}

// Halves the longest side again and again until no side is over 256 pixels. A right triangle with
// legs of 512 has a longest side of 724; three rounds of halving bring that to 512, 362 and 256,
// which makes 8 pieces. The depth limit caps one triangle at 2^10 pieces, however large it is.
void Renderer::addSoftwareTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth) {
    constexpr float kMaxSide = 256;
    // Squared lengths are enough for comparing and save the square roots.
    auto d2 = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        const float dx = p.position.x - q.position.x, dy = p.position.y - q.position.y;
        return dx * dx + dy * dy;
    };
    const float ab = d2(a, b), bc = d2(b, c), ca = d2(c, a);
    const float longest = std::max({ab, bc, ca});
    if (longest > kMaxSide * kMaxSide && depth < 10) {
        auto mid = [](const SDL_Vertex& p, const SDL_Vertex& q) {
            SDL_Vertex m;
            m.position = {(p.position.x + q.position.x) * 0.5f, (p.position.y + q.position.y) * 0.5f};
            m.tex_coord = {(p.tex_coord.x + q.tex_coord.x) * 0.5f, (p.tex_coord.y + q.tex_coord.y) * 0.5f};
            m.color = {static_cast<Uint8>((p.color.r + q.color.r) / 2), static_cast<Uint8>((p.color.g + q.color.g) / 2),
                       static_cast<Uint8>((p.color.b + q.color.b) / 2), static_cast<Uint8>((p.color.a + q.color.a) / 2)};
            return m;
        };
        // In each case the midpoint takes the place of one end of the split side, so both halves
        // keep the winding of the original.
        if (longest == ab) {
            SDL_Vertex m = mid(a, b);
            addSoftwareTriangle(a, m, c, depth + 1);
            addSoftwareTriangle(m, b, c, depth + 1);
        } else if (longest == bc) {
            SDL_Vertex m = mid(b, c);
            addSoftwareTriangle(a, b, m, depth + 1);
            addSoftwareTriangle(a, m, c, depth + 1);
        } else {
            SDL_Vertex m = mid(c, a);
            addSoftwareTriangle(a, b, m, depth + 1);
            addSoftwareTriangle(m, b, c, depth + 1);
        }
        return;
    }
    Impl& m = *impl_;
    const int base = static_cast<int>(m.verts.size());
    m.verts.push_back(a);
    m.verts.push_back(b);
    m.verts.push_back(c);
    m.indices.push_back(base);
    m.indices.push_back(base + 1);
    m.indices.push_back(base + 2);
}

// The corners must go round the quad, with c[0] and c[2] opposite each other; the two triangles
// and the centre below rely on it.
void Renderer::submitQuad(SDL_Texture* tex, const SDL_Vertex c[4], BlendMode blend) {
    // SDL's software renderer takes a quad whose sides are level but whose picture is turned a
    // quarter for a plain unturned copy; four triangles around the centre keep it honest.
    const float dx01 = std::abs(c[1].position.x - c[0].position.x), dy01 = std::abs(c[1].position.y - c[0].position.y);
    const float dx12 = std::abs(c[2].position.x - c[1].position.x), dy12 = std::abs(c[2].position.y - c[1].position.y);
    // True when side 0-1 runs straight up or down and side 1-2 straight across.
    const bool quarterTurned = dx01 <= 1e-3f * dy01 && dy12 <= 1e-3f * dx12;
    if (impl_->software && quarterTurned) {
        // The fifth vertex begins as a copy and is then overwritten with the centre, the middle of
        // the diagonal from c[0] to c[2].
        SDL_Vertex v[5] = {c[0], c[1], c[2], c[3], c[0]};
        SDL_Vertex& m = v[4];
        m.position = {(c[0].position.x + c[2].position.x) * 0.5f, (c[0].position.y + c[2].position.y) * 0.5f};
        m.tex_coord = {(c[0].tex_coord.x + c[2].tex_coord.x) * 0.5f, (c[0].tex_coord.y + c[2].tex_coord.y) * 0.5f};
        // Taken from one corner because the quads built here have a single colour.
        m.color = c[0].color;
        const int idx[12] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
        submit(tex, v, 5, idx, 12, blend);
        return;
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    submit(tex, c, 4, idx, 6, blend);
}

// Sends the batch as one draw call and empties it. Needed before anything that changes SDL's state
// or draws directly, since queued triangles belong to the old clip, target and blend mode.
void Renderer::flush() {
    Impl& m = *impl_;
    if (m.indices.empty()) {
        m.verts.clear();
        return;
    }
    if (m.batchTex && m.toBackend)
        SDL_SetTextureBlendMode(m.batchTex, m.batchBlend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (m.toBackend)
        SDL_RenderGeometry(m.sdl, m.batchTex, m.verts.data(), static_cast<int>(m.verts.size()), m.indices.data(),
                           static_cast<int>(m.indices.size()));
    // The sink gets pointers into the batch, which is cleared below, so it has to copy what it
    // wants to keep.
    if (m.sink)
        m.sink(m.batchTex, m.batchBlend, m.verts.data(), static_cast<int>(m.verts.size()), m.indices.data(),
               static_cast<int>(m.indices.size()));
    // The blend mode is stored on the texture, so additive drawing is undone for whoever uses the
    // texture next.
    if (m.toBackend && m.batchTex && m.batchBlend != BlendMode::Alpha) SDL_SetTextureBlendMode(m.batchTex, SDL_BLENDMODE_BLEND);
    ++m.drawCalls;
    m.triangles += static_cast<int>(m.indices.size() / 3);
    m.verts.clear();
    m.indices.clear();
}

// ---------------- sprites ----------------

SpriteFrame Renderer::whiteFrame() {
    Atlas::Region w = impl_->atlas->white();
    // Static because the returned frame points at it, and the frame outlives this call.
    static const SpriteDef plain = [] {
        SpriteDef d;
        d.name = "";
        d.size = {4, 4};
        return d;
    }();
    return {w.texture, w.uv0, w.uv1, &plain};
}

SpriteFrame Renderer::spriteFrame(const std::string& name, float pixelScale) {
    const SpriteDef* def = SpriteLibrary::get().find(name);
    // An unknown name gives an empty frame, which drawSpriteFrame() skips.
    if (!def) return {};
    return spriteFrame(*def, pixelScale);
}

// Finds the sprite's picture in the atlas at a fitting resolution, and makes and stores it if it
// is missing. `pixelScale` is the number of pixels wanted per unit of def.size. The frame points
// to `def`, so that must live as long as the frame is used.
SpriteFrame Renderer::spriteFrame(const SpriteDef& def, float pixelScale) {
    Impl& m = *impl_;
    Impl::SpriteCache& cache = m.sprites[def.name];
    // The hash is worked out here, once per version, because it walks every shape; later levels
    // reuse it.
    if (cache.version != def.version) {
        cache.levels.clear();
        cache.version = def.version;
        cache.artHash = def.art ? raster_cache::contentHash(*def.art) : 0;
    }
    int level = INT_MIN;  // images have one resolution: their own
    float scale = 1;
    if (!def.image) {
        if (!std::isfinite(pixelScale) || pixelScale <= 0) pixelScale = 1;
        // Twice the logarithm, because a level is half a power of two. A scale of 3 gives 3.17, so
        // level 4 and a picture at 4x. The small subtraction keeps rounding noise in an exact fit,
        // say 2.00001 for a scale of 2, from taking the next larger level.
        level = std::clamp(static_cast<int>(std::ceil(2.0f * std::log2(pixelScale) - 1e-3f)), kMinLevel, kMaxLevel);
        // A picture too large for an atlas page is made smaller and then magnified. With a page of
        // 1024, a 300-unit sprite at level 4 would need 1200 pixels; level 3 needs 849 and fits.
        const float biggest = std::max(def.size.x, def.size.y);
        while (level > kMinLevel && biggest * levelScale(level) > static_cast<float>(m.atlas->pageSize() - 2)) --level;
        scale = levelScale(level);
    }
    const uint64_t gen = m.atlas->generation();
    auto it = cache.levels.find(level);
    // Made again when the level is new, when the atlas has started over since, or when the last
    // attempt left no texture.
    if (it == cache.levels.end() || it->second.generation != gen || !it->second.region.texture) {
        // Copied out because `cache` may refer to an entry that no longer exists once the add
        // returns.
        const uint64_t artHash = cache.artHash;
        Atlas::Region region = def.image ? m.atlas->add(*def.image)
                                         : m.atlas->add(raster_cache::rasterise(*def.art, artHash, scale));
        // The add may have started the atlas over; the map entry is looked up again.
        Impl::SpriteCache& c = m.sprites[def.name];
        c.version = def.version;
        c.artHash = artHash;
        // The generation is read after the add, which may have raised it; `gen` from above could
        // mark the new region as stale at once.
        c.levels[level] = {region, m.atlas->generation()};
        return {region.texture, region.uv0, region.uv1, &def};
    }
    return {it->second.region.texture, it->second.region.uv0, it->second.region.uv1, &def};
}

namespace {

struct Quad {
    Vec2 p0, p1;    // local corners (lo, hi), y up
    Vec2 t0, t1;    // texture coordinates at p0 and p1
};

// Keeps the part of q within [lo, hi] on one axis, texture coordinates following.
bool clipQuad(Quad& q, int axis, float lo, float hi) {
    const float a = q.p0[axis], b = q.p1[axis];
    // Drops cells without extent, such as an empty middle slice, and keeps the divisions below
    // from dividing by zero.
    if (b <= a) return false;
    const float ca = std::max(a, lo), cb = std::min(b, hi);
    if (cb <= ca) return false;
    const float ta = q.t0[axis], tb = q.t1[axis];
    // Cutting a quad of 0 to 10 with coordinates 0 to 1 at hi = 4 leaves 0 to 4 with 0 to 0.4.
    // Both results come from the saved ta and tb, since t0 is overwritten first.
    q.t0[axis] = ta + (tb - ta) * (ca - a) / (b - a);
    q.t1[axis] = ta + (tb - ta) * (cb - a) / (b - a);
    q.p0[axis] = ca;
    q.p1[axis] = cb;
    return true;
}

}  // namespace

// Draws the rectangle q.lo to q.hi, with y up, through `xf` into pixels. A partly filled radial
// sprite becomes a fan; anything else becomes one cell or nine, each cut to the filled part.
void Renderer::drawSpriteFrame(const SpriteFrame& f, const Affine2& xf, const SpriteQuad& q, BlendMode blend) {
    if (!f) return;
    const SpriteDef& def = *f.def;
    // Written as a negated test so that a NaN alpha also ends here; the size test below works the
    // same way.
    if (!(q.tint.a > 0)) return;
    const Vec2 lo = q.lo, hi = q.hi;
    const Vec2 size = hi - lo;
    if (!(size.x > 0) || !(size.y > 0) || !isFinite(lo) || !isFinite(hi)) return;
    const float fill = std::clamp(finiteOr(q.fill, 1), 0.0f, 1.0f);
    if (fill <= 0) return;
    const SDL_Color col = toSdl(q.tint);

    // Texture corners: u0 at lo.x, u1 at hi.x; v1 at lo.y (bottom), v0 at hi.y (top).
    float u0 = f.uv0.x, u1 = f.uv1.x, vTop = f.uv0.y, vBottom = f.uv1.y;
    // A flip swaps texture coordinates and leaves the corners alone, so position and fill
    // direction do not change with it.
    if (q.flipX) std::swap(u0, u1);
    if (q.flipY) std::swap(vTop, vBottom);

    auto vertex = [&](Vec2 p, Vec2 t) {
        const Vec2 s = xf.apply(p);
        return SDL_Vertex{{s.x, s.y}, col, {t.x, t.y}};
    };

    if (q.method == FillMethod::Radial360 && fill < 1) {
        // A fan from the centre, clockwise from twelve o'clock, over the simple mapping.
        const Vec2 c = (lo + hi) * 0.5f, half = size * 0.5f;
        // Texture coordinates at any point of the rectangle, as if the sprite were not sliced.
        auto uvAt = [&](Vec2 p) {
            const Vec2 n = (p - lo) / size;
            return Vec2(u0 + (u1 - u0) * n.x, vBottom + (vTop - vBottom) * n.y);
        };
        // The point where a ray from the centre meets the rectangle. The angle runs clockwise from
        // straight up, hence sine for x and cosine for y. The nearer of the two sides wins; a side
        // the ray runs parallel to counts as very far away.
        auto edgePoint = [&](float ang) {
            const Vec2 d(std::sin(ang), std::cos(ang));
            const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
            const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
            return c + d * std::min(tx, ty);
        };
        const float end = fill * 2.0f * static_cast<float>(M_PI);
        float angles[6] = {0};
        int na = 1;
        // Rectangle corners (clockwise from the top-right) lie on the boundary of the fan.
        const float corner[4] = {std::atan2(half.x, half.y), static_cast<float>(M_PI) - std::atan2(half.x, half.y),
                                 static_cast<float>(M_PI) + std::atan2(half.x, half.y),
                                 2.0f * static_cast<float>(M_PI) - std::atan2(half.x, half.y)};
        // The corners are in rising order, so `angles` stays sorted. For a square at fill 0.5 the
        // end is 180 degrees: 0, 45, 135 and 180 make five vertices with the centre, and three
        // triangles. With all four corners there are six angles and seven vertices, which the
        // arrays hold.
        for (float a : corner)
            if (a < end) angles[na++] = a;
        angles[na++] = end;
        SDL_Vertex v[7];
        int idx[18];
        int nv = 0, ni = 0;
        v[nv++] = vertex(c, uvAt(c));
        for (int k = 0; k < na; ++k) {
            const Vec2 p = edgePoint(angles[k]);
            v[nv++] = vertex(p, uvAt(p));
        }
        for (int i = 1; i + 1 < nv; ++i) {
            idx[ni++] = 0;
            idx[ni++] = i;
            idx[ni++] = i + 1;
        }
        submit(f.texture, v, nv, idx, ni, blend);
        return;
    }

    // Split into slices (one quad for a plain sprite).
    float xs[4], ys[4], us[4], vs[4];
    int nx = 1, ny = 1;
    // Columns run left to right and rows bottom to top, so ys[0] goes with vBottom.
    xs[0] = lo.x; xs[1] = hi.x; us[0] = u0; us[1] = u1;
    ys[0] = lo.y; ys[1] = hi.y; vs[0] = vBottom; vs[1] = vTop;
    if (q.sliced && def.sliced() && def.size.x > 0 && def.size.y > 0) {
        // Borders keep the sprite's proportions: the scale that fits the smaller axis.
        const float k = std::min(size.x / def.size.x, size.y / def.size.y);
        // `slice` holds left, top, right, bottom in x, y, z, w. A 40 x 40 sprite with borders of
        // 10 drawn at 200 x 80 has k = min(5, 2) = 2, so its borders are 20 pixels wide on each
        // side.
        float bl = def.slice.x * k, br = def.slice.z * k, bt = def.slice.y * k, bb = def.slice.w * k;
        // Happens when the borders together are wider than the sprite. Two of 30 in a width of 40
        // are scaled by 2/3 to 20 each, which leaves the middle column no width.
        if (bl + br > size.x) {
            const float s = size.x / (bl + br);
            bl *= s;
            br *= s;
        }
        if (bt + bb > size.y) {
            const float s = size.y / (bt + bb);
            bt *= s;
            bb *= s;
        }
        // Measured along the range after any flip, so these are negative when it runs backwards
        // and adding them still moves inwards.
        const float ul = (u1 - u0) * def.slice.x / def.size.x, ur = (u1 - u0) * def.slice.z / def.size.x;
        const float vt = (vBottom - vTop) * def.slice.y / def.size.y, vb = (vBottom - vTop) * def.slice.w / def.size.y;
        // In a flipped sprite the picture's right border is drawn on the left, so border widths
        // and texture shares change sides together. Swapping just one of them would stretch the
        // wrong part of the picture.
        const float l = q.flipX ? br : bl, r = q.flipX ? bl : br;
        const float t = q.flipY ? bb : bt, b = q.flipY ? bt : bb;
        const float uls = q.flipX ? (u1 - u0) * def.slice.z / def.size.x : ul;
        const float urs = q.flipX ? (u1 - u0) * def.slice.x / def.size.x : ur;
        const float vts = q.flipY ? (vBottom - vTop) * def.slice.w / def.size.y : vt;
        const float vbs = q.flipY ? (vBottom - vTop) * def.slice.y / def.size.y : vb;
        nx = ny = 3;
        xs[0] = lo.x; xs[1] = lo.x + l; xs[2] = hi.x - r; xs[3] = hi.x;
        us[0] = u0; us[1] = u0 + uls; us[2] = u1 - urs; us[3] = u1;
        ys[0] = lo.y; ys[1] = lo.y + b; ys[2] = hi.y - t; ys[3] = hi.y;
        vs[0] = vBottom; vs[1] = vBottom - vbs; vs[2] = vTop + vts; vs[3] = vTop;
    }

    // Filled: the visible part of the rectangle.
    Vec2 keepLo = lo, keepHi = hi;
    // Horizontal fill keeps the left part and vertical fill the bottom: 0.25 of a width of 100
    // keeps the first 25. A radial fill comes here only when full, so nothing is cut.
    if (fill < 1) {
        if (q.method == FillMethod::Vertical)
            keepHi.y = lo.y + size.y * fill;
        else
            keepHi.x = lo.x + size.x * fill;
    }

    for (int iy = 0; iy < ny; ++iy) {
        for (int ix = 0; ix < nx; ++ix) {
            Quad cell{{xs[ix], ys[iy]}, {xs[ix + 1], ys[iy + 1]}, {us[ix], vs[iy]}, {us[ix + 1], vs[iy + 1]}};
            // Cutting each cell, instead of shrinking the rectangle, keeps the borders at their
            // size while the fill changes.
            if (!clipQuad(cell, 0, keepLo.x, keepHi.x) || !clipQuad(cell, 1, keepLo.y, keepHi.y)) continue;
            const SDL_Vertex v[4] = {vertex(cell.p0, cell.t0), vertex({cell.p1.x, cell.p0.y}, {cell.t1.x, cell.t0.y}),
                                     vertex(cell.p1, cell.t1), vertex({cell.p0.x, cell.p1.y}, {cell.t0.x, cell.t1.y})};
            submitQuad(f.texture, v, blend);
        }
    }
}

namespace {
// Local y-up box of a screen rectangle, rotated about its centre.
Affine2 screenRectTransform(const Rect& r, float rotationDeg) {
    const Vec2 c(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    // local (x, y up) centred at 0 -> screen (y down) around c
    Affine2 flip{1, 0, 0, -1, 0, 0};
    Affine2 rot = Affine2::rotate(finiteOr(rotationDeg, 0));
    // Read from the right: turn about the centre while y points up, mirror y for the screen, then
    // move to the centre of `r`.
    return Affine2::translate(c) * flip * rot;
}
}  // namespace

void Renderer::drawSprite(const std::string& name, const Rect& r, Color tint, float rotationDeg, float fill,
                          FillMethod m) {
    const SpriteDef* def = SpriteLibrary::get().find(name);
    if (!def || !finiteRect(r) || r.w <= 0 || r.h <= 0) return;
    const float kx = r.w / def->size.x, ky = r.h / def->size.y;
    // The resolution follows the way drawSpriteFrame() scales. A 50 x 50 sprite in 200 x 100 needs
    // 4 when plain, so that the wider axis is not magnified, but 2 when sliced, because the
    // borders take the smaller factor.
    const float need = def->sliced() ? std::min(kx, ky) : std::max(kx, ky);
    SpriteFrame f = spriteFrame(*def, need);
    SpriteQuad q;
    q.lo = {-r.w * 0.5f, -r.h * 0.5f};
    q.hi = {r.w * 0.5f, r.h * 0.5f};
    q.tint = tint;
    q.fill = fill;
    q.method = m;
    drawSpriteFrame(f, screenRectTransform(r, rotationDeg), q);
}

Vec2 Renderer::spriteNaturalSize(const std::string& name) {
    const SpriteDef* def = SpriteLibrary::get().find(name);
    return def ? def->size : Vec2(0, 0);
}

void Renderer::drawRect(const Rect& r, Color c) {
    if (!finiteRect(r) || r.w <= 0 || r.h <= 0) return;
    SpriteQuad q;
    // The y values are negated here and the transform negates them back: y = 10 with h = 20 gives
    // -30 to -10, which lands on 10 to 30.
    q.lo = {r.x, -(r.y + r.h)};
    q.hi = {r.x + r.w, -r.y};
    q.tint = c;
    drawSpriteFrame(whiteFrame(), Affine2{1, 0, 0, -1, 0, 0}, q);
}

// Shows the whole texture, coordinates 0 to 1. The batch keeps just the pointer, so the texture
// must live until the next flush.
void Renderer::drawTexture(SDL_Texture* tex, const Rect& r, Color tint) {
    if (!tex || !finiteRect(r) || r.w <= 0 || r.h <= 0) return;
    const SDL_Color c = toSdl(tint);
    const SDL_Vertex v[4] = {{{r.x, r.y}, c, {0, 0}},
                             {{r.x + r.w, r.y}, c, {1, 0}},
                             {{r.x + r.w, r.y + r.h}, c, {1, 1}},
                             {{r.x, r.y + r.h}, c, {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    submit(tex, v, 4, idx, 6);
}

void Renderer::drawText(std::string_view utf8, const Rect& box, const TextStyle& s) {
    drawTextTransformed(utf8, box, s, Affine2{});
}

Vec2 Renderer::measureText(std::string_view utf8, const TextStyle& s, float wrapWidth) {
    return impl_->text->measure(utf8, s, wrapWidth);
}

void Renderer::drawTextTransformed(std::string_view utf8, const Rect& box, const TextStyle& s, const Affine2& xf) {
    if (utf8.empty() || !finiteRect(box) || !(s.size > 0)) return;
    const TextEngine::Layout& lay = impl_->text->layoutCached(utf8, s, box);
    if (lay.glyphs.empty()) return;
    // Unrotated, unscaled text lands on whole pixels so it stays sharp.
    const bool snap = xf.b == 0 && xf.c == 0 && xf.a == 1 && xf.d == 1;
    // One pass over the laid-out glyphs in one colour. The layout holds outline and fill glyphs
    // together, and a pass picks one kind.
    auto emit = [&](Color color, Vec2 offset, bool outlineGlyphs) {
        if (!(color.a > 0)) return;
        const SDL_Color col = toSdl(color);
        for (const auto& g : lay.glyphs) {
            if (g.outline != outlineGlyphs) continue;
            Vec2 p0(g.dst.x + offset.x, g.dst.y + offset.y);
            // Rounds the final pixel position, then takes the translation off again because
            // apply() adds it below. For x = 10.3 and tx = 0.5: 10.8 rounds to 11, 10.5 is kept,
            // and apply() gives 11.
            if (snap) p0 = glm::round(xf.apply(p0)) - Vec2(xf.tx, xf.ty);
            const Vec2 p1 = p0 + Vec2(g.dst.w, g.dst.h);
            const Vec2 a = xf.apply(p0), b = xf.apply({p1.x, p0.y}), c = xf.apply(p1), d = xf.apply({p0.x, p1.y});
            const SDL_Vertex v[4] = {{{a.x, a.y}, col, {g.uv0.x, g.uv0.y}},
                                     {{b.x, b.y}, col, {g.uv1.x, g.uv0.y}},
                                     {{c.x, c.y}, col, {g.uv1.x, g.uv1.y}},
                                     {{d.x, d.y}, col, {g.uv0.x, g.uv1.y}}};
            submitQuad(g.texture, v);
        }
    };
    const bool hasOutline = s.outline > 0;
    if (s.shadow) {
        // Six hundredths of the text size but at least a pixel: size 32 gives 2, size 10 gives 1.
        const float off = std::max(1.0f, std::round(s.size * 0.06f));
        Color sh(0, 0, 0, 0.55f * s.color.a);
        // With an outline the shadow is cast by the outline glyphs. Shadow, outline and fill are
        // drawn in this order, each over the one before.
        emit(sh, {off, off}, hasOutline);
    }
    if (hasOutline) emit(s.outlineColor, {0, 0}, true);
    emit(s.color, {0, 0}, false);
}

// ---------------- clipping and overlays ----------------

void Renderer::pushClip(const Rect& r) {
    // What is queued was meant for the old clip, so it has to be drawn before the clip changes.
    flush();
    SDL_Rect c{0, 0, 0, 0};
    // A rectangle that is not finite stays empty and so hides what is drawn under it.
    if (finiteRect(r)) {
        // Rounds outwards so that partly covered pixels stay visible: x = 10.4 with w = 5.2 covers
        // 10 to 16. The clamp keeps the conversion to int within range.
        const int x0 = static_cast<int>(std::floor(std::clamp(r.x, -1e6f, 1e6f)));
        const int y0 = static_cast<int>(std::floor(std::clamp(r.y, -1e6f, 1e6f)));
        const int x1 = static_cast<int>(std::ceil(std::clamp(r.x + std::max(0.0f, r.w), -1e6f, 1e6f)));
        const int y1 = static_cast<int>(std::ceil(std::clamp(r.y + std::max(0.0f, r.h), -1e6f, 1e6f)));
        c = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    if (!impl_->clips.empty()) {
        SDL_Rect out;
        // An inner clip can narrow the outer one but not widen it; where the two do not meet, the
        // result is empty.
        if (!SDL_IntersectRect(&c, &impl_->clips.back(), &out)) out = {impl_->clips.back().x, impl_->clips.back().y, 0, 0};
        c = out;
    }
    // An empty clip must hide everything; SDL treats a zero rectangle as "no clip".
    if (c.w <= 0 || c.h <= 0) c = {-10, -10, 1, 1};
    impl_->clips.push_back(c);
    impl_->applyClip();
}

void Renderer::popClip() {
    // A pop without a matching push is ignored.
    if (impl_->clips.empty()) return;
    flush();
    impl_->clips.pop_back();
    impl_->applyClip();
}

Renderer::OverlayId Renderer::addOverlay(int order, std::function<void(Renderer&)> draw) {
    // Ids count up and are not handed out again, so removing an overlay twice does nothing the
    // second time.
    const OverlayId id = impl_->nextOverlay++;
    impl_->overlays.push_back({id, order, std::move(draw)});
    return id;
}

void Renderer::removeOverlay(OverlayId id) {
    std::erase_if(impl_->overlays, [id](const Impl::Overlay& o) { return o.id == id; });
}

// ---------------- frames ----------------

bool Renderer::takeFrameRequest() {
    Impl& m = *impl_;
    // Without draw-on-request the answer is always yes. The request is used up either way.
    const bool draw = !m.onRequest || m.wanted;
    m.wanted = false;
    if (!draw) m.skipped = true;
    return draw;
}

void Renderer::recoverFromReset() {
    Impl& m = *impl_;
    // Reads and clears the flag in one step, so a reset reported during the repair is kept for the
    // next frame.
    const int what = m.reset.exchange(0);
    if (what == 0) return;
    flush();
    if (what == 2) {
        // Every texture is gone: the atlas, the glyphs and sprites on it, and the frame.
        log::info("Renderer: the GL device was reset; textures are made again");
        // Same order as in the destructor: the text engine goes before the atlas it refers to. The
        // cached sprite regions go too, since they point at the old atlas's textures.
        m.text.reset();
        m.atlas.reset();
        m.sprites.clear();
        if (m.frame) SDL_DestroyTexture(m.frame);
        m.frame = nullptr;
        m.atlas = std::make_unique<Atlas>(m.sdl, 6);
        m.atlas->beforeClear = [this] { flush(); };
        m.text = std::make_unique<TextEngine>(*this, *m.atlas);
        // With a window, beginFrame() makes the missing frame texture itself, at the window's
        // current size.
        if (!m.window) {
            m.frame = SDL_CreateTexture(m.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, m.outW, m.outH);
            if (!m.frame) log::error(std::string("Renderer: cannot make the frame again: ") + SDL_GetError());
        }
    } else {
        log::info("Renderer: render targets were reset; the frame is drawn again");
    }
    m.haveFrame = false;  // what the frame held is lost until the next one is drawn
}

// Repairs and cleans up first, then binds the target and clears it. `drawing` becomes true only at
// the end, so after an early return submit(), drawScene() and endFrame() have nothing to do.
void Renderer::beginFrame() {
    Impl& m = *impl_;
    recoverFromReset();
    m.atlas->collect();
    m.text->newFrame();
    m.drawCalls = 0;
    m.triangles = 0;
    m.verts.clear();
    m.indices.clear();
    m.clips.clear();
    m.drawing = false;
    if (m.window) {
        int w = 0, h = 0;
        // SDL reports the size of the bound target, so the window must be the target before its
        // size is asked for.
        SDL_SetRenderTarget(m.sdl, nullptr);
        SDL_GetRendererOutputSize(m.sdl, &w, &h);
        const Uint32 flags = SDL_GetWindowFlags(m.window);
        if (w <= 0 || h <= 0 || (flags & SDL_WINDOW_MINIMIZED)) {
            // Nothing to draw into: the frame is skipped (and the last one kept) until there is.
            if (!m.reportedNoArea) log::info("Renderer: the window has no area; frames wait until it has");
            m.reportedNoArea = true;
            m.skipped = true;
            return;
        }
        m.reportedNoArea = false;
        // A texture cannot be resized, so a new window size means a new one. If it cannot be made,
        // the frame is drawn straight into the window.
        if (SDL_RenderTargetSupported(m.sdl) && (!m.frame || w != m.frameW || h != m.frameH)) {
            if (m.frame) SDL_DestroyTexture(m.frame);
            m.frame = SDL_CreateTexture(m.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
            if (!m.frame) log::errorOnce(std::string("Renderer: no frame texture, drawing to the window: ") + SDL_GetError());
            m.frameW = w;
            m.frameH = h;
        }
    }
    if (m.frame) SDL_SetRenderTarget(m.sdl, m.frame);
    else if (!m.window && !m.surface) {
        log::errorOnce("Renderer: the headless frame is missing; nothing is drawn");
        m.skipped = true;
        return;
    }
    m.drawing = true;
    m.applyClip();
    SDL_SetRenderDrawBlendMode(m.sdl, SDL_BLENDMODE_NONE);
    // Opaque black, for the parts no camera fills.
    SDL_SetRenderDrawColor(m.sdl, 0, 0, 0, 255);
    SDL_RenderClear(m.sdl);
    SDL_SetRenderDrawBlendMode(m.sdl, SDL_BLENDMODE_BLEND);
}

void Renderer::drawScene() {
    Impl& m = *impl_;
    if (!m.drawing) return;
    Camera::allCameras(m.cameras);
    for (Camera* cam : m.cameras) drawCamera(*cam);
    // Overlays may add or remove overlays while drawing: walk a snapshot of (order, id), ids
    // growing with insertion so equal orders keep theirs.
    m.overlayOrder.clear();
    for (const Impl::Overlay& o : m.overlays) m.overlayOrder.push_back({o.order, o.id});
    std::sort(m.overlayOrder.begin(), m.overlayOrder.end());
    for (const auto& [order, id] : m.overlayOrder) {
        // Looked up again by id, because an overlay drawn earlier may have removed this one.
        auto it = std::find_if(m.overlays.begin(), m.overlays.end(), [id = id](const Impl::Overlay& x) { return x.id == id; });
        if (it == m.overlays.end() || !it->draw) continue;
        const std::function<void(Renderer&)> draw = it->draw;  // the list may change while it runs
        draw(*this);
    }
    flush();
}

// Used by drawScene() and renderCamera(): draws one camera's background and its drawables, clipped
// to its rectangle.
void Renderer::drawCamera(Camera& cam) {
    flush();
    const Rect vp = cam.pixelRect();
    if (!(vp.w > 0) || !(vp.h > 0)) return;
    pushClip(vp);
    if (cam.clearFlags == Camera::SolidColor) {
        const SDL_Color c = toSdl(cam.backgroundColor);
        // The background replaces what is there, alpha included, instead of blending over it.
        SDL_SetRenderDrawBlendMode(impl_->sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(impl_->sdl, c.r, c.g, c.b, c.a);
        // Fills the clip rather than `vp`, so the area is in whole pixels and cut to any outer
        // clip. The fill goes to SDL directly, outside the batch, which pushClip() has just
        // emptied.
        const SDL_Rect r = impl_->clips.back();
        SDL_RenderFillRect(impl_->sdl, &r);
        SDL_SetRenderDrawBlendMode(impl_->sdl, SDL_BLENDMODE_BLEND);
    }
    RenderContext ctx{*this, &cam, cam.worldToScreenMatrix(), cam.pixelsPerUnit(), {}, {}};
    cam.visibleBounds(ctx.viewLo, ctx.viewHi);
    // One list per nesting level (a capture may draw a camera while a camera draws).
    Impl& m = *impl_;
    if (m.drawLists.size() <= static_cast<size_t>(m.cameraDepth)) m.drawLists.resize(static_cast<size_t>(m.cameraDepth) + 1);
    std::vector<Drawable*>& list = m.drawLists[static_cast<size_t>(m.cameraDepth)];
    collectDrawables(cam, list);
    ++m.cameraDepth;
    for (Drawable* d : list) d->draw(ctx);
    --m.cameraDepth;
    flush();
    popClip();
}

void Renderer::endFrame() {
    Impl& m = *impl_;
    // A skipped frame is not presented, and haveFrame keeps its value, so the last finished
    // picture stays on show.
    if (!m.drawing) {
        m.verts.clear();
        m.indices.clear();
        m.clips.clear();
        return;
    }
    flush();
    m.drawCallsLast = m.drawCalls;
    m.trianglesLast = m.triangles;
    if (!m.toBackend) {
    } else if (m.window) {
        if (m.frame) {
            SDL_SetRenderTarget(m.sdl, nullptr);
            SDL_RenderSetClipRect(m.sdl, nullptr);
            // The frame is copied over the window as it is; blending would mix it with what the
            // window held.
            SDL_SetTextureBlendMode(m.frame, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(m.sdl, m.frame, nullptr, nullptr);
        }
        // Without a frame texture the picture is already in the window's back buffer and needs no
        // copy.
        SDL_RenderPresent(m.sdl);
    } else {
        // There is nothing to present, so SDL is told to run the commands it has queued.
        SDL_RenderFlush(m.sdl);
    }
    m.clips.clear();
    m.drawing = false;
    m.haveFrame = true;
    m.skipped = false;
}

// ---------------- pixels ----------------

namespace {
// Reads the bound target into tightly packed RGBA, four bytes a pixel. The caller must flush the
// batch and bind the right target first.
Image readTarget(SDL_Renderer* sdl, int w, int h) {
    Image img(w, h);
    if (img.empty()) return img;
    if (SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4) != 0) {
        log::error(std::string("Cannot read the picture back: ") + SDL_GetError());
        return {};
    }
    return img;
}
}  // namespace

Image Renderer::readFrame() {
    Impl& m = *impl_;
    flush();
    if (!m.haveFrame) {
        // Never hand out an empty or stale picture as if it were the frame.
        log::error("Renderer: no frame has been drawn yet (or it was lost); nothing to read");
        return {};
    }
    if (m.surface) {
        SDL_RenderFlush(m.sdl);
        return readTarget(m.sdl, m.surface->w, m.surface->h);
    }
    SDL_Texture* prev = SDL_GetRenderTarget(m.sdl);
    // The window's frame is read from its texture, since a back buffer need not keep its contents
    // once presented.
    if (m.frame) SDL_SetRenderTarget(m.sdl, m.frame);
    Image img = readTarget(m.sdl, m.frame ? m.frameW : width(), m.frame ? m.frameH : height());
    SDL_SetRenderTarget(m.sdl, prev);
    // The target changes above lost the clip, and a frame may still be open.
    m.applyClip();
    return img;
}

Image Renderer::renderObject(const GameObject& root, int w, int h, Color background, float margin) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        log::error("Cannot draw a picture of " + std::to_string(w) + " x " + std::to_string(h));
        return {};
    }
    // The object's own renderers, drawn as a camera would order them.
    std::vector<Drawable*> list = root.getComponentsInChildren<Drawable>(false);
    // Lower sortingOrder first, then greater sortDepth first, so what comes later covers it. The
    // stable sort keeps equal drawables in the order they were collected.
    std::stable_sort(list.begin(), list.end(), [](const Drawable* a, const Drawable* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->sortDepth() > b->sortDepth();
    });
    // Starts inside out, so the first valid box replaces both corners. If there is none, lo.x
    // stays above hi.x and the test after the loop centres the picture on the object's position.
    Vec2 lo(1e30f), hi(-1e30f);
    for (Drawable* d : list) {
        Vec2 l, h2;
        if (d->worldBounds(l, h2) && l.x <= h2.x && l.y <= h2.y && isFinite(l) && isFinite(h2)) {
            lo = glm::min(lo, l);
            hi = glm::max(hi, h2);
        }
    }
    if (!(lo.x <= hi.x)) lo = hi = Vec2(root.transform()->position());
    // Fit the bounds, centred, keeping proportions, with a margin on every side.
    const Vec2 size = glm::max(hi - lo, Vec2(1e-3f));
    const float k = std::clamp(finiteOr(margin, 0), 0.0f, 0.45f);
    // The margin is a share of the picture on each side. A 200 x 100 picture with margin 0.1 and
    // bounds of 4 x 4 gives min(160 / 4, 80 / 4) = 20 pixels per unit.
    const float ppu = std::min(w * (1 - 2 * k) / size.x, h * (1 - 2 * k) / size.y);
    const Vec2 c = (lo + hi) * 0.5f;
    // Read from the right: bring the centre of the bounds to the origin, scale with y turned over,
    // then move to the middle of the picture.
    const Affine2 toScreen = Affine2::translate({w * 0.5f, h * 0.5f}) * Affine2::scale({ppu, -ppu}) * Affine2::translate(-c);

    return drawOffscreen(w, h, background, "Cannot draw off-screen: ", [&] {
        // The context has no camera here, so a drawable must cope with a null one.
        RenderContext ctx{*this, nullptr, toScreen, ppu, lo, hi};
        for (Drawable* d : list) d->draw(ctx);
    });
}

Image Renderer::renderCamera(Camera& cam, int w, int h) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        log::error("Cannot capture a picture of " + std::to_string(w) + " x " + std::to_string(h));
        return {};
    }
    return drawOffscreen(w, h, Color::clear(), "Cannot capture off-screen: ", [&] {
        // The camera gets the picture's size for this one drawing and then its earlier override
        // back, so its next normal frame is laid out as before.
        const int oldW = cam.targetWidthOverride(), oldH = cam.targetHeightOverride();
        cam.setTargetSize(w, h);
        drawCamera(cam);
        cam.setTargetSize(oldW, oldH);
    });
}

// Runs `draw` with a temporary texture as the target and returns its pixels. It may be called in
// the middle of a frame: target, clips and the drawing flag are put back afterwards.
Image Renderer::drawOffscreen(int w, int h, Color background, const char* failure, const std::function<void()>& draw) {
    Impl& m = *impl_;
    // The triangles already queued belong to the target bound now, so they go out before it
    // changes.
    flush();
    if (w > m.maxTexture || h > m.maxTexture) {
        log::error(std::string(failure) + std::to_string(w) + " x " + std::to_string(h) +
                   " is larger than the largest texture here (" + std::to_string(m.maxTexture) + ")");
        return {};
    }
    SDL_Texture* target = SDL_CreateTexture(m.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) {
        log::error(std::string(failure) + SDL_GetError());
        return {};
    }
    SDL_Texture* prev = SDL_GetRenderTarget(m.sdl);
    std::vector<SDL_Rect> savedClips;
    // The clips are in pixels of the other target and would cut this picture wrongly, so `draw`
    // starts with none.
    savedClips.swap(m.clips);
    SDL_SetRenderTarget(m.sdl, target);
    SDL_RenderSetClipRect(m.sdl, nullptr);
    const SDL_Color bg = toSdl(background);
    SDL_SetRenderDrawBlendMode(m.sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.sdl, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderClear(m.sdl);
    SDL_SetRenderDrawBlendMode(m.sdl, SDL_BLENDMODE_BLEND);
    const bool wasDrawing = m.drawing;
    // Lets submit() take triangles even when no frame is open.
    m.drawing = true;
    draw();
    // The last batch has to reach the texture before it is read and destroyed.
    flush();
    m.drawing = wasDrawing;
    Image img = readTarget(m.sdl, w, h);
    // The target comes back before the clips, because applyClip() sets the clip on whichever
    // target is bound.
    SDL_SetRenderTarget(m.sdl, prev);
    m.clips.swap(savedClips);
    m.applyClip();
    SDL_DestroyTexture(target);
    return img;
}

}  // namespace td
