// One headless launch: the gameplay scene built without a HUD, the props and pose set, the
// launch run to its end, and what it scored and how it ended.
#include "game/core/SimulateRun.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <optional>

#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "game/core/DebugKeys.h"
#include "game/core/GameController.h"
#include "game/core/GameplayScene.h"
#include "game/core/LaunchRecorder.h"
#include "engine/physics/Joint.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/editor/PrefabMap.h"
#include "game/objects/Saw.h"
#include "game/objects/Kit.h"
#include "game/objects/Level.h"
#include "game/objects/Prop.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/shared/GameData.h"
#include "game/shared/Doll.h"
#include "game/shared/Vehicle.h"

namespace td {

// Notes a touch of the launch's bodies (the doll, its vehicle) on the prop it is put on:
// what the balance report counts, beside the hazard's own acts, as the prop acting.
class PropTouchWatch : public Component {
    TD_COMPONENT(PropTouchWatch, Component)
public:
    bool* touched = nullptr;
    void onCollisionEnter(const Collision& c) override { note(c.gameObject()); }
    void onTriggerEnter(Collider* other) override {
        if (other) note(other->attachedRigidbody() ? other->attachedRigidbody()->gameObject() : other->gameObject());
    }

private:
    void note(GameObject* g) {
        if (touched && hazard::isLaunchBody(g)) *touched = true;
    }
};
TD_REGISTER_COMPONENT(PropTouchWatch)

namespace {
// The first seconds of a vehicle launch, in which its wheelie and its driving speed are measured.
constexpr double kWheelieSeconds = 1.5;
constexpr double kSpeedSeconds = 3;
}  // namespace

void setUpRun(const SimulateOptions& o) {
    World::get().reset();
    Random::seed(o.seed);
    GameData::gameMode = o.map > 0 ? GameMode::EDITOR : GameMode::NORMAL;
    GameDataEditorMode::id_level_current = o.map > 0 ? o.map : 0;
    World::get().newScene("Gameplay");
    PlayerPersistentData::ensure();
    if (!GameFlowData::instance()) createObject("GameFlowData")->addComponent<GameFlowData>();
}

SimulateResult runSimulation(const SimulateOptions& o) {
    SimulateResult r;
    std::optional<ScratchPrefs> scratch;
    if (!o.keepStore) scratch.emplace();
    setUpRun(o);
    GameFlowData* flow = GameFlowData::instance();
    if (const CatalogueLevel* l = flow ? flow->findLevel(o.level) : nullptr) flow->levelPrefab.reset(l->getTemplate());

    if (o.beforeBuild) o.beforeBuild();
    Scene* scene = World::get().activeScene();
    GameController* gc = buildGameplay(*scene, GameplaySetup{false});
    if (!gc) {
        // The scene file did not load (its error line says why): nothing was launched.
        World::get().reset();
        r.reason = "no gameplay scene";
        return r;
    }
    if (auto* keys = gc->getComponent<DebugKeys>()) keys->setEnabled(false);
    // The run drives the controller itself, at once, and keeps no replay; its game starts
    // from the run's own seed.
    if (auto* rec = gc->getComponent<LaunchRecorder>()) rec->setEnabled(false);
    gc->nextGameSeed = o.seed;
    gc->lastDollID = o.doll;
    gc->lastVehicleID = o.vehicle;
    gc->lastKitID = o.kit;
    gc->lastSelectedPose = o.pose;

    double launch = 0;
    auto now = [&] { return Time::time() - launch; };
    r.events.reserve(512);  // the run's record grows in its frames only past this
    gc->OnStateChange.subscribe(gc, [&](GAMESTATE s) { r.events.push_back({now(), "state", gameStateName(s), 0}); });
    gc->score.OnAward.subscribe(gc, [&](int64_t amount, SCORE_TYPE t) {
        r.events.push_back({now(), "award", scoreTypeName(t), amount});
    });

    // The hazards tell of their blasts, hits and stuck arrows.
    Subscription blasts = hazard::OnBlast.subscribe([&](const std::string& n, Vec3) { r.events.push_back({now(), "blast", n, 0}); });
    Subscription hits = hazard::OnHazardHit.subscribe([&](const std::string& h, const std::string& part, int32_t d) {
        r.events.push_back({now(), "hit", h + " " + part, d});
    });
    Subscription stuck = hazard::OnArrowStuck.subscribe([&](const std::string& a, const std::string& into) {
        r.events.push_back({now(), "stuck", a + " " + into, 0});
    });

    constexpr double dt = 1.0 / 60.0;
    World::get().frame(dt);  // scene start: level, doll, vehicle, kit
    if (o.map > 0) {
        // The map's doll, unless the run asks for another (placed at the map's doll position).
        if (o.doll >= 0) {
            gc->createDoll(o.doll);
            gc->createVehicle(o.vehicle);
            gc->createKit(o.kit);
        }
        for (const LevelEditor& m : GameDataEditorMode::GetLevelEditor())
            if (m.id == o.map && !m.isDelete) {
                r.mapName = m.name;
                r.mapDoll = static_cast<int32_t>(m.doll);
                r.mapDollPosition = m.posDoll;
                r.mapBestScore = m.bestScore;
                break;
            }
        r.mapNextObjectId = GameDataEditorMode::ReadLevelEditorMap(o.map).nextObjectId;
        if (PrefabMap* pm = gc->prefabMap.get()) {
            for (size_t i = 0; i < pm->maps.size() && i < pm->built.size(); ++i) {
                GameObject* g = pm->maps[i].get();
                if (!g) continue;
                SimulateMapObject mo;
                mo.idObject = pm->built[i].idObject;
                mo.item = pm->built[i].idClassified;
                mo.position = g->transform()->position();
                mo.rotation = g->transform()->eulerZ();
                mo.scale = g->transform()->localScale();
                if (const Saw* saw = g->getComponentInChildren<Saw>(true)) {
                    mo.saw = true;
                    mo.sawSide = saw->rotateSide;
                }
                if (const HingeJoint* h = g->getComponentInChildren<HingeJoint>(true); h && mo.item == 11) {
                    mo.fan = true;
                    mo.fanSpeed = h->motor.targetVelocity;
                }
                r.mapObjects.push_back(mo);
            }
        }
    }
    std::vector<Ref<GameObject>> placed(o.props.size());
    std::vector<Vec2> slots;
    // The slots the live level keeps (a slot outside its ground is dropped when it starts):
    // a prop asked for in one it does not keep is an error, never echoed as placed.
    Level* level = gc->currentLevel.get();
    for (size_t k = 0; k < o.props.size(); ++k) {
        const auto [slot, id] = o.props[k];
        const std::string what = "simulate: --prop " + std::to_string(slot) + "=" + std::to_string(id) + ": ";
        const size_t kept = level ? level->placers.size() : 0;
        PropPlacer* placer = static_cast<size_t>(slot) < kept ? level->placers[slot].get() : nullptr;
        if (!placer) {
            r.error = what + (o.map > 0 ? "map " + std::to_string(o.map) : "level " + std::to_string(o.level)) +
                      " keeps " + std::to_string(kept) + " prop slots (0.." +
                      std::to_string(static_cast<int64_t>(kept) - 1) + "); slot " + std::to_string(slot) +
                      " is not among them";
            World::get().reset();
            return r;
        }
        gc->placeProp(id, placer);
        if (!placer->currentProp) {
            r.error = what + "the prop could not be placed in that slot";
            World::get().reset();
            return r;
        }
        placed[k].reset(placer->currentProp->gameObject());
    }
    if (level)
        for (auto& p : level->placers)
            if (p) slots.push_back(Vec2(p->transform()->position()));
    slots.insert(slots.end(), o.probes.begin(), o.probes.end());
    r.propActed.assign(o.props.size(), false);
    // Touches count too: a barrel knocked, a glove or bumper driven into.
    std::unique_ptr<bool[]> touched(new bool[o.props.size() + 1]());
    for (size_t k = 0; k < placed.size(); ++k)
        if (GameObject* g = placed[k].get()) {
            std::vector<GameObject*> objs{g};
            for (Collider* c : g->getComponentsInChildren<Collider>(true)) objs.push_back(c->gameObject());
            for (Rigidbody* rb : g->getComponentsInChildren<Rigidbody>(true)) objs.push_back(rb->gameObject());
            std::sort(objs.begin(), objs.end());
            objs.erase(std::unique(objs.begin(), objs.end()), objs.end());
            for (GameObject* obj : objs) obj->addComponent<PropTouchWatch>()->touched = &touched[k];
        }
    r.slotNearest.assign(slots.size(), std::numeric_limits<float>::infinity());
    // A hazard acting counts for the prop it belongs to.
    Subscription acted = hazard::OnActed.subscribe([&](const Component* c) {
        for (Transform* t = c && c->gameObject() ? c->gameObject()->transform() : nullptr; t; t = t->parent())
            for (size_t k = 0; k < placed.size(); ++k)
                if (placed[k].get() == t->gameObject()) r.propActed[k] = true;
    });
    // The first game's vehicle set-up loads its pose prefix with index 0 (the doll came
    // with another prefix), so the asked-for pose is applied once the set-up is done.
    if (Doll* d = gc->currentDoll.get(); d && d->currentPose != o.pose) d->loadPose(d->savedPrefix, o.pose);
    if (Doll* d = gc->currentDoll.get()) {
        d->OnBoneBreakEvent.subscribe(d, [&](const std::string& part, int32_t dmg) {
            r.events.push_back({now(), "bonebreak", part, dmg});
        });
        d->OnTearEvent.subscribe(d, [&](const std::string& part) { r.events.push_back({now(), "tear", part, 0}); });
    }
    if (Vehicle* v = gc->currentVehicle.get())
        v->OnPartBreak.subscribe(v, [&, v](const std::string& part, float force, int64_t points) {
            r.events.push_back({now(), "partbreak", part, points, force});
            for (auto& p : v->parts)
                if (p && p->corePart && p->gameObject()->name == part && r.coreBrokeAt < 0) r.coreBrokeAt = now();
        });
    if (Kit* k = gc->currentKit.get())
        k->OnKitEvent.subscribe(k, [&](const std::string& what) { r.events.push_back({now(), "kit", what, 0}); });
    for (int i = 0; i < 30; ++i) World::get().frame(dt);  // the pose settles
    launch = Time::time();
    for (auto& e : r.events) e.t -= launch;
    // The launch's own draws (the push's strength, meteors, screams) start from the seed
    // again here, so whatever the set-up drew (a saw's turn, a prop placed) leaves them be:
    // the same seed is the same launch with or without a prop.
    Random::seed(o.seed * 0x9E3779B97F4A7C15ull + 0x5DEECE66Dull);
    gc->startSimulate(o.power);
    if (o.afterLaunch) o.afterLaunch(*gc);
    const int64_t stepsBefore = World::get().physicsStepCount();

    // The doll's watch ends every launch by 90 s; the loop's own bound is a backstop
    // for a doll that lost its body.
    Transform* vehicleBody = nullptr;
    std::deque<std::pair<double, float>> vehicleTrack;  // (game time, x) of its first seconds
    float vehicleStartAngle = 0;
    if (Vehicle* v = gc->currentVehicle.get(); v && !v->parts.empty() && v->parts.front()) {
        vehicleBody = v->parts.front()->transform();
        r.vehicleFarthest = vehicleBody->position().x;
        vehicleStartAngle = vehicleBody->eulerZ();
    }
    std::vector<Rigidbody*> dollBodies;
    if (Doll* d = gc->currentDoll.get())
        for (Rigidbody* rb : d->gameObject()->getComponentsInChildren<Rigidbody>(true)) dollBodies.push_back(rb);
    auto track = [&] {
        if (Doll* d = gc->currentDoll.get())
            if (Transform* t = d->transformToFollow()) {
                const float x = t->position().x;
                if (std::isfinite(x)) r.farthest = std::max(r.farthest, x);
            }
        for (Rigidbody* rb : dollBodies) {
            const Vec2 at(rb->position());
            if (!std::isfinite(at.x) || !std::isfinite(at.y)) continue;
            for (size_t k = 0; k < slots.size(); ++k) r.slotNearest[k] = std::min(r.slotNearest[k], glm::length(at - slots[k]));
        }
        if (vehicleBody && gc->currentVehicle) {
            const float x = vehicleBody->position().x;
            if (std::isfinite(x)) r.vehicleFarthest = std::max(r.vehicleFarthest, x);
            Doll* d = gc->currentDoll.get();
            if (d && d->holdVehicle()) {
                {
                    // Driving speed: how far along x it got in each half second while it sets off (a
                    // body's sway on its wheels, or a fall, is no speed of its own).
                    if (std::isfinite(x) && now() < kSpeedSeconds) {
                        vehicleTrack.push_back({now(), x});
                        while (vehicleTrack.size() > 1 && now() - vehicleTrack.front().first > 0.5) {
                            const auto [t0, x0] = vehicleTrack.front();
                            vehicleTrack.pop_front();
                            if (now() - t0 >= 0.5)
                                r.vehicleTopSpeed = std::max(r.vehicleTopSpeed, static_cast<float>((x - x0) / (now() - t0)));
                        }
                    }
                    // The wheelie: how far the nose lifts while it drives off (a vehicle
                    // tumbling in a crash turns much further and says nothing of it).
                    const float turn = std::fmod(vehicleBody->eulerZ() - vehicleStartAngle + 540.0f, 360.0f) - 180.0f;
                    if (std::isfinite(turn) && turn < 90 && now() < kWheelieSeconds) r.vehiclePitch = std::max(r.vehiclePitch, turn);
                }
            }
        }
    };
    if (Doll* d = gc->currentDoll.get())
        if (Transform* t = d->transformToFollow()) r.farthest = r.startX = t->position().x;
    bool kitUsed = false, ejected = false;
    for (int frame = 0; gc->State() == GAMESTATE::SIMULATING && frame < 60 * 400; ++frame) {
        if (!kitUsed && o.useKitAt >= 0 && now() >= o.useKitAt) {
            kitUsed = true;
            gc->UseKit();
        }
        if (!ejected && o.ejectAt >= 0 && now() >= o.ejectAt) {
            ejected = true;
            r.events.push_back({now(), "eject", "", 0});
            gc->Eject();
        }
        if (o.aroundFrame) o.aroundFrame(true);
        World::get().frame(dt);
        if (o.aroundFrame) o.aroundFrame(false);
        track();
        if (o.stopAt >= 0 && now() >= o.stopAt && gc->State() == GAMESTATE::SIMULATING) {
            r.stopped = true;
            break;
        }
        if (gc->State() == GAMESTATE::SIMULATING && now() > 91) gc->endGame(EndReason::TimeLimit);
    }
    if (!r.stopped && gc->State() == GAMESTATE::SIMULATING) gc->endGame(EndReason::TimeLimit);

    const Score& s = gc->score;
    r.total = s.totalScore;
    r.damage = s.damageScore;
    r.air = s.airScore;
    r.flip = s.flipScore;
    r.boneBreak = s.boneBreakScore;
    r.vehicle = s.vehicleScore;
    r.dismember = s.dismemberScore;
    r.endTime = r.stopped ? now() : gc->endTime - launch;
    r.reason = r.stopped                                     ? "stopped"
               : gc->lastEndReason == EndReason::TimeLimit    ? "time limit"
               : gc->lastEndReason == EndReason::OutOfLevel ? "out of the level"
                                                            : "countdown";
    for (size_t k = 0; k < o.props.size(); ++k)
        if (touched[k]) r.propActed[k] = true;
    r.physicsSteps = World::get().physicsStepCount() - stepsBefore;
    // A slot the doll never came near reads as far away, not as infinity (results travel as JSON).
    for (float& d : r.slotNearest)
        if (!std::isfinite(d)) d = 1e9f;
    if (Doll* d = gc->currentDoll.get()) {
        r.brokenParts = d->listBreakPart;
        r.tornParts = d->listTearedPart;
        for (Rigidbody* rb : d->gameObject()->getComponentsInChildren<Rigidbody>(true))
            if (!isFinite(rb->position()) || !isFinite(rb->velocity())) r.finite = false;
    }
    for (GameObject* g : {gc->currentVehicle ? gc->currentVehicle->gameObject() : nullptr,
                          gc->currentKit ? gc->currentKit->gameObject() : nullptr})
        if (g)
            for (Rigidbody* rb : g->getComponentsInChildren<Rigidbody>(true))
                if (!isFinite(rb->position()) || !isFinite(rb->velocity())) r.finite = false;
    if (!o.leaveWorld) World::get().reset();
    GameData::gameMode = GameMode::NORMAL;
    GameDataEditorMode::id_level_current = 0;
    return r;
}

}  // namespace td
