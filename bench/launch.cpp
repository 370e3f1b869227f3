// What a launch frame costs, whole: three launches (the standard one, simulate --level 0
// --doll 0 --power 1 --seed 1; the School Bus with the bomb, --vehicle 6 --kit 0 --use-kit
// 1.5; the Volcano, --level 7) run headless with the game's real file store in a temporary
// folder, each frame timed from the start of World::frame to its end (posted work, input,
// starts, fixed steps with their physics, update, routines, late update, render, GUI, the
// destroy queue). Box2D's own part is b2World::Step's time less the game's contact callbacks
// that run inside it (measured in a second, probed run of the same launch: the probes' clock
// reads would weigh on the whole-frame figure). The repetitions interleave the launches
// (standard, bus, volcano, standard, ...) and each figure is the median over them.
//
// Allocations are counted over whole frames (from one second after the launch): C++
// allocations (operator new: our code and the standard library it calls) apart from the C
// allocations of the libraries (malloc: SQLite, SDL, Mesa, Box2D's blocks). A frame that
// wrote the store (the countdown's periodic save, the launch's results) is a change of
// state and counted apart from the steady ones. Effects are copied ahead as many as earlier
// launches of the run needed, so the first repetition warms that up, as a player's first
// launch does. TD_BENCH_TRACE=N prints the N commonest places the steady frames' C++ ones
// come from (from the second repetition on).
//
// Prints each figure beside its target and exits 1 when one is missed.
#include <box2d/box2d.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Prefs.h"
#include "game/core/SimulateCommand.h"

// ---------------------------------------------------------------- allocation counting

extern "C" char __executable_start;

namespace {
std::atomic<bool> g_counting{false};
std::atomic<int64_t> g_news{0}, g_mallocs{0};
bool g_trace = false;
thread_local bool t_inTrace = false;
std::map<std::string, int64_t>* g_sites = nullptr;
// The sites of the frame being run: added to g_sites once it is known to be a steady one.
std::map<std::string, int64_t> g_frameSites;

void noteNew() {
    if (!g_counting.load(std::memory_order_relaxed)) return;
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (!g_trace || t_inTrace) return;
    t_inTrace = true;
    void* frames[12];
    const int n = backtrace(frames, 12);
    // Offsets into this executable: `addr2line -f -C -e bench_launch OFFSET` names them.
    std::string site;
    char buf[32];
    for (int i = 2; i < n; ++i) {
        const uintptr_t off = reinterpret_cast<uintptr_t>(frames[i]) - reinterpret_cast<uintptr_t>(&__executable_start);
        if (off > (uintptr_t(1) << 32)) continue;  // another library
        std::snprintf(buf, sizeof buf, "%#lx ", static_cast<unsigned long>(off));
        site += buf;
    }
    if (g_sites) ++g_frameSites[site];
    t_inTrace = false;
}
}  // namespace

extern "C" void* __libc_malloc(size_t);
extern "C" void* malloc(size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}

