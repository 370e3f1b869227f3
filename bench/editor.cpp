// The map editor with a map of 500 placed items, drawn every frame at 1920 x 1080 through
// the real headless backend, with the real store and map files: how long the frames take
// that a player pays for while the map opens, while an item is dragged across the others,
// and while the map is saved (its 500 records and its thumbnail). Prints, for each phase, the
// median and the longest frame in CPU time of this thread with the GL backend switched off
// (every pass of our own runs, the drawing included up to the draw calls; the GPU's share,
// here Mesa's software rasteriser, is left out), against a target of 4 ms; and the drag frames against
// Box2D doing the overlap work of the same 500 footprints directly (a world of 500 kinematic
// bodies with sensor boxes, one moved each step, each body's fixtures queried for overlaps as
// the physics layer does for kinematic triggers). Repetitions are interleaved: each round
// times one drag frame of the editor and one step of the plain world; ratios are medians.
#include <box2d/box2d.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/base/AppInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "game/editor/EditorScene.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/editor/GameEditorController.h"
#include "game/editor/ObjectChildren.h"
#include "game/editor/ScreenshotHandle.h"

using namespace td;

namespace {

constexpr int kItems = 500;
constexpr double kDt = 1.0 / 60.0;

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double longest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// One frame of the world, timed.
double frame() {
    const double t0 = cpuSeconds();
    World::get().frame(kDt);
    return cpuSeconds() - t0;
}

// A map of kItems items on a grid 8 units apart (none overlaps), the doll clear of them.
void writeMap(int32_t id) {
    LevelEditor r;
    r.id = id;
    r.name = "Bench";
    r.canPlay = true;
    r.posDoll = {-20, 20, 0};
    r.posCamera = {0, 20, -10};
    GameDataEditorMode::WriteLevelEditor(r);
    std::vector<ObjectMapInfo> objs;
    const int items[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11};
    for (int i = 0; i < kItems; ++i) {
        ObjectMapInfo o;
        o.idObject = i + 1;
        o.idClassified = items[i % 11];
        o.isExist = true;
        o.objectmap = ObjectMap::NONE_SCALE_ROTATE;
        o.posObject = {static_cast<float>((i % 25) * 8), static_cast<float>((i / 25) * 8), 0};
        o.scaleObject = {1, 1, 1};
        o.sawRotate = 1;
        o.quatRotate = 1;
        objs.push_back(o);
    }
    GameDataEditorMode::WriteLevelEditorMapData(objs, id);
}

// Box2D alone: the same footprints as kinematic bodies with sensors, one moved per step.
struct PlainWorld {
    b2World world{b2Vec2(0, 0)};
    std::vector<b2Body*> bodies;
    struct Count : b2QueryCallback {
        b2Fixture* self = nullptr;
        int overlaps = 0;
        bool ReportFixture(b2Fixture* f) override {
            if (f->GetBody() != self->GetBody() &&
                b2TestOverlap(self->GetShape(), 0, f->GetShape(), 0, self->GetBody()->GetTransform(), f->GetBody()->GetTransform()))
                ++overlaps;
            return true;
        }
    };
    PlainWorld() {
        for (int i = 0; i < kItems; ++i) {
            b2BodyDef d;
            d.type = b2_kinematicBody;
            d.position.Set(static_cast<float>((i % 25) * 8), static_cast<float>((i / 25) * 8));
            b2Body* b = world.CreateBody(&d);
            b2PolygonShape box;
            box.SetAsBox(1.5f, 1.5f);
            b2FixtureDef f;
            f.shape = &box;
            f.isSensor = true;
            b->CreateFixture(&f);
            bodies.push_back(b);
        }
    }
    int step(float x) {
        bodies[0]->SetTransform(b2Vec2(x, 0), 0);
        world.Step(static_cast<float>(kDt), 8, 3);
        int n = 0;
        for (b2Body* b : bodies)
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                Count c;
                c.self = f;
                world.QueryAABB(&c, f->GetAABB(0));
                n += c.overlaps;
            }
        return n;
    }
};

}  // namespace

