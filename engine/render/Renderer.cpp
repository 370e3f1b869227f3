// The renderer's backend: making the SDL renderer for a window or headless, the frame's
// beginning, cameras and end, and recovering from a lost context. Batching and drawing are
// in RendererBatching.cpp, reading pixels back in RendererCapture.cpp.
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
#include "engine/render/RendererImpl.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/TextEngine.h"

namespace td {

namespace {

// Takes a renderer from creation through its frames to teardown. Both factories try GL first and
// fall back to SDL's software renderer, then share setUp, which builds the atlas, text engine and
// frame system and lists the renderer in alive(). A frame runs takeFrameRequest, beginFrame,
// drawScene, later submissions, then endFrame; the drawing flag set by beginFrame tells the later
// steps whether there is a frame to work on. Where render targets work, a window's frame is drawn
// into a texture that endFrame copies out, and it is hashed so that repeated pictures need not be
// drawn.
struct Live {
    Renderer* renderer;
    EngineSystem* system;
};
// Renderers that finished setUp, oldest first. The destructor erases its own entry before anything
// else is torn down, so the pointers held here stay valid for the reset hook and for current().
std::vector<Live>& alive() {
    static std::vector<Live> v;
    return v;
}

// Both factories call this first, and the static flag keeps the reset hook from being registered
// twice. A library that fails to start is logged and not tried again; creating the renderer goes
// on without it.
void initLibraries() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!TTF_WasInit() && TTF_Init() != 0) log::error(std::string("Text is unavailable: ") + TTF_GetError());
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) log::error(std::string("PNG is unavailable: ") + IMG_GetError());
    // The hook reads alive() when the world resets, not when it is registered, so renderers made
    // later are covered too.
    World::resetHooks().push_back([] {
        // The world forgets its systems on reset; renderers that are still alive keep drawing.
        for (const Live& l : alive()) World::get().addSystem(l.system);
    });
}

}  // namespace

// A declined request leaves beginFrame uncalled, so drawing stays false and the endFrame that
// still follows from afterGUI only discards what was queued in between.
void RenderSystem::render() {
    if (!renderer_.takeFrameRequest()) return;
    renderer_.beginFrame();
    renderer_.drawScene();
}

void RenderSystem::afterGUI() { renderer_.endFrame(); }


Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

namespace {

// SDL posts these when the GL context loses its targets or every texture (a reset driver, a
// phone's context loss); they are acted on at the start of the next frame.
int SDLCALL watchResets(void* userdata, SDL_Event* e) {
    auto* m = static_cast<Renderer::Impl*>(userdata);
    // SDL may call an event watch on whichever thread posts the event, so the callback only sets
    // atomics and leaves the GL work to recoverFromReset. The larger value wins: 2 (all textures
    // lost) overwrites 1 (targets lost), while a targets reset arriving after a device reset
    // leaves the 2 in place.
    std::atomic<int>* flag = &m->reset;
    if (e->type == SDL_RENDER_DEVICE_RESET) flag->store(2);
    else if (e->type == SDL_RENDER_TARGETS_RESET && flag->load() < 1) flag->store(1);
    else if (e->type == SDL_WINDOWEVENT) m->exposed.store(true);  // shown, exposed, resized ...
    // SDL ignores the return value of an event watch; it matters only for event filters.
    return 1;
}

// Gives "renderer, version" for the log, or an empty string when no GL context is current. It
// relies on the context that creating the renderer has just made current, and glGetString is
// looked up at run time, so the engine needs no direct link to GL.
std::string glDescription() {
    using GetString = const unsigned char* (*)(unsigned);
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
    // Walks the shared objects loaded in the process right now, which is why createGlRenderer
    // calls this only after a renderer exists: the driver's libraries are loaded by then.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            for (const char* part : {"_dri.so", "/libEGL", "/libGL", "/libGLES", "/libglapi", "/libgallium", "/libLLVM"})
                if (path.find(part) != std::string_view::npos) {
                    // RTLD_NOLOAD loads nothing new and only finds the library already in memory;
                    // RTLD_NODELETE then marks it to stay there. The handle is dropped on purpose,
                    // as nothing will ever close it.
                    dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
                    break;
                }
            // Zero tells dl_iterate_phdr to go on to the next object; another value would end the
            // walk at the first one.
            return 0;
        },
        nullptr);
}