void* operator new(size_t n) {
    noteNew();
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, std::align_val_t a) {
    noteNew();
    void* p = nullptr;
    if (posix_memalign(&p, std::max(sizeof(void*), static_cast<size_t>(a)), n ? n : 1) != 0) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace td {

using BenchClock = std::chrono::steady_clock;

// ---------------------------------------------------------------- probes

struct Probe {
    double box2d = 0;      // seconds inside b2World::Step
    double callbacks = 0;  // of those, in the layer's contact callbacks and filter
    bool timeCallbacks = false;
};
Probe g_probe;

// Stands between Box2D and the physics layer, timing every callback it forwards.
class CallbackTimer : public b2ContactListener, public b2ContactFilter {
public:
    b2ContactListener* listener = nullptr;
    b2ContactFilter* filter = nullptr;
    void install(b2World& w) {
        const b2ContactManager& cm = w.GetContactManager();
        if (cm.m_contactListener == this) return;
        listener = cm.m_contactListener;
        filter = cm.m_contactFilter;
        w.SetContactListener(this);
        w.SetContactFilter(this);
    }
    void BeginContact(b2Contact* c) override { timed([&] { listener->BeginContact(c); }); }
    void EndContact(b2Contact* c) override { timed([&] { listener->EndContact(c); }); }
    void PreSolve(b2Contact* c, const b2Manifold* m) override { timed([&] { listener->PreSolve(c, m); }); }
    void PostSolve(b2Contact* c, const b2ContactImpulse* i) override { timed([&] { listener->PostSolve(c, i); }); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        bool r = true;
        timed([&] { r = filter->ShouldCollide(a, b); });
        return r;
    }

private:
    template <class F>
    void timed(F f) {
        const auto t0 = BenchClock::now();
        f();
        g_probe.callbacks += std::chrono::duration<double>(BenchClock::now() - t0).count();
    }
};
CallbackTimer g_callbacks;

// Registered after the physics world, so its physicsStep reads each step's profile.
class StepProbe : public EngineSystem {
public:
    void physicsStep(float) override {
        b2World& w = PhysicsWorld::get().world();
        g_probe.box2d += w.GetProfile().step / 1000.0;
        if (g_probe.timeCallbacks) g_callbacks.install(w);  // for the next step
    }
};
StepProbe g_stepProbe;

struct Scenario {
    const char* name;
    int level, vehicle, kit;
    double useKitAt;
};

struct Figures {
    double frameUs = 0;       // median whole frame
    double meanFrameUs = 0;   // mean whole frame
    double box2dUs = 0;       // Box2D's own part per frame
    double gameSeconds = 0, wallSeconds = 0;
    double newsPerFrame = 0, mallocsPerFrame = 0;  // C++ allocations: per steady frame
    int64_t storeFrames = 0;                        // frames that wrote the store
    double newsPerStoreFrame = 0;
    int64_t frames = 0;
};

// One launch; `probed` times the callbacks inside the step instead of whole frames.
Figures runOnce(const Scenario& s, bool probed) {
    SimulateOptions o;
    o.level = s.level;
    o.doll = 0;
    o.power = 1;
    o.seed = 1;
    o.vehicle = s.vehicle;
    o.kit = s.kit;
    o.useKitAt = s.useKitAt;
    o.keepStore = true;  // the real file store the benchmark opened
    std::vector<double> frames;
    frames.reserve(8000);
    BenchClock::time_point t0;
    int64_t frame = 0, counted = 0, mallocs0 = 0;
    int64_t frameNews0 = 0, steadyNews = 0, steadyFrames = 0, storeNews = 0, storeFrames = 0;
    uint64_t frameWrites0 = 0;
    double box2dAtStart = 0;
    g_probe = {};
    g_probe.timeCallbacks = probed;
    o.beforeBuild = [] {
        PhysicsWorld::get().ensureRegistered();
        World::get().addSystem(&g_stepProbe);
    };
    o.aroundFrame = [&](bool before) {
        if (before) {
            if (frame == 60) {  // steady from one second after the launch
                box2dAtStart = g_probe.box2d;
                mallocs0 = g_mallocs.load();
            }
            frameNews0 = g_news.load();
            frameWrites0 = Prefs::fileWrites();
            g_counting = frame >= 60 && !probed;  // inside frames only
            t0 = BenchClock::now();
            return;
        }
        const double dt = std::chrono::duration<double>(BenchClock::now() - t0).count();
        g_counting = false;
        if (frame >= 60) {
            frames.push_back(dt);
            ++counted;
            // A frame that wrote the store (the countdown's periodic save, the launch's
            // results) is a change of state, not a steady frame: its allocations count apart.
            const int64_t news = g_news.load() - frameNews0;
            if (Prefs::fileWrites() != frameWrites0) {
                storeNews += news;
                ++storeFrames;
            } else {
                steadyNews += news;
                ++steadyFrames;
                if (g_sites)
                    for (const auto& [site, n] : g_frameSites) (*g_sites)[site] += n;
            }
            g_frameSites.clear();
        }
        ++frame;
    };
    const auto w0 = BenchClock::now();
    const SimulateResult r = runSimulation(o);
    const double wall = std::chrono::duration<double>(BenchClock::now() - w0).count();
    g_counting = false;
    Figures f;
    f.frames = counted;
    f.gameSeconds = r.endTime;
    f.wallSeconds = wall;
    if (counted > 0) {
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        f.frameUs = sorted[sorted.size() / 2] * 1e6;
        double sum = 0;
        for (double d : frames) sum += d;
        f.meanFrameUs = sum / static_cast<double>(counted) * 1e6;
        const double own = g_probe.box2d - box2dAtStart - (probed ? g_probe.callbacks : 0);
        f.box2dUs = own / static_cast<double>(counted) * 1e6;
        f.newsPerFrame = steadyFrames ? static_cast<double>(steadyNews) / static_cast<double>(steadyFrames) : 0;
        f.storeFrames = storeFrames;
        f.newsPerStoreFrame = storeFrames ? static_cast<double>(storeNews) / static_cast<double>(storeFrames) : 0;
        f.mallocsPerFrame = static_cast<double>(g_mallocs.load() - mallocs0) / static_cast<double>(counted);
    }
    return f;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace td

int main(int argc, char** argv) {
    using namespace td;
    int reps = 5;
    if (argc > 1) reps = std::max(1, std::atoi(argv[1]));
    g_trace = std::getenv("TD_BENCH_TRACE") != nullptr;
    std::map<std::string, int64_t> sites;
    g_sites = nullptr;  // from the second repetition on (the first warms what a run keeps)
    log::setConsoleEcho(false);
    AudioDevice::disable("benchmark");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("td-bench-launch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Prefs::open(dir);

    const Scenario scenarios[] = {{"standard launch", 0, -1, -1, -1},
                                  {"school bus with the bomb", 0, 6, 0, 1.5},
                                  {"volcano", 7, -1, -1, -1}};
    constexpr double kRatioTarget = 1.5, kAllocTarget = 0;
    constexpr int kSpeedTarget = 400;
    struct Acc {
        std::vector<double> frame, mean, box2dPlain, callbacks, speed, news, mallocs, storeNews;
        int64_t frames = 0, storeFrames = 0;
    };
    std::vector<Acc> acc(std::size(scenarios));
    const uint64_t writes0 = Prefs::fileWrites();
    for (int rep = 0; rep < reps; ++rep) {
        if (rep == 1 || reps == 1) g_sites = &sites;
        for (size_t k = 0; k < std::size(scenarios); ++k) {
            const Figures plain = runOnce(scenarios[k], false);
            const Figures probed = runOnce(scenarios[k], true);
            Acc& a = acc[k];
            a.frame.push_back(plain.frameUs);
            a.mean.push_back(plain.meanFrameUs);
            a.box2dPlain.push_back(plain.box2dUs);
            // The callbacks' share per frame, from the probed run of the same launch.
            a.callbacks.push_back(plain.box2dUs > 0 ? plain.box2dUs - probed.box2dUs : 0);
            a.speed.push_back(plain.wallSeconds > 0 ? plain.gameSeconds / plain.wallSeconds : 0);
            a.news.push_back(plain.newsPerFrame);
            a.mallocs.push_back(plain.mallocsPerFrame);
            a.storeNews.push_back(plain.newsPerStoreFrame);
            a.frames = plain.frames;
            a.storeFrames = plain.storeFrames;
        }
    }
    const uint64_t writes = Prefs::fileWrites() - writes0;

    bool failed = false;
    std::printf("median of %d interleaved repetitions, release build, whole frames from 1 s after the launch, "
                "real file store\n",
                reps);
    for (size_t k = 0; k < std::size(scenarios); ++k) {
        const Acc& a = acc[k];
        const double frame = median(a.mean);
        // Box2D's own part: its step less the callbacks into the game that run inside it.
        const double box2d = std::max(1e-9, median(a.box2dPlain) - std::max(0.0, median(a.callbacks)));
        const double ratio = frame / box2d;
        const double news = median(a.news);
        const bool ok = ratio <= kRatioTarget && news <= kAllocTarget;
        failed |= !ok;
        std::printf("%-25s whole frame %6.1f us (median frame %6.1f us), Box2D step %6.1f us: whole frame / Box2D "
                    "step = %.2f (target <= %.1f)%s\n",
                    scenarios[k].name, frame, median(a.frame), box2d, ratio, kRatioTarget,
                    ratio <= kRatioTarget ? "" : "  MISSED");
        std::printf("%-25s %lld frames; C++ allocations (ours and the standard library) per steady frame: %.2f "
                    "(target %.0f)%s; %lld frames wrote the store, %.1f each; %.2f C allocations of the libraries "
                    "per frame\n",
                    "", static_cast<long long>(a.frames), news, kAllocTarget, news <= kAllocTarget ? "" : "  MISSED",
                    static_cast<long long>(a.storeFrames), median(a.storeNews), median(a.mallocs));
        std::printf("%-25s %.0f game s per wall s with set-up and teardown (launch alone, in this process; the "
                    "command's target >= %d is for a whole process)\n",
                    "", median(a.speed), kSpeedTarget);
    }
    std::printf("store writes during all launches: %llu (a launch writes its results once; no frame writes)\n",
                static_cast<unsigned long long>(writes));
    if (g_trace) {
        std::vector<std::pair<int64_t, std::string>> top;
        for (auto& [site, n] : sites) top.push_back({n, site});
        std::sort(top.rbegin(), top.rend());
        const size_t shown = static_cast<size_t>(std::max(25, std::atoi(std::getenv("TD_BENCH_TRACE"))));
        for (size_t i = 0; i < top.size() && i < shown; ++i)
            std::printf("%8lld  %s\n", static_cast<long long>(top[i].first), top[i].second.c_str());
    }
    Prefs::close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return failed ? 1 : 0;
}