int main() {
    app_info::set("Tumbledoll", "tumbledoll");
    log::setConsoleEcho(false);
    const auto dir = std::filesystem::temp_directory_path() / ("tumbledoll-bench-editor-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Paths::setDataDirOverride(dir);
    if (!Prefs::open(dir)) return 1;
    World::get().reset();
    std::unique_ptr<Renderer> renderer = Renderer::createHeadless(1920, 1080);
    if (!renderer) {
        std::printf("no headless renderer\n");
        return 1;
    }
    renderer->setDrawOnRequest(false);
    renderer->setBackendEnabled(false);
    Input::install();
    Input::setScreenSize({1920, 1080});
    writeMap(1);
    {
        LevelEditor empty;  // the newest map, which the scene opens first
        empty.id = 2;
        empty.name = "Empty";
        empty.canPlay = true;
        GameDataEditorMode::WriteLevelEditor(empty);
    }
    GameDataEditorMode::setLevelCurrent(3);

    // ---- open ----
    World::get().newScene("editor");
    const double b0 = cpuSeconds();
    GameEditorController* gc = buildEditor(*World::get().activeScene());
    const double buildScene = cpuSeconds() - b0;
    if (!gc) return 1;
    // The scene starts on the newest map (an empty one): its first frame draws the palette's
    // pictures and rasterises the sprites, once a run.
    const double sceneStart = frame();
    for (int i = 0; i < 30; ++i) frame();
    // Then the 500-item map opens, as the gallery's edit button opens it: the first 32 objects
    // at once, the rest a few milliseconds a frame.
    double readFile = 0;
    {
        const double t0 = cpuSeconds();
        const MapObjects m = GameDataEditorMode::ReadLevelEditorMap(1);
        readFile = cpuSeconds() - t0;
        if (m.records.size() != kItems) std::printf("the map file holds %zu records\n", m.records.size());
    }
    std::vector<double> openFrames;
    {
        const double t0 = cpuSeconds();
        gc->LoadLevelCurrent(1, "Bench", 0);
        World::get().frame(kDt);
        openFrames.push_back(cpuSeconds() - t0);
    }
    while (gc->isOpening() && openFrames.size() < 5000) openFrames.push_back(frame());
    openFrames.push_back(frame());
    std::vector<double> steady;
    for (int i = 0; i < 60; ++i) steady.push_back(frame());
    std::printf("placed items: %zu\n", gc->map_current.size());

    // ---- drag: an item slid across a row of the others, interleaved with the plain world ----
    Camera* cam = Camera::main();
    cam->orthographicSize = 40;
    cam->transform()->setPosition({90, 20, -10});
    for (int i = 0; i < 10; ++i) frame();
    GameObject* item = gc->map_current.front().get();
    Vec3 at = item->transform()->position();
    Vec2 s = cam->worldToScreen(Vec2(at.x, at.y));
    Input::injectPress(s);
    frame();
    PlainWorld plain;
    std::vector<double> drag, plainSteps, ratios;
    int sink = 0;
    for (int i = 1; i <= 240; ++i) {
        const Vec2 to = s + Vec2(3.0f * static_cast<float>(i), 0);
        Input::injectMove(to);
        const double d = frame();
        const double p0 = cpuSeconds();
        sink += plain.step(static_cast<float>(i) * 0.1f);
        const double p = cpuSeconds() - p0;
        drag.push_back(d);
        plainSteps.push_back(p);
        if (p > 0) ratios.push_back(d / p);
    }
    Input::injectRelease(s + Vec2(720, 0));
    frame();

    // ---- save ----
    std::vector<double> saveFrames;
    const double s0 = cpuSeconds();
    gc->SaveGame();
    const double saveCall = cpuSeconds() - s0;
    double parts[4];
    {
        double t = cpuSeconds();
        gc->BoundLevel();
        parts[0] = cpuSeconds() - t;
        t = cpuSeconds();
        gc->SaveDataMap();
        parts[1] = cpuSeconds() - t;
        t = cpuSeconds();
        gc->SaveDataLevel();
        parts[2] = cpuSeconds() - t;
        t = cpuSeconds();
        gc->SreenShotLevel();
        parts[3] = cpuSeconds() - t;
    }
    double shot = 0, commit = 0;
    if (ScreenshotHandle* sh = ScreenshotHandle::instance) {
        double t = cpuSeconds();
        std::string png = sh->ScreenShot(250, 250, 1, gc->boundXMin, gc->boundXMax, gc->boundYmin, gc->boundYMax);
        shot = cpuSeconds() - t;
        const std::vector<ObjectMapInfo> objs = GameDataEditorMode::GetLevelEditorMap(1);
        t = cpuSeconds();
        GameDataEditorMode::Save save(1);
        save.objects(objs);
        save.thumbnail(std::move(png));
        save.commit();
        commit = cpuSeconds() - t;
    }
    for (int i = 0; i < 3; ++i) saveFrames.push_back(frame());
    // A later save: the thumbnail's sprites are drawn at its scale already.
    const double l0 = cpuSeconds();
    gc->SaveGame();
    const double laterSave = cpuSeconds() - l0;
    frame();
    const auto records = GameDataEditorMode::GetLevelEditorMap(1);

    std::printf("editor, %d placed items, 1920x1080 drawn every frame (backend off); CPU time of the main thread\n", kItems);
    std::printf("  building the scene          %8.2f ms; its first frame (pictures, sprites) %.2f ms\n",
                buildScene * 1e3, sceneStart * 1e3);
    std::printf("  opening the map: %zu frames, the first %.2f ms, then median %.2f ms, longest %.2f ms\n",
                openFrames.size(), openFrames[0] * 1e3,
                median(std::vector<double>(openFrames.begin() + 1, openFrames.end())) * 1e3,
                longest(std::vector<double>(openFrames.begin() + 1, openFrames.end())) * 1e3);
    std::printf("    of which reading the map file (500 records) %.2f ms\n", readFile * 1e3);
    std::printf("  steady frames               median %6.2f ms, longest %6.2f ms (target < 4 ms)\n", median(steady) * 1e3,
                longest(steady) * 1e3);
    std::printf("  drag frames                 median %6.2f ms, longest %6.2f ms (target < 4 ms)\n", median(drag) * 1e3,
                longest(drag) * 1e3);
    std::printf("  Box2D alone, same overlaps  median %6.3f ms; drag frame / Box2D step: median %.1fx\n",
                median(plainSteps) * 1e3, median(ratios));
    std::printf("  SaveGame (500 records, thumbnail) %8.2f ms; the frames after: %.2f ms\n", saveCall * 1e3,
                longest(saveFrames) * 1e3);
    std::printf("  a later SaveGame %.2f ms\n", laterSave * 1e3);
    std::printf("    bounds %.2f, object records %.2f, map record %.2f, thumbnail %.2f ms\n", parts[0] * 1e3,
                parts[1] * 1e3, parts[2] * 1e3, parts[3] * 1e3);
    std::printf("    the picture %.2f ms, the files written as one change %.2f ms\n", shot * 1e3, commit * 1e3);
    std::printf("  records in the map file: %zu (%d)\n", records.size(), sink > 0 ? 1 : 0);
    World::get().reset();
    Prefs::close();
    std::filesystem::remove_all(dir);
    return 0;
}