// SDL_CreateRenderer picks a driver by its index in this SDL build, so the name has to be turned
// into one. Returns -1 when the build lacks that driver.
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
        if (SDL_Renderer* r = SDL_CreateRenderer(window, index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)) {
            pinGlDriver();
            return r;
        }
        // Failures add up across the attempts, giving for example "opengles2: reason; opengl:
        // reason". A driver missing from the build adds nothing, so an empty text after the loop
        // means no creation was even tried.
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

// The last step of both factories, run once impl.sdl exists. The order matters: the text engine
// keeps to the atlas made just before it, and the renderer joins the world and alive() only when
// those are ready.
void setUp(Renderer& r, Renderer::Impl& impl) {
    SDL_SetRenderDrawBlendMode(impl.sdl, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(impl.sdl, &info) == 0) {
        impl.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        impl.backend = info.name;
        // Some backends report 0 for no stated limit, and then maxTexture keeps its default.
        // Otherwise the smaller side counts, so 16384 x 8192 gives 8192 and a square of that size
        // fits.
        if (info.max_texture_width > 0 && info.max_texture_height > 0)
            impl.maxTexture = std::min(info.max_texture_width, info.max_texture_height);
    }
    impl.atlas = std::make_unique<Atlas>(impl.sdl, 6);
    impl.atlas->beforeClear = [&r] { r.flush(); };
    impl.text = std::make_unique<TextEngine>(r, *impl.atlas);
    impl.system = std::make_unique<RenderSystem>(r);
    World::get().addSystem(impl.system.get());
    alive().push_back({&r, impl.system.get()});
    // The address of impl is the watch's userdata. The destructor must pass the same pointer,
    // since SDL removes a watch only when both callback and userdata match.
    if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_AddEventWatch(watchResets, &impl);
}

}  // namespace

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window) {
    initLibraries();
    if (!window) {
        log::error("No window to render into");
        return nullptr;
    }
    // From here an early return destroys a half-built renderer, so the destructor has to cope with
    // each member that is still null.
    std::unique_ptr<Renderer> r(new Renderer());
    Impl& m = *r->impl_;
    // The window is borrowed: the destructor destroys only ownedWindow, so the caller's window
    // must outlive the renderer.
    m.window = window;
    m.drawOnChange = true;
    std::string why = softwareRequested() ? "TUMBLEDOLL_RENDERER=software" : "";
    if (!softwareRequested()) m.sdl = createGlRenderer(window, why);
    if (m.sdl) {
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
        // The override priority beats a driver chosen through the environment. The hint is reset
        // straight after the start so that a later video start chooses its driver normally.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        const int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (rc != 0) {
            why = std::string("offscreen video: ") + SDL_GetError();
            return nullptr;
        }
        // Tells the caller that this renderer started video and must shut it down. If video was
        // already running the flag stays false, and the subsystem is left to whoever started it.
        ownsVideo = true;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "dummy") {
        why = "the dummy video driver has no GL";
    } else if (SDL_Window* win = SDL_CreateWindow("Tumbledoll headless", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
        return win;
    } else {
        why = std::string("hidden GL window: ") + SDL_GetError();
    }
    // Undoes only a start made here, then clears the flag so that the caller does not quit video a
    // second time.
    if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo = false;
    return nullptr;
}

}  // namespace

