/*
 * Throws dolls at hazards over and over, on a timer per station. HazardBenchLaunch installs itself
 * as the scene's launch, so a blast's shake goes through it to HazardBenchCamera. A HazardStation
 * arms a repeating restart, which destroys its last hazard and doll and builds new ones from their
 * templates. The camera holds a target that focus sets and update applies, with the shake laid on
 * top of it. The set-up step defined at the end provides the layer rule and the time scale the
 * bench runs with.
 */
#include "game/objects/HazardBench.h"

#include "engine/ui/SceneFile.h"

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
#include "engine/ui/SceneFile.h"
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
}  // namespace

// ---------------- launch ----------------

void HazardBenchLaunch::reflect(TypeBuilder<HazardBenchLaunch>& t) { t.field("camera", &HazardBenchLaunch::camera); }
// Done in awake because a bomb looks up its launch in its own start, so the link has to be there
// earlier.
void HazardBenchLaunch::awake() { gameObject()->scene()->install<Launch>(*this, this); }
void HazardBenchLaunch::onDestroy() {
    if (Scene* s = gameObject()->scene()) s->uninstall<Launch>(this);
}
// Without a camera linked the shake is dropped and the blast goes on as usual.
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

// The period is held to at least 0.5 seconds, so a period of 0 or 0.2 in the scene data cannot
// rebuild the station every frame.
void HazardStation::start() { invoke([this] { restart(); }, firstDelay, period > 0.5f ? period : 0.5f); }

// The hazard and the doll are built independently: if one template does not load, the other still
// appears.
void HazardStation::restart() {
    if (hazard_) destroy(hazard_.get());
    if (doll_) destroy(doll_.get());
    // Every station restarts in the same frame; the first clears what the last round shot.
    static double lastClear = -1;
    // lastClear is shared by all stations. Of three that restart at time 5.1, the first clears and
    // stores 5.1, and the other two find it equal and skip. Starting at -1 lets a restart at time
    // 0 clear as well.
    if (Time::time() != lastClear) {
        lastClear = Time::time();
        hazard::ResetHazards(nullptr);
    }
    const Vec3 at = transform()->position();
    if (GameObject* templ = Resources::load(hazard)) {
        GameObject* h = instantiate(templ, at + hazardOffset, rotationZ(hazardRotation));
        hazard_.reset(h);
        // A radius of 0 keeps the template's range. Solid circles keep their size, since resizing
        // them would change what the doll hits.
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
        // Ties a detector to the one on its direct parent object, with the parent holding the
        // link. A detector whose parent has none is left unlinked.
        for (GroundDetector* gd : d->getComponentsInChildren<GroundDetector>())
            if (Transform* p = gd->transform()->parent())
                if (auto* parentGd = p->gameObject()->getComponent<GroundDetector>()) parentGd->AddLink(gd);
        if (Doll* doll = d->getComponent<Doll>()) {
            // The parts with a body all get the same velocity, so the doll sets off as a whole
            // rather than being dragged along by one limb.
            doll->StartSimulate(0, nullptr);
            for (auto& [name, part] : doll->parts)
                if (part && part->rigidbody) part->rigidbody->setVelocity(dollVelocity);
        }
    }
}

// ---------------- camera ----------------

void HazardBenchCamera::reflect(TypeBuilder<HazardBenchCamera>& t) {
    t.field("overview", &HazardBenchCamera::overview)
        .field("overviewSize", &HazardBenchCamera::overviewSize)
        .field("stationSize", &HazardBenchCamera::stationSize)
        .field("stations", &HazardBenchCamera::stations).required();
}

void HazardBenchCamera::awake() { focus(0); }

void HazardBenchCamera::shake(float duration, float strength) { startRoutine(shakeRoutine(duration, strength)); }

void HazardBenchCamera::focus(int station) {
    auto* cam = getComponent<Camera>();
    // Stations count from 1, so station 3 is stations[2]. Zero, a number past the end or an empty
    // reference gives the overview: with four stations, key 7 shows them all.
    GameObject* at = station > 0 && station <= static_cast<int>(stations.size()) ? stations[station - 1].get() : nullptr;
    if (!at) {
        target_ = overview;
        if (cam) cam->orthographicSize = overviewSize;
        return;
    }
    const Vec3 p = at->transform()->position();
    target_ = {p.x, p.y + 2.6f, -10};
    if (cam) cam->orthographicSize = stationSize;
}

void HazardBenchCamera::update() {
    // The 0 key stands last, so it maps to station 10.
    static const SDL_Keycode keys[] = {SDLK_1, SDLK_2, SDLK_3, SDLK_4, SDLK_5, SDLK_6, SDLK_7, SDLK_8, SDLK_9, SDLK_0};
    for (int i = 0; i < 10; ++i)
        if (Input::getKeyDown(keys[i])) focus(i + 1);
    if (Input::getKeyDown(SDLK_o)) focus(0);
    // The shake is added to a copy, so target_ does not drift and the camera is back in place once
    // the strength is 0. At time scale 0 the picture holds still.
    Vec3 p = target_;
    if (shakeStrength > 0 && Time::timeScale() > 0) {
        p.x += Random::range(-shakeStrength, shakeStrength);
        p.y += Random::range(-shakeStrength, shakeStrength);
    }
    transform()->setPosition(p);
}

// The routine just raises and clears shakeStrength; update reads it every frame and makes the
// movement.
Routine HazardBenchCamera::shakeRoutine(float duration, float strength) {
    shakeStrength = strength;
    co_await seconds(duration);
    shakeStrength = 0;
}

// ---------------- the scene ----------------

void registerHazardBenchScene() {
    // The bench's dolls keep to themselves as in the gameplay scene, and it runs at full speed.
    SceneFile::defineStep("BenchSetUp", [] {
        Physics::setLayerName(kDollLayer, "Doll");
        Physics::setLayerCollision(kDollLayer, kDollLayer, false);
        // An earlier scene may have left time slowed or stopped, and the camera's shake needs a
        // scale above 0.
        Time::setTimeScale(1);
    });
    SceneFile::registerScene("Hazards");
}

}  // namespace td
