// A gameplay frame at 1920 x 1080 drawn through the real backend: the first level, the doll
// in flight with blood, the HUD. Prints
//  - the CPU time per frame spent in our code before the backend (target <= 2 ms),
//  - draw calls and triangles,
//  - the whole frame against a minimal hand-written GLES2 draw of the very same vertex data
//    from one buffer on the same GL context (target ratio <= 1.2),
//  - heap allocations in steady frames of the scene (0 expected).
// GL queues work, so every measured frame ends with a finish: a one-pixel read back. The two
// sides run interleaved (A B A B ...) and the ratio is the median of the per-round ratios.
#include <SDL.h>
#include <SDL_opengles2.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "app/Frontend.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Renderer.h"
#include "game/shared/Doll.h"
#include "game/core/DebugKeys.h"
#include "game/core/GameController.h"
#include "game/shared/GameData.h"
#include "game/shared/GameParticlesManager.h"
#include "game/core/GameplayScene.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"

namespace {
// Counts allocations while `g_counting` is on, to show that steady frames make none.
bool g_counting = false;
long g_allocations = 0;
}  // namespace

#ifdef TD_TRACE_ALLOC
#include <execinfo.h>
#endif
void* operator new(std::size_t n) {
    if (g_counting) ++g_allocations;
#ifdef TD_TRACE_ALLOC
    // The count has already gone up, so allocations 1 to 399 of a counted span are traced and the
    // rest only counted. Counting is off while the trace is written: an allocation made by the
    // tracing itself would otherwise be counted and come back into this branch.
    if (g_counting && g_allocations < 400) {
        g_counting = false;
        void* bt[12];
        int k = backtrace(bt, 12);
        backtrace_symbols_fd(bt, k, 2);
        std::fprintf(stderr, "----\n");
        g_counting = true;
    }
#endif
    // malloc(0) may return null without being out of memory, so a request for zero bytes asks for
    // one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The replaced operator new allocates with malloc, so free is the right release here.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace td;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kDt = 1.0 / 60.0;

// CPU time of the calling thread alone: time spent asleep, waiting or in other threads is left
// out. It suits the measurement of our own code, while the comparison of finished frames needs the
// wall clock below.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---------------- the scene ----------------

struct BenchScene {
    std::filesystem::path prefsDir;
    std::unique_ptr<Renderer> renderer;
    GameController* gc = nullptr;
};

// Brings the game to one repeatable moment and freezes it there. Returns false when the store, the
// renderer or the gameplay cannot be made; main then stops with exit code 1.
bool buildScene(BenchScene& s) {
    s.prefsDir = std::filesystem::temp_directory_path() / ("tumbledoll-bench-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(s.prefsDir);
    if (!Prefs::open(s.prefsDir)) return false;
    World::get().reset();
    // The fixed seed comes before the scene is built, so the random draws made while building and
    // flying start from the same state in every run.
    Random::seed(1);
    GameData::gameMode = GameMode::NORMAL;
    World::get().newScene("Gameplay");
    s.renderer = Renderer::createHeadless(kWidth, kHeight);
    if (!s.renderer) return false;
    // The world runs without drawing; the benchmark draws when it measures.
    s.renderer->setDrawOnRequest(true);
    PlayerPersistentData::ensure();
    if (!GameFlowData::instance()) createObject("GameFlowData")->addComponent<GameFlowData>();
    GameFlowData* flow = GameFlowData::instance();
    // A missing flow or a missing level 0 is no failure here: levelPrefab just stays as it was.
    if (const CatalogueLevel* l = flow ? flow->findLevel(0) : nullptr) flow->levelPrefab.reset(l->getTemplate());
    s.gc = buildGameplay(*World::get().activeScene(), GameplaySetup{true});
    if (!s.gc) return false;
    if (auto* keys = s.gc->getComponent<DebugKeys>()) keys->setEnabled(false);
    s.gc->lastDollID = 0;
    // 31 frames of 1/60 s are about 0.52 game seconds, all before the launch.
    for (int i = 0; i < 31; ++i) World::get().frame(kDt);  // the level, the doll, its pose settles
    s.gc->startSimulate(1.0f);
    for (int i = 0; i < 20; ++i) World::get().frame(kDt);  // a third of a second into the flight
    // Blood around the flying doll (as hits make it), given a few frames to spread.
    if (Doll* d = s.gc->currentDoll.get(); d && GameParticlesManager::instance) {
        const Vec3 at = d->transform()->position();
        // Eight bursts in a grid of four columns and two rows around the doll: x offsets -0.45,
        // -0.15, 0.15 and 0.45, y offsets -0.2 and 0.2. For i = 5, i % 4 = 1 gives x -0.15 and i /
        // 4 = 1 gives y 0.2.
        for (int i = 0; i < 8; ++i)
            GameParticlesManager::instance->showBloodParticle(at + Vec3(0.3f * static_cast<float>(i % 4) - 0.45f,
                                                                        0.4f * static_cast<float>(i / 4) - 0.2f, 0));
    }
    for (int i = 0; i < 3; ++i) World::get().frame(kDt);
    // From here the picture holds still: time stops, frames go on.
    Time::setTimeScale(0);
    // The first frame after the stop is spent here, so it is not among the frames main measures.
    World::get().frame(kDt);
    return true;
}

// Returns without waiting for the GL. The allocation count and the CPU timing use it alone;
// wherever wall time is taken, finish must follow, or work still queued would be missed or charged
// to the next frame.
void drawFrame(Renderer& r) {
    r.beginFrame();
    r.drawScene();
    r.endFrame();
}

// The one-pixel read back that makes the GL finish the frame.
void finish(Renderer& r) {
    Uint32 px = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_Texture* prev = SDL_GetRenderTarget(r.sdl());
    // The last argument is the pitch: one RGBA32 pixel makes a row of 4 bytes, which just fills
    // px.
    SDL_RenderReadPixels(r.sdl(), &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
    SDL_SetRenderTarget(r.sdl(), prev);
}

// ---------------- the hand-written GLES2 draw ----------------

struct Gl {
// Each entry becomes a function pointer that is null until load has run, so nothing in Gl may be
// called before that.
#define TD_GL(type, name) type name = nullptr;
    TD_GL(PFNGLCREATESHADERPROC, CreateShader)
    TD_GL(PFNGLSHADERSOURCEPROC, ShaderSource)
    TD_GL(PFNGLCOMPILESHADERPROC, CompileShader)
    TD_GL(PFNGLGETSHADERIVPROC, GetShaderiv)
    TD_GL(PFNGLCREATEPROGRAMPROC, CreateProgram)
    TD_GL(PFNGLATTACHSHADERPROC, AttachShader)
    TD_GL(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)
    TD_GL(PFNGLLINKPROGRAMPROC, LinkProgram)
    TD_GL(PFNGLGETPROGRAMIVPROC, GetProgramiv)
    TD_GL(PFNGLUSEPROGRAMPROC, UseProgram)
    TD_GL(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)
    TD_GL(PFNGLUNIFORM1IPROC, Uniform1i)
    TD_GL(PFNGLUNIFORM2FPROC, Uniform2f)
    TD_GL(PFNGLGENBUFFERSPROC, GenBuffers)
    TD_GL(PFNGLBINDBUFFERPROC, BindBuffer)
    TD_GL(PFNGLBUFFERDATAPROC, BufferData)
    TD_GL(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)
    TD_GL(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)
    TD_GL(PFNGLGETVERTEXATTRIBIVPROC, GetVertexAttribiv)
    TD_GL(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)
    TD_GL(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)
    TD_GL(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)
    TD_GL(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)
    TD_GL(PFNGLGENTEXTURESPROC, GenTextures)
    TD_GL(PFNGLBINDTEXTUREPROC, BindTexture)
    TD_GL(PFNGLACTIVETEXTUREPROC, ActiveTexture)
    TD_GL(PFNGLTEXIMAGE2DPROC, TexImage2D)
    TD_GL(PFNGLTEXPARAMETERIPROC, TexParameteri)
    TD_GL(PFNGLVIEWPORTPROC, Viewport)
    TD_GL(PFNGLCLEARCOLORPROC, ClearColor)
    TD_GL(PFNGLCLEARPROC, Clear)
    TD_GL(PFNGLENABLEPROC, Enable)
    TD_GL(PFNGLDISABLEPROC, Disable)
    TD_GL(PFNGLISENABLEDPROC, IsEnabled)
    TD_GL(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)
    TD_GL(PFNGLDRAWARRAYSPROC, DrawArrays)
    TD_GL(PFNGLREADPIXELSPROC, ReadPixels)
    TD_GL(PFNGLGETINTEGERVPROC, GetIntegerv)
    TD_GL(PFNGLSCISSORPROC, Scissor)
#undef TD_GL
    bool load() {
        bool ok = true;
        // The pointer type comes from the member itself, so only the name string has to match. One
        // failed lookup turns ok false for good, yet the others are still tried. A GL context must
        // be current for the lookups to mean anything.
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
            ok = ok && fn;
        };
        get(CreateShader, "glCreateShader"); get(ShaderSource, "glShaderSource"); get(CompileShader, "glCompileShader");
        get(GetShaderiv, "glGetShaderiv"); get(CreateProgram, "glCreateProgram"); get(AttachShader, "glAttachShader");
        get(BindAttribLocation, "glBindAttribLocation"); get(LinkProgram, "glLinkProgram");
        get(GetProgramiv, "glGetProgramiv"); get(UseProgram, "glUseProgram");
        get(GetUniformLocation, "glGetUniformLocation"); get(Uniform1i, "glUniform1i"); get(Uniform2f, "glUniform2f");
        get(GenBuffers, "glGenBuffers"); get(BindBuffer, "glBindBuffer"); get(BufferData, "glBufferData");
        get(EnableVertexAttribArray, "glEnableVertexAttribArray");
        get(DisableVertexAttribArray, "glDisableVertexAttribArray");
        get(GetVertexAttribiv, "glGetVertexAttribiv"); get(VertexAttribPointer, "glVertexAttribPointer");
        get(GenFramebuffers, "glGenFramebuffers"); get(BindFramebuffer, "glBindFramebuffer");
        get(FramebufferTexture2D, "glFramebufferTexture2D"); get(GenTextures, "glGenTextures");
        get(BindTexture, "glBindTexture"); get(ActiveTexture, "glActiveTexture"); get(TexImage2D, "glTexImage2D");
        get(TexParameteri, "glTexParameteri"); get(Viewport, "glViewport"); get(ClearColor, "glClearColor");
        get(Clear, "glClear"); get(Enable, "glEnable"); get(Disable, "glDisable"); get(IsEnabled, "glIsEnabled");
        get(BlendFuncSeparate, "glBlendFuncSeparate"); get(DrawArrays, "glDrawArrays");
        get(ReadPixels, "glReadPixels"); get(GetIntegerv, "glGetIntegerv"); get(Scissor, "glScissor");
        return ok;
    }
};

// One frame's triangles as the renderer sent them, flattened into one vertex buffer, drawn in
// runs of the same texture and blend.
struct RawFrame {
    // first and count are in vertices, not triangles, and index RawFrame::vertices. Runs stay in
    // the order of submission, since blending depends on it. The texture pointer is borrowed from
    // the renderer.
    struct Run {
        SDL_Texture* texture;
        BlendMode blend;
        int first, count;
    };
    std::vector<SDL_Vertex> vertices;
    std::vector<Run> runs;
};

// Draws a recorded frame with bare GL calls on the context SDL's renderer is using. Call setUp
// once and draw only if it returned true. Both flush SDL's queue, save the GL state, do their work
// and restore the state, because SDL goes on drawing between the raw frames.
class RawGles2 {
public:
    bool setUp(Renderer& r, const RawFrame& f) {
        // Only the address is kept: draw walks the runs each frame, so f must outlive this object.
        // The vertices are copied into the GL buffer below, and later changes to them would not be
        // seen.
        frame_ = &f;
        renderer_ = r.sdl();
        if (!gl_.load()) return fail("GL functions are missing");
        // SDL batches its draws. Those still queued must reach the GL before the state changes, or
        // they would be carried out later under the wrong moment's state.
        SDL_RenderFlush(renderer_);
        Saved saved = save();
        // Turns pixels into clip space: at width 1920, x = 960 gives 960 / 1920 * 2 - 1 = 0, the
        // middle. y is not flipped, so pixel row 0 lands at -1, the bottom row of the target
        // texture. That changes the orientation of the picture, not the number of pixels filled.
        const char* vs =
            "attribute vec2 aPos; attribute vec4 aColor; attribute vec2 aUv; uniform vec2 uSize;\n"
            "varying vec4 vColor; varying vec2 vUv;\n"
            "void main() { vColor = aColor; vUv = aUv;\n"
            "  gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, aPos.y / uSize.y * 2.0 - 1.0, 0.0, 1.0); }\n";
        // The precision line is needed by GLSL ES, which has no default float precision in
        // fragment shaders; the guard hides it from desktop compilers.
        const char* fs =
            "#ifdef GL_ES\nprecision mediump float;\n#endif\n"
            "uniform sampler2D uTex; varying vec4 vColor; varying vec2 vUv;\n"
            "void main() { gl_FragColor = texture2D(uTex, vUv) * vColor; }\n";
        program_ = gl_.CreateProgram();
        for (auto [type, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            GLuint sh = gl_.CreateShader(static_cast<GLenum>(type));
            gl_.ShaderSource(sh, 1, &src, nullptr);
            gl_.CompileShader(sh);
            GLint ok = 0;
            gl_.GetShaderiv(sh, GL_COMPILE_STATUS, &ok);
            // The comma runs restore first and then returns fail's false, so SDL gets its state
            // back on this way out as well.
            if (!ok) return restore(saved), fail("a shader does not compile");
            gl_.AttachShader(program_, sh);
        }
        // Attribute locations take effect at the next link, so they are bound before LinkProgram.
        // draw relies on these numbers: 0 position, 1 colour, 2 texture coordinate.
        gl_.BindAttribLocation(program_, 0, "aPos");
        gl_.BindAttribLocation(program_, 1, "aColor");
        gl_.BindAttribLocation(program_, 2, "aUv");
        gl_.LinkProgram(program_);
        GLint linked = 0;
        gl_.GetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (!linked) return restore(saved), fail("the program does not link");
        gl_.GenBuffers(1, &buffer_);
        gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
        // Uploaded once, outside the timed rounds, so draw pays nothing for sending vertices.
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.vertices.size() * sizeof(SDL_Vertex)),
                       f.vertices.data(), GL_STATIC_DRAW);
        gl_.GenTextures(1, &target_);
        gl_.BindTexture(GL_TEXTURE_2D, target_);
        // Null pixels reserve the storage without filling it; draw clears it at the start of each
        // frame. It has the size of the game's frame, so both sides cover the same area.
        gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_.GenFramebuffers(1, &fbo_);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        restore(saved);
        return true;
    }

    // One frame: clear, the runs from the one buffer, a one-pixel read back.
    void draw() {
        SDL_RenderFlush(renderer_);
        Saved saved = save();
        gl_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        gl_.Viewport(0, 0, kWidth, kHeight);
        // A scissor box left on by SDL would limit the clear as well as the draws.
        gl_.Disable(GL_SCISSOR_TEST);
        gl_.ClearColor(0, 0, 0, 1);
        gl_.Clear(GL_COLOR_BUFFER_BIT);
        gl_.UseProgram(program_);
        // glUniform calls act on the program in use, so they must come after UseProgram.
        gl_.Uniform2f(gl_.GetUniformLocation(program_, "uSize"), kWidth, kHeight);
        gl_.Uniform1i(gl_.GetUniformLocation(program_, "uTex"), 0);
        gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
        for (GLuint a = 0; a < 3; ++a) gl_.EnableVertexAttribArray(a);
        const auto stride = static_cast<GLsizei>(sizeof(SDL_Vertex));
        // With a buffer bound, the last argument is a byte offset into it and not an address, so
        // buffer_ has to be bound by now.
        gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SDL_Vertex, position)));
        // Normalised bytes: a colour value of 255 reaches the shader as 1.0.
        gl_.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(SDL_Vertex, color)));
        gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SDL_Vertex, tex_coord)));
        gl_.Enable(GL_BLEND);
        gl_.ActiveTexture(GL_TEXTURE0);
        SDL_Texture* bound = nullptr;
        for (const RawFrame::Run& run : frame_->runs) {
            // A run that differs from the one before only in its blend keeps the texture bound.
            // SDL binds to the active unit, which is why unit 0 was selected before the loop: uTex
            // samples from there.
            if (run.texture != bound) {
                if (bound) SDL_GL_UnbindTexture(bound);
                bound = run.texture;
                if (bound) SDL_GL_BindTexture(bound, nullptr, nullptr);
            }
            // Source colour 0.8 with alpha 0.25 over 0.4: additive gives 0.8 * 0.25 + 0.4 = 0.6,
            // the other case 0.2 + 0.4 * 0.75 = 0.5. Additive runs leave the target's alpha
            // untouched.
            if (run.blend == BlendMode::Additive)
                gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            gl_.DrawArrays(GL_TRIANGLES, run.first, run.count);
        }
        if (bound) SDL_GL_UnbindTexture(bound);
        unsigned char px[4];
        // Reads from fbo_, which is still bound, so it waits for this frame's drawing. It must
        // stay ahead of restore, which binds SDL's framebuffer again.
        gl_.ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        restore(saved);
    }

    const std::string& error() const { return error_; }