std::unique_ptr<Renderer> Renderer::createHeadless(int w, int h) {
    initLibraries();
    std::unique_ptr<Renderer> r(new Renderer());
    Impl& m = *r->impl_;
    // Sizes are forced into 1 to 8192, so 0 x 20000 becomes 1 x 8192 and neither the texture nor
    // the surface is asked for an empty area.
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
            if (!m.frame) {
                why = std::string("frame texture: ") + SDL_GetError();
                // Without the target texture this GL renderer has nowhere to draw, so it is given
                // up. The null sdl then leads through the window and video cleanup below and on to
                // the software path.
                SDL_DestroyRenderer(m.sdl);
                m.sdl = nullptr;
            } else {
                m.frameW = m.outW;
                m.frameH = m.outH;
            }
        }
        if (!m.sdl) {
            // The window goes before the video subsystem that made it, and both members are
            // cleared so that the destructor does not release them again.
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
        // The software renderer draws straight into this surface, so no frame texture is made. The
        // surface must outlive the renderer, hence the destructor's order.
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

Renderer::~Renderer() {
    // Teardown runs against the order of creation: first out of the places that could call back in
    // (alive(), the event watch, the world), then text before the atlas it refers to, textures
    // before the SDL renderer, the renderer before its surface or window, and video last.
    auto& v = alive();
    v.erase(std::remove_if(v.begin(), v.end(), [this](const Live& l) { return l.renderer == this; }), v.end());
    SDL_DelEventWatch(watchResets, impl_.get());
    if (impl_->system) World::get().removeSystem(impl_->system.get());
    impl_->text.reset();
    impl_->atlas.reset();
    if (impl_->frame) SDL_DestroyTexture(impl_->frame);
    if (impl_->sdl) SDL_DestroyRenderer(impl_->sdl);
    if (impl_->surface) SDL_FreeSurface(impl_->surface);
    if (impl_->ownedWindow) SDL_DestroyWindow(impl_->ownedWindow);
    if (impl_->ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The most recently created renderer still alive. When it is destroyed, the one made before it
// becomes current again.
Renderer* Renderer::current() { return alive().empty() ? nullptr : alive().back().renderer; }

int Renderer::width() const {
    if (!impl_->window) return impl_->outW;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->sdl, &w, &h);
    // A window without area reports 0, and then the width of the last frame texture is used.
    // height() does the same.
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
// haveFrame is set by a completed endFrame and cleared by a reset; skipped marks a newer frame
// that was left out or differs from the one kept.
bool Renderer::frameIsCurrent() const { return impl_->haveFrame && !impl_->skipped; }
TextEngine& Renderer::text() { return *impl_->text; }
void Renderer::recordSubmissions(SubmissionSink sink) { impl_->sink = std::move(sink); }
void Renderer::setBackendEnabled(bool on) { impl_->toBackend = on; }
void Renderer::setDrawOnChange(bool on) {
    impl_->drawOnChange = on;
    // Starting the count again means two matching frames must be drawn before one is skipped.
    impl_->sameFrames = 0;
}
bool Renderer::drawsOnChange() const { return impl_->drawOnChange; }
int64_t Renderer::framesSkipped() const { return impl_->framesSkipped; }
int Renderer::drawCallsThisFrame() const { return impl_->drawCalls; }
int Renderer::drawCallsLastFrame() const { return impl_->drawCallsLast; }
int Renderer::trianglesLastFrame() const { return impl_->trianglesLast; }

// ---------------- frames ----------------

bool Renderer::takeFrameRequest() {
    Impl& m = *impl_;
    // The request is a single flag, so several requestFrame calls before the next render give one
    // frame. It is cleared even when drawing on request is off.
    const bool draw = !m.onRequest || m.wanted;
    m.wanted = false;
    if (!draw) m.skipped = true;
    return draw;
}

void Renderer::recoverFromReset() {
    Impl& m = *impl_;
    const int what = m.reset.exchange(0);
    if (what == 0) return;
    // Queued geometry still refers to the textures about to be dropped, so it has to leave the
    // queue first.
    flush();
    if (what == 2) {
        // Every texture is gone: the atlas, the glyphs and sprites on it, and the frame.
        log::info("Renderer: the GL device was reset; textures are made again");
        m.text.reset();
        m.atlas.reset();
        m.sprites.clear();
        if (m.frame) SDL_DestroyTexture(m.frame);
        m.frame = nullptr;
        m.atlas = std::make_unique<Atlas>(m.sdl, 6);
        m.atlas->beforeClear = [this] { flush(); };
        m.text = std::make_unique<TextEngine>(*this, *m.atlas);
        // A window's frame is made again by beginFrame, which finds it null. The headless frame
        // has no such path and must be replaced here.
        if (!m.window) {
            m.frame = SDL_CreateTexture(m.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, m.outW, m.outH);
            if (!m.frame) log::error(std::string("Renderer: cannot make the frame again: ") + SDL_GetError());
        }
    } else {
        log::info("Renderer: render targets were reset; the frame is drawn again");
    }
    m.haveFrame = false;  // what the frame held is lost until the next one is drawn
}

void Renderer::beginFrame() {
    Impl& m = *impl_;
    recoverFromReset();
    m.atlas->collect();
    m.text->newFrame();
    m.drawCalls = 0;
    m.triangles = 0;
    // The seed must be the same every frame, or equal submissions would not give equal hashes in
    // endFrame.
    m.frameHash = 1469598103934665603ull;
    m.dry = m.drawOnChange && m.window && m.sameFrames >= 2 && !m.exposed.exchange(false) && !m.wanted;
    if (!m.dry) m.exposed.store(false);
    m.verts.clear();
    m.indices.clear();
    m.clips.clear();
    m.drawing = false;
    if (m.window) {
        int w = 0, h = 0;
        // With a target set, SDL reports the target's size as the output size. Going back to the
        // window first lets a resize be noticed.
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
        // Without target support, or if the texture cannot be made, frame stays null and drawing
        // goes directly to the window.
        if (SDL_RenderTargetSupported(m.sdl) && (!m.frame || w != m.frameW || h != m.frameH)) {
            if (m.frame) SDL_DestroyTexture(m.frame);
            m.frame = SDL_CreateTexture(m.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
            if (!m.frame) log::errorOnce(std::string("Renderer: no frame texture, drawing to the window: ") + SDL_GetError());
            m.frameW = w;
            m.frameH = h;
            m.dry = false;  // a new frame texture holds nothing yet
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
    // A frame built only to be compared leaves the frame texture as it is: it still holds the
    // picture on the screen, which a screenshot reads.
    if (m.dry) return;
    SDL_SetRenderDrawBlendMode(m.sdl, SDL_BLENDMODE_NONE);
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
        // Looked up by id because an earlier overlay may have removed this one, which is then
        // passed over. Overlays added during the walk are not in the snapshot and wait for the
        // next frame. With orders 10, 0, 10 for ids 1, 2, 3 the drawing order is 2, 1, 3.
        auto it = std::find_if(m.overlays.begin(), m.overlays.end(), [id = id](const Impl::Overlay& x) { return x.id == id; });
        if (it == m.overlays.end() || !it->draw) continue;
        const std::function<void(Renderer&)> draw = it->draw;  // the list may change while it runs
        draw(*this);
    }
    flush();
}

void Renderer::drawCamera(Camera& cam) {
    // What is queued so far belongs under the previous clip, and the background fill below
    // bypasses the queue, so both need the queue emptied first.
    flush();
    const Rect vp = cam.pixelRect();
    // Written as a negated comparison so that a NaN size is turned away as well as zero and
    // negative ones.
    if (!(vp.w > 0) || !(vp.h > 0)) return;
    pushClip(vp);
    if (impl_->drawOnChange) {
        impl_->hash(&vp, sizeof vp);
        impl_->hash(&cam.backgroundColor, sizeof cam.backgroundColor);
    }
    if (cam.clearFlags == Camera::SolidColor && impl_->reachesBackend()) {
        const SDL_Color c = toSdl(cam.backgroundColor);
        SDL_SetRenderDrawBlendMode(impl_->sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(impl_->sdl, c.r, c.g, c.b, c.a);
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
    // The depth rises only while drawables draw: the outer camera walks list 0, and a camera drawn
    // from inside it fills list 1 instead of overwriting the one being walked.
    ++m.cameraDepth;
    for (Drawable* d : list) d->draw(ctx);
    --m.cameraDepth;
    // The camera's remaining geometry must be drawn while its clip is still in force.
    flush();
    popClip();
}

void Renderer::endFrame() {
    Impl& m = *impl_;
    if (!m.drawing) {
        m.verts.clear();
        m.indices.clear();
        m.clips.clear();
        return;
    }
    flush();
    m.drawCallsLast = m.drawCalls;
    m.trianglesLast = m.triangles;
    if (m.drawOnChange) {
        const bool same = m.frameHash == m.lastHash;
        // Say a picture changes and then stays: its first drawn frame sets sameFrames to 0, the
        // next two raise it to 1 and 2, and the fourth is dry. When a dry frame's hash differs,
        // the count drops to 0 and the frame after it is drawn, so a change appears one frame
        // late. lastHash keeps describing the last drawn picture throughout.
        if (m.dry) {
            // Built, not drawn: the window still shows this picture, or (changed) the next
            // frame draws it.
            ++m.framesSkipped;
            if (!same) m.sameFrames = 0;
            m.clips.clear();
            m.drawing = false;
            m.skipped = !same;
            return;
        }
        m.sameFrames = same ? m.sameFrames + 1 : 0;
        m.lastHash = m.frameHash;
    }
    if (!m.toBackend) {
    } else if (m.window) {
        if (m.frame) {
            // The copy must go to the window, uncut by any clip left from drawing, and with
            // blending off so that the frame's alpha does not mix it with old window contents.
            SDL_SetRenderTarget(m.sdl, nullptr);
            SDL_RenderSetClipRect(m.sdl, nullptr);
            SDL_SetTextureBlendMode(m.frame, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(m.sdl, m.frame, nullptr, nullptr);
        }
        SDL_RenderPresent(m.sdl);
    } else {
        // Nothing is presented without a window, so SDL's batched commands are pushed out here to
        // reach the frame texture or surface.
        SDL_RenderFlush(m.sdl);
    }
    m.clips.clear();
    m.drawing = false;
    m.haveFrame = true;
    m.skipped = false;
}

}  // namespace td
