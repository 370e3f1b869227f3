#include "game/objects/HazardBench.h"

#include <SDL_keycode.h>

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Text.h"
#include "game/objects/MeteorShower.h"
#include "game/objects/Prop.h"
#include "game/shared/Doll.h"
#include "game/shared/DollPart.h"
#include "game/shared/GameParticlesManager.h"
#include "game/shared/GameTimeManager.h"
#include "game/shared/Ground.h"
#include "game/shared/GroundDetector.h"

namespace td {

TD_REGISTER_COMPONENT(HazardBenchLaunch)
TD_REGISTER_COMPONENT(HazardStation)
TD_REGISTER_COMPONENT(HazardBenchCamera)

namespace {
constexpr int kDollLayer = 8;  // as the gameplay scene names it: a doll's bodies never collide
constexpr float kStationWidth = 14;
constexpr float kUpperFloor = 4, kLowerFloor = -12;

struct StationDef {
    const char* caption;
    const char* hazard;
    Vec3 hazardOffset;
    float rotation;
    float triggerRadius;
    int32_t doll;
    Vec3 dollOffset, dollVelocity;
};

// Offsets from the station's floor point; props stand 1.5 above the floor (their slot's centre).
const StationDef kStations[] = {
    {"Explosive Barrel", "Props/Prop0", {1.5f, 1.5f, 0}, 0, 0, 0, {-4.5f, 2.5f, 0}, {9, 4, 0}},
    {"Boxing Glove", "Props/Prop1", {2.5f, 1.5f, 0}, 0, 0, 1, {-3.5f, 1.6f, 0}, {5, 0.5f, 0}},
    {"Steam Vent", "Props/Prop2", {0, 1.5f, 0}, 0, 0, 2, {-1.5f, 2.5f, 0}, {2, 2, 0}},
    {"Saw", "Props/Prop3", {0.5f, 1.5f, 0}, 0, 0, 3, {-2.5f, 5, 0}, {3, 0, 0}},
    {"Bumper", "Props/Prop4", {1.5f, 1.2f, 0}, 0, 0, 4, {-3.5f, 1.6f, 0}, {9, 0.5f, 0}},
    {"Arrow Turret", "Props/Prop5", {1.5f, 1.5f, 0}, 0, 5, 5, {-2, 4, 0}, {0.5f, 0, 0}},
    {"Arrow Shower", "Props/Prop7", {0, 1.5f, 0}, 0, 0, 0, {-2.5f, 5, 0}, {4, 0, 0}},
    {"Piston", "Hazards/Piston", {2.6f, 0.95f, 0}, -90, 0, 2, {-0.6f, 3, 0}, {0.5f, 0, 0}},
    {"Meteor Shower", "Hazards/MeteorShower", {0, 10, 0}, 0, 0, 1, {-1, 2, 0}, {0, 0, 0}},
    {"Blade Turret", "Props/Prop6", {1.5f, 1.5f, 0}, 0, 5, 6, {-2, 4, 0}, {0.5f, 0, 0}},
};
constexpr int kStationCount = static_cast<int>(sizeof(kStations) / sizeof(kStations[0]));

Vec3 stationPoint(int i) {
    const int row = i / 5, col = i % 5;
    return {(static_cast<float>(col) - 2) * kStationWidth, row == 0 ? kUpperFloor : kLowerFloor, 0};
}

GameObject* spriteObject(const char* name, const char* sprite, Vec3 at, Vec3 scale, int order, Color color = Color::white()) {
    GameObject* g = createObject(name);
    g->transform()->setPosition(at);
    g->transform()->setLocalScale(scale);
    auto* sr = g->addComponent<SpriteRenderer>();
    sr->sprite = sprite;
    sr->sortingOrder = order;
    sr->color = color;
    return g;
}

void addFloor(float y) {
    const float width = kStationWidth * 5 + 2;
    GameObject* floor = createObject("Floor");
    floor->transform()->setPosition({0, y - 2, 0});
    floor->addComponent<BoxCollider>()->size = Vec3(width, 4, 1);
    floor->addComponent<Ground>();
    spriteObject("Earth", "earth", {0, y - 2.2f, 0.5f}, {width, 3.6f, 1}, 1);
    spriteObject("Grass", "grass_strip", {0, y - 0.2f, 0.4f}, {width, 0.4f, 1}, 2);
}

void addCaption(int i) {
    GameObject* g = createObject(std::string("Caption ") + kStations[i].caption);
    const Vec3 p = stationPoint(i);
    g->transform()->setPosition({p.x, p.y - 1.3f, -0.1f});
    auto* t = g->addComponent<TextRenderer>();
    t->text = std::to_string((i + 1) % 10) + "  " + kStations[i].caption;
    t->size = 0.75f;
    t->color = Color::white();
    t->outline = 0.08f;
    t->outlineColor = Color(0.11f, 0.15f, 0.19f, 1);
    t->sortingOrder = 40;
}
}  // namespace

// ---------------- launch ----------------

void HazardBenchLaunch::reflect(TypeBuilder<HazardBenchLaunch>& t) { t.field("camera", &HazardBenchLaunch::camera); }
void HazardBenchLaunch::awake() { gameObject()->scene()->install<Launch>(*this, this); }
void HazardBenchLaunch::onDestroy() {
    if (Scene* s = gameObject()->scene()) s->uninstall<Launch>(this);
}
void HazardBenchLaunch::shake(float duration, float strength) {
    if (HazardBenchCamera* c = camera.get()) c->shake(duration, strength);
}

// ---------------- station ----------------

void HazardStation::reflect(TypeBuilder<HazardStation>& t) {
    t.field("hazard", &HazardStation::hazard)
        .field("hazardOffset", &HazardStation::hazardOffset)
        .field("hazardRotation", &HazardStation::hazardRotation)
        .field("triggerRadius", &HazardStation::triggerRadius)
        .field("dollId", &HazardStation::dollId)
        .field("dollOffset", &HazardStation::dollOffset)
        .field("dollVelocity", &HazardStation::dollVelocity)
        .field("period", &HazardStation::period)
        .field("firstDelay", &HazardStation::firstDelay);
}

void HazardStation::start() { invoke([this] { restart(); }, firstDelay, period > 0.5f ? period : 0.5f); }

void HazardStation::restart() {
    if (hazard_) destroy(hazard_.get());
    if (doll_) destroy(doll_.get());
    // Every station restarts in the same frame; the first clears what the last round shot.
    static double lastClear = -1;
    if (Time::time() != lastClear) {
        lastClear = Time::time();
        hazard::ResetHazards(nullptr);
    }
    const Vec3 at = transform()->position();
    if (GameObject* templ = Resources::load(hazard)) {
        GameObject* h = instantiate(templ, at + hazardOffset, rotationZ(hazardRotation));
        hazard_.reset(h);
        if (triggerRadius > 0)
            for (CircleCollider* c : h->getComponents<CircleCollider>())
                if (c->isTrigger) c->radius = triggerRadius;
        // The level's shower covers a stretch of level; here it covers one station.
        if (auto* shower = h->getComponent<MeteorShower>()) {
            shower->boundLeft = -5;
            shower->boundRight = 5;
        }
    }
    if (GameObject* templ = Resources::load("Dolls/Doll" + std::to_string(dollId))) {
        GameObject* d = instantiate(templ, at + dollOffset, Quat(1, 0, 0, 0));
        doll_.reset(d);
        for (GroundDetector* gd : d->getComponentsInChildren<GroundDetector>())
            if (Transform* p = gd->transform()->parent())
                if (auto* parentGd = p->gameObject()->getComponent<GroundDetector>()) parentGd->AddLink(gd);
        if (Doll* doll = d->getComponent<Doll>()) {
            doll->StartSimulate(0, nullptr);
            for (auto& [name, part] : doll->parts)
                if (part && part->rigidbody) part->rigidbody->setVelocity(dollVelocity);
        }
    }
}

// ---------------- camera ----------------

void HazardBenchCamera::awake() { target_ = overview; }

void HazardBenchCamera::shake(float duration, float strength) { startRoutine(shakeRoutine(duration, strength)); }

void HazardBenchCamera::focus(int station) {
    auto* cam = getComponent<Camera>();
    if (station <= 0 || station > kStationCount) {
        target_ = overview;
        if (cam) cam->orthographicSize = overviewSize;
        return;
    }
    const Vec3 p = stationPoint(station - 1);
    target_ = {p.x, p.y + 2.6f, -10};
    if (cam) cam->orthographicSize = stationSize;
}

void HazardBenchCamera::update() {
    static const SDL_Keycode keys[] = {SDLK_1, SDLK_2, SDLK_3, SDLK_4, SDLK_5, SDLK_6, SDLK_7, SDLK_8, SDLK_9, SDLK_0};
    for (int i = 0; i < 10; ++i)
        if (Input::getKeyDown(keys[i])) focus(i + 1);
    if (Input::getKeyDown(SDLK_o)) focus(0);
    Vec3 p = target_;
    if (shakeStrength > 0 && Time::timeScale() > 0) {
        p.x += Random::range(-shakeStrength, shakeStrength);
        p.y += Random::range(-shakeStrength, shakeStrength);
    }
    transform()->setPosition(p);
}

Routine HazardBenchCamera::shakeRoutine(float duration, float strength) {
    shakeStrength = strength;
    co_await seconds(duration);
    shakeStrength = 0;
}

// ---------------- the scene ----------------

void buildHazardBench(Scene&) {
    Physics::setLayerName(kDollLayer, "Doll");
    Physics::setLayerCollision(kDollLayer, kDollLayer, false);
    Time::setTimeScale(1);

    GameObject* camObj = createObject("Main Camera");
    camObj->tag = "MainCamera";
    auto* cam = camObj->addComponent<Camera>();
    cam->backgroundColor = Color(0.62f, 0.84f, 0.98f, 1);
    auto* bench = camObj->addComponent<HazardBenchCamera>();
    bench->overview = {0, (kUpperFloor + kLowerFloor) / 2 + 5, -10};
    bench->focus(0);
    spriteObject("Sky", "sky", {0, 0, 20}, {160, 80, 1}, -50);

    createObject("Launch")->addComponent<HazardBenchLaunch>()->camera = bench;
    createObject("GameTimeManager")->addComponent<GameTimeManager>();
    auto* particles = createObject("GameParticlesManager")->addComponent<GameParticlesManager>();
    particles->bloodParticlePrefab.reset(Resources::load("Effects/Blood"));
    particles->dustParticlePrefab.reset(Resources::load("Effects/Dust"));
    particles->meteorParticle.reset(Resources::load("Effects/MeteorDust"));
    particles->explodeParticle.reset(Resources::load("Effects/Explosion"));
    particles->exploSmallParticle.reset(Resources::load("Effects/SmallExplosion"));

    addFloor(kUpperFloor);
    addFloor(kLowerFloor);
    for (int i = 0; i < kStationCount; ++i) {
        const StationDef& d = kStations[i];
        GameObject* g = createObject(std::string("Station ") + d.caption);
        g->transform()->setPosition(stationPoint(i));
        auto* s = g->addComponent<HazardStation>();
        s->hazard = d.hazard;
        s->hazardOffset = d.hazardOffset;
        s->hazardRotation = d.rotation;
        s->triggerRadius = d.triggerRadius;
        s->dollId = d.doll;
        s->dollOffset = d.dollOffset;
        s->dollVelocity = d.dollVelocity;
        s->period = 6;
        s->firstDelay = 0.1f;
        addCaption(i);
    }
}

void registerHazardBenchScene() { World::registerScene("hazards", buildHazardBench); }

namespace {
// The game's objects are linked whole, so the scene is there wherever the game is.
[[maybe_unused]] const bool registered = (registerHazardBenchScene(), true);
}  // namespace

}  // namespace td
