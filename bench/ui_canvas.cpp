// The UI's per-frame walks over a busy canvas: 600 buttons with captions in a scrolling
// grid. Hit testing runs for every press and pointer move; drawing runs every frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/base/Log.h"
#include "engine/base/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Scenario.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiHit.h"
#include "engine/ui/UiSystem.h"

namespace {

// Each benchmark gets the same starting state: the world is emptied and a new scene filled. Every
// button is made at {0, 0}, so their places come from the grid's relayout, and one frame is run
// before anything is timed.
void buildCanvas() {
    td::World::get().reset();
    td::World::get().newScene("Bench");
    td::Canvas* c = td::ui::makeCanvas("Canvas");
    td::ScrollView* sv = td::ui::makeScrollView(c->gameObject(), "List", {0, 0}, {1600, 900}, {160, 90}, 10);
    for (int i = 0; i < 600; ++i) {
        std::string name = "B";
        name += std::to_string(i);
        td::ui::makeButton(sv->content.get(), name, "btn_xanh", std::to_string(i), {0, 0}, {150, 80}, 36);
    }
    sv->content->getComponent<td::Grid>()->relayout();
    td::World::get().frame(1.0 / 60);
}

void BM_HitTest(benchmark::State& state) {
    buildCanvas();
    float x = 0;
    for (auto _ : state) {
        // The probe sweeps one row at y 540 in steps of 37, so successive queries ask about
        // different places. From 0 it goes 37, 74 and on to 1924, the first value past 1900, then
        // starts again at 10.
        x = x > 1900 ? 10 : x + 37;
        benchmark::DoNotOptimize(td::UiHit::topmost({x, 540}));
    }
    td::World::get().reset();
}
BENCHMARK(BM_HitTest);

void BM_DrawCanvas(benchmark::State& state) {
    // Renderer and canvas are made before the loop, so only beginFrame, drawAll and endFrame are
    // measured.
    auto r = td::Renderer::createHeadless(1280, 720);
    buildCanvas();
    for (auto _ : state) {
        r->beginFrame();
        td::UiSystem::drawAll(*r);
        r->endFrame();
    }
    td::World::get().reset();
}
BENCHMARK(BM_DrawCanvas)->Unit(benchmark::kMillisecond);

void BM_ParseScenario(benchmark::State& state) {
    std::string text;
    // The text is built once, untimed: 200 rounds of three lines give a script of 600 lines, with
    // a different number in each wait.
    for (int i = 0; i < 200; ++i) {
        text += "tap \"Menu/Play\"\nwait until field Score Label.text == \"";
        text += std::to_string(i);
        text += "\" timeout 3\ndrag List by 0 -300 over 0.2\n";
    }
    for (auto _ : state) benchmark::DoNotOptimize(td::parseScenario(text));
}
BENCHMARK(BM_ParseScenario);

}  // namespace

int main(int argc, char** argv) {
    td::log::setConsoleEcho(false);  // missing sprites would log on every frame otherwise
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    td::World::get().reset();
    benchmark::Shutdown();
    return 0;
}