private:
    // What SDL's renderer believes is bound; put back after every raw draw.
    struct Saved {
        GLint program, fbo, buffer, texture, active, viewport[4], scissorBox[4];
        GLboolean blend, scissor;
        // Eight is the least number of vertex attributes a GLES2 implementation must offer, so
        // indices 0 to 7 exist everywhere.
        GLint attrib[8];
    };
    Saved save() {
        Saved s{};
        gl_.GetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        gl_.GetIntegerv(GL_FRAMEBUFFER_BINDING, &s.fbo);
        gl_.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.buffer);
        // The active unit is noted before unit 0 is selected; read afterwards, it would always be
        // unit 0. The texture saved next is therefore the one on unit 0, whichever unit was
        // active.
        gl_.GetIntegerv(GL_ACTIVE_TEXTURE, &s.active);
        gl_.ActiveTexture(GL_TEXTURE0);
        gl_.GetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
        gl_.GetIntegerv(GL_VIEWPORT, s.viewport);
        gl_.GetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
        s.blend = gl_.IsEnabled(GL_BLEND);
        s.scissor = gl_.IsEnabled(GL_SCISSOR_TEST);
        for (GLuint a = 0; a < 8; ++a) gl_.GetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.attrib[a]);
        return s;
    }
    void restore(const Saved& s) {
        gl_.UseProgram(static_cast<GLuint>(s.program));
        gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.fbo));
        gl_.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.buffer));
        // Mirrors save: the texture goes back on unit 0 first, and only then is the former unit
        // made active. The other way round, the texture could land on the wrong unit.
        gl_.ActiveTexture(GL_TEXTURE0);
        gl_.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture));
        gl_.ActiveTexture(static_cast<GLenum>(s.active));
        gl_.Viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
        gl_.Scissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
        (s.blend ? gl_.Enable : gl_.Disable)(GL_BLEND);
        (s.scissor ? gl_.Enable : gl_.Disable)(GL_SCISSOR_TEST);
        for (GLuint a = 0; a < 8; ++a)
            (s.attrib[a] ? gl_.EnableVertexAttribArray : gl_.DisableVertexAttribArray)(a);
        // SDL sets its blend function for every draw; nothing else needs putting back.
    }
    // Always returns false, so a caller can note the reason and leave in one return statement.
    bool fail(const char* what) {
        error_ = what;
        return false;
    }

    Gl gl_;
    const RawFrame* frame_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    GLuint program_ = 0, buffer_ = 0, target_ = 0, fbo_ = 0;
    std::string error_;
};

