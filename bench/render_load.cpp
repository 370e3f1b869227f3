// The gameplay-like load (400 sprites, 300 particles, 60 text labels) drawn through the
// renderer, against the very same triangles sent in one raw SDL_RenderGeometry call per
// frame, both on the software renderer. Prints both frame costs and their ratio.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

using namespace td;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Load {
    std::unique_ptr<Renderer> renderer;
    Camera* camera = nullptr;
};

// A level's worth of sprites spread over the view, one particle cloud, a HUD of labels.
Load& load() {
    static Load L = [] {
        Load l;
        log::setConsoleEcho(false);
        World::get().reset();
        Random::seed(7);
        World::get().newScene("bench");
        l.renderer = Renderer::createHeadless(kWidth, kHeight);
        GameObject* cam = createObject("Camera");
        cam->transform()->setPosition({0, 0, -10});
        l.camera = cam->addComponent<Camera>();
        l.camera->orthographicSize = 9;
        const char* sprites[] = {"square", "circle", "rounded", "coin", "star", "gear", "btn_xanh", "lock"};
        for (int i = 0; i < 400; ++i) {
            GameObject* g = createObject("Sprite");
            g->transform()->setPosition({Random::range(-15.0f, 15.0f), Random::range(-8.0f, 8.0f), 0});
            g->transform()->setEulerZ(Random::range(0.0f, 360.0f));
            auto* s = g->addComponent<SpriteRenderer>();
            s->sprite = sprites[i % 8];
            const float k = Random::range(0.4f, 1.4f);
            s->size = {k, k};
            s->color = Color(Random::value(), Random::value(), Random::value(), 1);
            s->sortingOrder = i % 11;
        }
        GameObject* fx = createObject("Particles");
        fx->setActive(false);
        auto* p = fx->addComponent<ParticleSystem>();
        p->playOnAwake = false;
        p->sprite = "soft";
        p->maxParticles = 300;
        p->lifetime = {1e6f, 1e6f};
        p->speed = {0, 6};
        p->spread = 360;
        p->size = {0.3f, 0.9f};
        p->startColors = {Color(1, 0.6f, 0.2f, 0.8f), Color(0.5f, 0.5f, 0.55f, 0.8f)};
        p->sortingOrder = 20;
        fx->setActive(true);
        p->emit(300);
        p->simulate(1.0f);  // spread them out; they stay (no time passes while benchmarking)
        l.renderer->addOverlay(0, [](Renderer& r) {
            static const char* words[] = {"Score 123450", "Bone break x3", "Air time 2.4 s", "Flip!", "Кукла", "布娃娃"};
            for (int i = 0; i < 60; ++i) {
                TextStyle s;
                s.size = 22.0f + static_cast<float>(i % 4) * 6;
                s.align = TextStyle::Left;
                s.outline = i % 3 == 0 ? 2.0f : 0.0f;
                const float x = static_cast<float>((i % 6) * 210), y = static_cast<float>((i / 6) * 70);
                r.drawText(words[i % 6], {x + 10, y + 10, 200, 50}, s);
            }
        });
        // Rasterise everything once so both sides measure the steady state.
        l.renderer->beginFrame();
        l.renderer->drawScene();
        l.renderer->endFrame();
        return l;
    }();
    return L;
}

void drawFrame(Renderer& r) {
    r.beginFrame();
    r.drawScene();
    r.endFrame();
}

void BM_Renderer(benchmark::State& state) {
    Load& l = load();
    for (auto _ : state) drawFrame(*l.renderer);
    state.counters["draw_calls"] = l.renderer->drawCallsLastFrame();
}

// The same frame as recorded triangles, merged into one call.
void BM_RawGeometry(benchmark::State& state) {
    Load& l = load();
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    SDL_Texture* texture = nullptr;
    int textures = 0;
    l.renderer->recordSubmissions([&](SDL_Texture* t, BlendMode, const SDL_Vertex* v, int nv, const int* idx, int ni) {
        if (t != texture) ++textures;
        texture = t;
        const int base = static_cast<int>(verts.size());
        verts.insert(verts.end(), v, v + nv);
        for (int i = 0; i < ni; ++i) indices.push_back(base + idx[i]);
    });
    drawFrame(*l.renderer);
    l.renderer->recordSubmissions(nullptr);
    if (textures != 1) state.SkipWithError("the frame used more than one texture");
    SDL_Renderer* sdl = l.renderer->sdl();
    const Color bg = l.camera->backgroundColor;
    for (auto _ : state) {
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, Uint8(bg.r * 255), Uint8(bg.g * 255), Uint8(bg.b * 255), 255);
        SDL_RenderClear(sdl);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(sdl, texture, verts.data(), static_cast<int>(verts.size()), indices.data(),
                           static_cast<int>(indices.size()));
        SDL_RenderFlush(sdl);
    }
    state.counters["triangles"] = static_cast<double>(indices.size() / 3);
}

BENCHMARK(BM_Renderer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawGeometry)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Remembers each benchmark's time per iteration to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perFrameMs;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0)
                perFrameMs[r.run_name.function_name] = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond ? 1 : 1e-6);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto a = reporter.perFrameMs.find("BM_Renderer"), b = reporter.perFrameMs.find("BM_RawGeometry");
    if (a != reporter.perFrameMs.end() && b != reporter.perFrameMs.end() && b->second > 0) {
        std::printf("renderer frame: %.3f ms\nraw geometry frame: %.3f ms\nratio: %.2f (target <= 1.5)\n", a->second,
                    b->second, a->second / b->second);
    }
    load().renderer.reset();
    World::get().reset();
    benchmark::Shutdown();
    return 0;
}