// Takes a copy, so the caller's rounds keep their order. An even count averages the middle two:
// 1.0, 1.4, 1.1, 1.2 sorts to 1.0, 1.1, 1.2, 1.4 and gives 1.15. An empty list gives 0, as the
// ratios do when no raw draw ran.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 9, framesPerRound = 20;
    std::string png;
    // Stops one short of the end because every option takes a value; an option standing last is
    // ignored, as are unknown ones. A count that is not a number reads as 0 and is raised to 1,
    // which keeps the divisions by it valid.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--png") png = argv[i + 1];
        if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::string(argv[i]) == "--frames") framesPerRound = std::max(1, std::atoi(argv[i + 1]));
    }
    log::setConsoleEcho(false);
    AudioDevice::disable("benchmark");
    BenchScene s;
    if (!buildScene(s)) {
        std::fprintf(stderr, "cannot build the gameplay scene\n");
        return 1;
    }
    Renderer& r = *s.renderer;
    std::printf("backend: %s%s\n", r.backendName().c_str(), r.software() ? " (software fallback: no GL context)" : "");

    // Warm up: the first frames rasterise what the view needs and fill the atlas.
    for (int i = 0; i < 3; ++i) drawFrame(r), finish(r);

    // Steady frames: the world runs its frames (time stopped, the HUD live), each one drawn.
    long drawAllocations = 0;
    constexpr int kSteady = 120;
    for (int i = 0; i < kSteady; ++i) {
        // The world's own frame runs before counting is switched on, so only allocations made by
        // drawing are added up.
        World::get().frame(kDt);
        g_allocations = 0;
        g_counting = true;
        drawFrame(r);
        g_counting = false;
        drawAllocations += g_allocations;
    }
    finish(r);

    // What the frame sends: draw calls, triangles, the vertex data for the raw draw.
    RawFrame raw;
    // Index lists are written out as plain vertices, as DrawArrays needs: a quad of 4 vertices and
    // 6 indices adds 6. first is taken before they are appended, so it marks where this submission
    // begins.
    r.recordSubmissions([&](SDL_Texture* t, BlendMode b, const SDL_Vertex* v, int, const int* idx, int ni) {
        const int first = static_cast<int>(raw.vertices.size());
        for (int i = 0; i < ni; ++i) raw.vertices.push_back(v[idx[i]]);
        // Only neighbours are merged, which keeps the paint order. Submissions of 6 and 12
        // vertices with one texture and blend, then 6 with another, become the runs (0, 18) and
        // (18, 6).
        if (!raw.runs.empty() && raw.runs.back().texture == t && raw.runs.back().blend == b)
            raw.runs.back().count += ni;
        else
            raw.runs.push_back({t, b, first, ni});
    });
    drawFrame(r);
    finish(r);
    // Recording ends before the timed rounds; otherwise each later frame would add its vertices to
    // raw and its copying to the measured time.
    r.recordSubmissions(nullptr);
    // Read straight after the recorded frame, so both counts describe the frame held in raw.
    const int drawCalls = r.drawCallsLastFrame(), triangles = r.trianglesLastFrame();
    if (!png.empty()) {
        Image img = r.readFrame();
        if (img.empty() || !img.savePNG(png)) std::fprintf(stderr, "cannot write %s\n", png.c_str());
    }


    // Our code alone: the same frame with the backend switched off.
    r.setBackendEnabled(false);
    std::vector<double> ours;
    for (int k = 0; k < rounds; ++k) {
        // No finish is needed in these rounds: the backend is off, and this clock counts the
        // thread's own work only.
        const double t0 = threadCpuSeconds();
        for (int i = 0; i < framesPerRound; ++i) drawFrame(r);
        ours.push_back((threadCpuSeconds() - t0) / framesPerRound);
    }
    r.setBackendEnabled(true);

    RawGles2 gles;
    // With the software backend the test stops before setUp, which needs a GL context. haveRaw
    // then stays false and the rounds time the game's frame alone.
    const bool haveRaw = !r.software() && gles.setUp(r, raw);
    if (!r.software() && !haveRaw) std::printf("the hand-written GLES2 draw cannot run: %s\n", gles.error().c_str());

    // Interleaved rounds: A (the game's frame through SDL) then B (the raw draw), each a
    // number of finished frames; one ratio per round.
    std::printf("\n%-6s %14s %14s %8s\n", "round", "game ms/frame", "raw ms/frame", "ratio");
    std::vector<double> game, rawMs, ratios;
    for (int k = 0; k < rounds; ++k) {
        double t0 = wallSeconds();
        for (int i = 0; i < framesPerRound; ++i) drawFrame(r), finish(r);
        const double a = (wallSeconds() - t0) / framesPerRound * 1e3;
        // Zero stands for no raw draw: such a round adds no ratio, which also keeps the division
        // from dividing by zero.
        double b = 0;
        if (haveRaw) {
            t0 = wallSeconds();
            // draw ends with its own read back, so unlike the game's frame it takes no separate
            // finish.
            for (int i = 0; i < framesPerRound; ++i) gles.draw();
            b = (wallSeconds() - t0) / framesPerRound * 1e3;
        }
        game.push_back(a);
        rawMs.push_back(b);
        if (b > 0) ratios.push_back(a / b);
        std::printf("%-6d %14.3f %14.3f %8.3f\n", k + 1, a, b, b > 0 ? a / b : 0.0);
    }

    // Each ratio pairs two timings taken one after the other, so a slowdown of the whole machine
    // cancels out: 10 ms against 8 ms and 20 ms against 16 ms both give 1.25.
    const double oursMs = median(ours) * 1e3, ratio = median(ratios);
    std::printf("\nA gameplay frame at %d x %d (first level, the doll in flight, blood, HUD) on %s:\n", kWidth, kHeight,
                r.backendName().c_str());
    std::printf("  our code before the backend: %.3f ms CPU per frame (median of %d rounds; target <= 2 ms)\n", oursMs,
                rounds);
    std::printf("  draw calls: %d, triangles: %d, vertices in the raw buffer: %zu\n", drawCalls, triangles,
                raw.vertices.size());
    std::printf("  whole frame, finished by a one-pixel read back: %.3f ms (median)\n", median(game));
    if (haveRaw)
        std::printf("  hand-written GLES2 draw of the same vertices from one buffer: %.3f ms (median)\n", median(rawMs));
    std::printf("  whole frame / hand-written draw: %.3f (median of the %zu per-round ratios; target <= 1.2)\n", ratio,
                ratios.size());
    std::printf("  heap allocations while drawing %d steady frames: %ld (0 expected)\n", kSteady,
                drawAllocations);

    // The world goes before the renderer its scene was drawn with, and the store is closed before
    // its directory is deleted.
    Time::setTimeScale(1);
    World::get().reset();
    s.renderer.reset();
    Prefs::close();
    // With an error code remove_all reports failure without throwing, so a directory that cannot
    // be deleted does not cost the verdict below.
    std::error_code ec;
    std::filesystem::remove_all(s.prefsDir, ec);
    // The ratio counts only when the raw draw ran; without it the CPU time and the allocations
    // decide. The verdict is just printed: the exit code is 0 either way, so a script has to read
    // the text.
    const bool ok = oursMs <= 2.0 && (!haveRaw || ratio <= 1.2) && drawAllocations == 0;
    std::printf("%s\n", ok ? "targets met" : "targets NOT met");
    return 0;
}
