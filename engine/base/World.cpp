#include "engine/base/World.h"
#include "engine/base/Scratch.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/base/Reflect.h"
#include "engine/base/Time.h"

namespace td {

// ---------------- Scene ----------------

Scene::Scene(std::string name, bool isTemplateStore) : name_(std::move(name)), templateStore_(isTemplateStore) {}

Scene::~Scene() { unloadAll(); }

// Keeps the order of objects_, which Transform::siblingIndex() uses as the order of the roots.
// Adopted objects come last.
std::vector<GameObject*> Scene::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform()->parent()) out.push_back(o.get());
    return out;
}

GameObject* Scene::createObject(std::string name) {
    // The scene owns the object. The returned pointer stays valid while the vector grows, since
    // only the unique_ptr moves.
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(this, std::move(name))));
    return objects_.back().get();
}

void Scene::unloadAll() {
    // Roots first; destroying a root takes its subtree.
    while (!objects_.empty()) {
        // The first object may be a child, so walk up to its root. destroyNow() takes the subtree
        // out of objects_, which is what lets the loop end.
        GameObject* root = objects_.front().get();
        while (root->transform()->parent()) root = root->transform()->parent()->gameObject();
        World::get().destroyNow(root);
    }
}

// Changes owner and scene only; parent links and activation are left to the caller.
void Scene::adopt(std::unique_ptr<GameObject> obj) {
    obj->scene_ = this;
    objects_.push_back(std::move(obj));
}

// Hands ownership to the caller, or returns null if obj is not in this scene. obj->scene_ keeps
// pointing here until adopt() sets it.
std::unique_ptr<GameObject> Scene::release(GameObject* obj) {
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
        if (it->get() == obj) {
            std::unique_ptr<GameObject> out = std::move(*it);
            objects_.erase(it);
            return out;
        }
    }
    return nullptr;
}

// ---------------- scene registry ----------------

namespace {
struct SceneEntry {
    std::string name;
    World::SceneBuilder build;
    std::vector<std::string> preload;
};
std::string lower(std::string s) {
    // tolower() is undefined for negative values, which a plain char may hold, hence the cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::map<std::string, SceneEntry>& sceneRegistry() {
    static std::map<std::string, SceneEntry> r;
    return r;
}
}  // namespace

void World::registerScene(const std::string& name, SceneBuilder build, std::vector<std::string> preload) {
    // Names that differ only in case share one entry, and a later registration replaces the
    // earlier one. The entry keeps the spelling given.
    sceneRegistry()[lower(name)] = {name, std::move(build), std::move(preload)};
}

bool World::hasScene(const std::string& name) { return sceneRegistry().count(lower(name)) > 0; }

std::vector<std::string> World::sceneNames() {
    std::vector<std::string> out;
    for (auto& [k, e] : sceneRegistry()) out.push_back(e.name);
    return out;
}

std::vector<std::function<void()>>& World::resetHooks() {
    // Never destroyed: the world's own teardown at exit still runs the hooks.
    static auto* hooks = new std::vector<std::function<void()>>;
    return *hooks;
}

// ---------------- World ----------------

World& World::get() {
    static World w;
    return w;
}

World::World()
    : persistent_(std::make_unique<Scene>("DontDestroyOnLoad")), templates_(std::make_unique<Scene>("Templates", true)) {}

World::~World() {
    // At exit the other layers' statics may already be gone: forget their systems and
    // hooks, and free what is left (the app and the tests reset before they exit).
    systems_.clear();
    exiting_ = true;
    // Empties the scenes while the members still exist, so the Scene destructors that follow find
    // nothing left to destroy.
    reset();
}

std::vector<Scene*> World::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

Scene* World::newScene(const std::string& name) {
    // All scenes are emptied before the first is freed, so callbacks run while the Scene objects
    // still exist. The persistent and template scenes are left alone.
    for (auto& s : scenes_) s->unloadAll();
    scenes_.clear();
    scenes_.push_back(std::make_unique<Scene>(name));
    active_ = scenes_.back().get();
    return active_;
}

bool World::loadScene(const std::string& name) {
    if (!hasScene(name)) {
        log::error("Scene \"" + name + "\" is not registered");
        return false;
    }
    auto op = std::make_shared<AsyncOperation>();
    // Only queued here. processSceneLoad() switches at the end of a frame, so the caller can
    // finish with its objects still in place.
    loads_.push_back({name, op, SIZE_MAX});  // SIZE_MAX: preload everything in one go
    return true;
}

std::shared_ptr<AsyncOperation> World::loadSceneAsync(const std::string& name) {
    if (!hasScene(name)) {
        log::error("Scene \"" + name + "\" is not registered");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    loads_.push_back({name, op, 0});
    return op;
}

void World::processSceneLoad() {
    if (loads_.empty()) return;
    PendingLoad& load = loads_.front();
    const SceneEntry& entry = sceneRegistry().at(lower(load.name));
    const size_t total = entry.preload.size();
    if (load.preloaded == SIZE_MAX) {
        for (auto& p : entry.preload)
            if (preloadHook) preloadHook(p);
        load.preloaded = total;
    } else if (load.preloaded < total) {
        // One resource a frame, so the progress a loading screen shows is real.
        if (preloadHook) preloadHook(entry.preload[load.preloaded]);
        ++load.preloaded;
        load.op->progress = 0.9f * static_cast<float>(load.preloaded) / static_cast<float>(total + 1);
        return;
    }
    if (!load.op->allowSceneActivation) {
        load.op->progress = 0.9f;
        return;
    }
    // Taken out of the entry before pop_front() frees it. Popping first also leaves the queue in
    // order for callbacks or a builder that request another load.
    auto op = load.op;
    SceneBuilder build = entry.build;
    std::string name = entry.name;
    loads_.pop_front();
    newScene(name);
    build(*active_);
    op->progress = 1.0f;
    op->isDone = true;
}

void World::forEachLiveObject(const std::function<void(GameObject*)>& fn) const {
    // Indexes, because the callback may create objects.
    for (size_t s = 0; s < scenes_.size(); ++s)
        for (size_t i = 0; i < scenes_[s]->objects_.size(); ++i) fn(scenes_[s]->objects_[i].get());
    for (size_t i = 0; i < persistent_->objects_.size(); ++i) fn(persistent_->objects_[i].get());
}

void World::keepAcrossLoads(GameObject* obj) {
    GameObject* root = obj;
    while (root->transform()->parent()) root = root->transform()->parent()->gameObject();
    if (root->scene() == persistent_.get()) return;
    transferSubtree(root, persistent_.get());
}

void World::transferSubtree(GameObject* obj, Scene* scene) {
    ScratchVector<GameObject*> scratch;
    std::vector<GameObject*>& all = *scratch;
    obj->collectSubtree(all);
    for (GameObject* g : all) {
        if (g->scene_ == scene) continue;
        auto owned = g->scene_->release(g);
        if (owned) scene->adopt(std::move(owned));
    }
}

void World::moveToScene(GameObject* root, Scene* scene) {
    // Detached first, with its world pose kept, so that no parent stays behind in the other scene.
    if (root->transform()->parent()) root->transform()->setParent(nullptr, true);
    bool wasLive = root->isLive();
    transferSubtree(root, scene);
    // Activates only an object that the move has just made live; one that was live before gets no
    // second call.
    if (!wasLive && root->isLive() && root->activeInHierarchy()) root->activate();
}

void World::moveToSceneTogether(const std::vector<GameObject*>& roots, Scene* scene) {
    std::vector<std::pair<GameObject*, bool>> moved;
    for (GameObject* root : roots) {
        if (!root) continue;
        if (root->transform()->parent()) root->transform()->setParent(nullptr, true);
        moved.emplace_back(root, root->isLive());
        transferSubtree(root, scene);
    }
    for (auto& [root, wasLive] : moved)
        if (!wasLive && root->isLive() && root->activeInHierarchy() && !root->destroyPending()) root->activate();
}

void World::addSystem(EngineSystem* s) {
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void World::removeSystem(EngineSystem* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

void World::queueStart(Component* c) {
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    pendingStart_.push_back(c);
}

void World::registerAwakened(Component* c) {
    queueStart(c);
    if (dynamic_cast<Transform*>(c)) return;
    const uint8_t calls = c->typeInfo().frameCalls;
    for (int k = 0; k < kFrameCalls; ++k)
        if (calls & (1u << k)) calls_[k].push_back(c);
    c->inUpdateList_ = true;
}

void World::runPendingStarts() {
    // start() may create more components; they are started in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c || c->started_ || c->destroyPending() || !c->enabledCalled_) continue;
        c->started_ = true;
        c->start();
    }
    // One not enabled yet (a copy put away inactive, an effect waiting in its pool) leaves
    // the list until it is enabled (queueStart), so the pass does not walk it every frame.
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](Component* c) {
                                           if (!c) return true;
                                           if (c->started_) return true;
                                           if (c->enabledCalled_ || c->destroyPending()) return false;
                                           c->startQueued_ = false;
                                           return true;
                                       }),
                        pendingStart_.end());
}

void World::compactBehaviours() {
    if (!behavioursDirty_) return;
    for (auto& list : calls_) list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    behavioursDirty_ = false;
}

void World::queueDestroy(Object* obj, double atGameTime) {
    // The lifeline outlives the object, so an entry whose object went earlier can be recognised
    // and dropped.
    destroyQueue_.push_back({obj->lifeline(), obj, atGameTime});
    // When due now, the flag is set now: the update loops skip a flagged component for the rest of
    // the frame, though the memory is freed later.
    if (atGameTime <= Time::time()) obj->destroyPending_ = true;
}

void World::processDestroyQueue() {
    // onDestroy may destroy more; loop until nothing due is left.
    for (int guard = 0; guard < 64; ++guard) {
        ScratchVector<PendingDestroy> dueScratch;
        std::vector<PendingDestroy>& due = *dueScratch;
        // What is not due yet stays, in order, in the queue's own storage.
        size_t kept = 0;
        for (auto& d : destroyQueue_) {
            if (!d.life->alive) continue;
            if (d.at <= Time::time()) due.push_back(d);
            else destroyQueue_[kept++] = d;
        }
        destroyQueue_.resize(kept);
        if (due.empty()) return;
        for (auto& d : due) {
            if (!d.life->alive) continue;
            if (auto* g = dynamic_cast<GameObject*>(d.obj)) destroyNow(g);
            else if (auto* c = dynamic_cast<Component*>(d.obj)) destroyNow(c);
        }
    }
}

void World::destroyNow(Component* c) {
    if (!c->life_->alive) return;
    GameObject* g = c->gameObject_;
    c->destroyPending_ = true;
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->onDisable();
    }
    if (c->awakened_) c->onDestroy();
    for (EngineSystem* s : systems_) s->componentDestroyed(c);
    stopRoutines(c, true, true);
    c->life_->alive = false;
    if (c->inUpdateList_) {
        const uint8_t calls = c->typeInfo().frameCalls;
        for (int k = 0; k < kFrameCalls; ++k)
            if (calls & (1u << k)) std::replace(calls_[k].begin(), calls_[k].end(), c, static_cast<Component*>(nullptr));
    }
    std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
    behavioursDirty_ = true;
    auto& comps = g->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c) {
            comps.erase(it);
            break;
        }
}

void World::destroyNow(GameObject* obj) {
    if (!obj->life_->alive) return;
    ScratchVector<GameObject*> scratch;
    std::vector<GameObject*>& all = *scratch;
    obj->collectSubtree(all);
    bool live = obj->isLive();
    // First every callback, while everything is still allocated.
    for (GameObject* g : all) {
        g->destroyPending_ = true;
        for (auto& c : g->components_) c->destroyPending_ = true;
    }
    for (GameObject* g : all) {
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (live && c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->onDisable();
            }
        }
    }
    for (GameObject* g : all) {
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (live && c->awakened_) c->onDestroy();
        }
    }
    for (GameObject* g : all) {
        for (EngineSystem* s : systems_) {
            s->objectDestroyed(g);
            for (auto& c : g->components_) s->componentDestroyed(c.get());
        }
    }
    // Then unlink and free.
    // A component destroyed earlier left these lists at once, so a listed one that is not
    // alive is one of this subtree's.
    bool anyDead = false;
    for (GameObject* g : all) {
        g->life_->alive = false;
        for (auto& c : g->components_) {
            stopRoutines(c.get(), true, true);
            c->life_->alive = false;
            anyDead = true;
        }
    }
    if (anyDead) {
        for (auto& list : calls_)
            for (auto& b : list)
                if (b && !b->life_->alive) b = nullptr;
        for (auto& b : pendingStart_)
            if (b && !b->life_->alive) b = nullptr;
        behavioursDirty_ = true;
    }
    if (Transform* p = obj->transform_->parent()) {
        auto& s = p->children_;
        s.erase(std::remove(s.begin(), s.end(), obj->transform_), s.end());
        for (Transform* a = p; a; a = a->parent_) a->watchedBelow_ -= obj->transform_->watchedBelow_;
        obj->transform_->parent_ = nullptr;
    }
    ScratchVector<std::unique_ptr<GameObject>> ownedScratch;
    std::vector<std::unique_ptr<GameObject>>& owned = *ownedScratch;
    for (GameObject* g : all) {
        if (auto o = g->scene_->release(g)) owned.push_back(std::move(o));
    }
    owned.clear();
}

// ---------------- routines ----------------

RoutineId World::startRoutine(Component* owner, Routine r, bool isInvoke) {
    if (!r.valid()) return 0;
    GameObject* g = owner->gameObject();
    if (!g || !g->isLive() || !g->activeInHierarchy() || owner->destroyPending()) {
        log::error("Routine not started: " + (g ? g->name : std::string("?")) + " is inactive");
        return 0;
    }
    std::unique_ptr<Running> run;
    if (!spareRunning_.empty()) {
        run = std::move(spareRunning_.back());
        spareRunning_.pop_back();
        *run = Running{};
    } else {
        run = std::make_unique<Running>();
    }
    run->id = nextRoutineId_++;
    run->owner = owner;
    run->ownerLife = owner->lifeline();
    run->h = r.release();
    run->isInvoke = isInvoke;
    Running* raw = run.get();
    routines_.push_back(std::move(run));
    RoutineId id = raw->id;
    raw->running = true;
    bool done = advance(raw->h, Phase::Immediate);
    raw->running = false;
    if (done || raw->cancelled) {
        for (auto& p : routines_)
            if (p.get() == raw) {
                p->h.destroy();
                retire(p);
                break;
            }
    }
    return id;
}

void World::stopRoutine(Component* owner, RoutineId id) {
    for (auto& r : routines_) {
        if (!r || r->owner != owner || r->id != id) continue;
        if (r->running) r->cancelled = true;
        else {
            r->h.destroy();
            retire(r);
        }
    }
}

void World::stopRoutines(Component* owner, bool invokes, bool regular) {
    for (auto& r : routines_) {
        if (!r || r->owner != owner) continue;
        if (r->isInvoke ? !invokes : !regular) continue;
        if (r->running) r->cancelled = true;
        else {
            r->h.destroy();
            retire(r);
        }
    }
}

bool World::hasRoutines(const Component* owner, bool invokes) const {
    for (auto& r : routines_)
        if (r && r->owner == owner && r->isInvoke == invokes && !r->cancelled) return true;
    return false;
}

bool World::routineRunning(const Component* owner, RoutineId id) const {
    if (id == 0) return false;
    for (auto& r : routines_)
        if (r && r->id == id) return r->owner == owner && !r->cancelled && r->ownerLife->alive;
    return false;
}

// Tells whether a wait is over in this phase. The mark holds it back to a later frame:
// seconds(0.5) asked at time 2 in frame 100 ends in the first frame after 100 whose time is at
// least 2.5, and seconds(0) ends in frame 101.
bool World::ready(const RoutineWait& w, Phase phase) {
    using K = RoutineWait::Kind;
    switch (w.kind) {
        case K::None: return true;
        case K::NextFrame: return phase == Phase::Frame && Time::frameCount() > w.mark;
        case K::GameSeconds: return phase == Phase::Frame && Time::frameCount() > w.mark && Time::time() >= w.until;
        case K::RealSeconds:
            return phase == Phase::Frame && Time::frameCount() > w.mark && Time::unscaledTime() >= w.until;
        case K::PhysicsStep: return phase == Phase::Physics && get().stepCount_ > w.mark;
        case K::Until: return phase == Phase::Frame && (!w.pred || w.pred());
        case K::Child: return false;
    }
    return false;
}

// Moves a routine on if its wait is over and returns true once it has ended. For a parent waiting
// on a child, the child is advanced instead; when that ends, the parent resumes in the same tick.
// The recursion covers chains of any depth.
bool World::advance(Routine::Handle h, Phase phase) {
    auto& p = h.promise();
    if (p.wait.kind == RoutineWait::Kind::Child) {
        if (!advance(p.child, phase)) return false;
        p.child.destroy();
        p.child = {};
    } else if (!ready(p.wait, phase)) {
        return false;
    }
    // Cleared before resume(), because the next co_await stores its new wait during that call.
    p.wait = {};
    h.resume();
    if (h.done()) return true;
    // A freshly awaited child runs at once, up to its own first wait.
    if (p.wait.kind == RoutineWait::Kind::Child) return advance(h, Phase::Immediate);
    return false;
}

void World::tickRoutines(Phase phase) {
    bool removed = false;
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Running* r = routines_[i].get();
        if (!r) {
            removed = true;
            continue;
        }
        bool done = false;
        if (!r->ownerLife->alive || r->cancelled) {
            done = true;
        } else {
            r->running = true;
            done = advance(r->h, phase);
            r->running = false;
        }
        if (done || r->cancelled) {
            // The slot may have moved if routines_ grew; find it again by pointer.
            routines_[i]->h.destroy();
            retire(routines_[i]);
            removed = true;
        }
    }
    if (removed)
        routines_.erase(std::remove(routines_.begin(), routines_.end(), nullptr), routines_.end());
}

void World::retire(std::unique_ptr<Running>& r) {
    // Kept for the next routine: a routine started every hit costs no allocation.
    r->ownerLife.reset();
    r->h = {};
    if (spareRunning_.size() < 256) spareRunning_.push_back(std::move(r));
    r.reset();
}

int64_t detail::physicsStepCount() { return World::get().physicsStepCount(); }

// ---------------- frame ----------------

void World::postToMainThread(std::function<void()> fn) {
    // May be called from other threads; fn runs at the start of a frame, on the thread that calls
    // frame().
    std::lock_guard lock(queueMutex_);
    mainQueue_.push_back(std::move(fn));
}

void World::drainMainThreadQueue() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(queueMutex_);
        // Swapped out so that the work runs without the lock. A task can then post another without
        // blocking, and the new one waits for the next frame.
        work.swap(mainQueue_);
    }
    for (auto& f : work) f();
}

void World::notifyApplicationPause(bool paused, double secondsAway) {
    // Collected as Refs first, because a callback may destroy a component further down the list;
    // it is tested again before its call.
    std::vector<Ref<Component>> all;
    forEachLiveObject([&](GameObject* g) {
        if (!g->activeInHierarchy()) return;
        for (auto& c : g->components_)
            if (c->enabledCalled_) all.emplace_back(c.get());
    });
    for (auto& c : all)
        if (c) c->onApplicationPause(paused, secondsAway);
}

template <class Call>
void World::runCall(int list, Call call) {
    // By index and up to the size at the start: calls may add components (they wait for
    // the next pass) or destroy them (their slots read as null).
    std::vector<Component*>& v = calls_[list];
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = v[i];
        if (c && c->started_ && c->enabledCalled_ && !c->destroyPending_) call(c);
    }
}

int World::addFrameHook(const Object& owner, std::function<void()> fn) {
    frameHooks_.push_back({nextHookId_, owner.lifeline(), std::move(fn)});
    return nextHookId_++;
}

void World::removeFrameHook(int id) {
    std::erase_if(frameHooks_, [id](const FrameHook& h) { return h.id == id; });
}

void World::setFastForward(int subFrames, double wallSeconds) {
    fastForward_ = std::max(0, subFrames);
    fastForwardWall_ = std::isfinite(wallSeconds) && wallSeconds > 0 ? wallSeconds : 0.03;
}

void World::runFrameHooks() {
    if (frameHooks_.empty()) return;
    std::erase_if(frameHooks_, [](const FrameHook& h) { return !h.owner || !h.owner->alive; });
    // By index: a hook may add or remove hooks.
    for (size_t i = 0; i < frameHooks_.size(); ++i) {
        if (!frameHooks_[i].owner->alive) continue;
        auto fn = frameHooks_[i].fn;
        fn();
    }
}

void World::fixedStep(double step) {
    Time::inFixedStep_ = true;
    Time::fixedTime_ += step;
    runCall(0, [](Component* c) { c->fixedUpdate(); });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->physicsStep(static_cast<float>(step));
    ++stepCount_;
    tickRoutines(Phase::Physics);
    Time::inFixedStep_ = false;
}

void World::framePhases(bool draw) {
    runCall(1, [](Component* c) { c->update(); });
    tickRoutines(Phase::Frame);
    runCall(2, [](Component* c) { c->lateUpdate(); });
    if (draw) {
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->render();
        runCall(3, [](Component* c) { c->onGUI(); });
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->afterGUI();
    }

    processDestroyQueue();
    processSceneLoad();
    compactBehaviours();
    ++Time::frameCount_;
}

void World::frame(double realDt) {
    if (!std::isfinite(realDt) || realDt < 0) realDt = 0;
    drainMainThreadQueue();
    if (active_ && active_->steppedFrames) {
        steppedFrame(realDt);
        return;
    }
    steppedReal_ = -1;
    fastForward_ = 0;
    holdStep_ = false;
    runFrameHooks();

    Time::unscaledDeltaTime_ = static_cast<float>(realDt);
    Time::unscaledTime_ += realDt;
    // One clock: game time advances only as far as this frame's physics steps reach, so a
    // slow frame slows the game down instead of leaving the physics clock behind the
    // frame clock for good (a launch timed on one and watched on the other never ends).
    const double step = Time::fixedDeltaTime_;
    const double reach = std::max(0.0, maxStepsPerFrame * step - accumulator_);
    const double owed = std::min(static_cast<float>(realDt), Time::maximumDeltaTime_) * Time::timeScale();
    if (owed > reach) ++slowFrames_;
    const float dt = static_cast<float>(std::min(owed, reach));
    Time::deltaTime_ = dt;
    Time::time_ += dt;

    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->frameBegin();
    runPendingStarts();

    accumulator_ += dt;
    int steps = 0;
    while (accumulator_ + 1e-7 >= step && steps < maxStepsPerFrame) {
        fixedStep(step);
        accumulator_ -= step;
        ++steps;
        runPendingStarts();
    }
    framePhases(true);
}

void World::subFrame(double real, bool doStep, bool draw) {
    Time::unscaledDeltaTime_ = static_cast<float>(real);
    Time::unscaledTime_ += real;
    // Game time moves with the steps alone: until this frame's step, everything (the hooks,
    // the input, starting components) sees the time the last step reached.
    Time::time_ = Time::fixedTime_;
    Time::deltaTime_ = 0;
    runFrameHooks();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->frameBegin();
    runPendingStarts();
    if (holdStep_) doStep = false;
    holdStep_ = false;
    if (doStep) {
        // The step as the hooks left it (a new game sets normal time).
        const double step = Time::fixedDeltaTime_;
        fixedStep(step);
        runPendingStarts();
        Time::deltaTime_ = static_cast<float>(step);
    }
    Time::time_ = Time::fixedTime_;
    framePhases(draw);
}

void World::steppedFrame(double realDt) {
    Scene* scene = active_;
    if (steppedReal_ < 0) {
        // Entering a stepped scene: frames start on a step.
        steppedReal_ = 0;
        accumulator_ = 0;
        Time::time_ = Time::fixedTime_;
    }
    steppedReal_ += std::min(realDt, static_cast<double>(Time::maximumDeltaTime_));
    const auto wallStart = std::chrono::steady_clock::now();
    int steps = 0;
    for (int sub = 0;; ++sub) {
        // Whether this sub-frame steps is settled before its hooks run: work they apply
        // (a launch's inputs) takes effect from the next step on, the same in every run.
        const bool skipping = fastForward_ > 0;
        const double step = Time::fixedDeltaTime_;
        const float scale = Time::timeScale();
        const double period = scale > 0 ? step / scale : 0;
        bool doStep = false;
        double real = realDt;
        bool last = true;
        if (skipping) {
            doStep = scale > 0;
            real = period > 0 ? period : 1.0 / 60.0;
            steppedReal_ = 0;
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            last = sub + 1 >= fastForward_ || wall >= fastForwardWall_;
        } else {
            // Steps are owed in whole periods (a step's worth of real time at this scale);
            // owing half a period already runs one, so a steady display frame of one step's
            // length runs exactly one whatever its jitter.
            if (scale > 0) doStep = steppedReal_ >= 0.5 * period && steps < maxStepsPerFrame;
            else steppedReal_ = 0;
            // A sub-frame that cannot step after one that did (time stopped meanwhile) is
            // drawn without one, and takes no real time of its own.
            if (!doStep && sub > 0) real = 0;
            if (doStep) {
                steppedReal_ -= period;
                real = period;
                ++steps;
            }
            last = !(doStep && steppedReal_ >= 0.5 * period && steps < maxStepsPerFrame);
        }
        subFrame(real, doStep, last);
        if (last || active_ != scene || !scene->steppedFrames) break;
    }
    // A stall is not made up beyond one frame's worth of steps (the rest is dropped, as a
    // slow frame).
    const double cap = maxStepsPerFrame * std::max(static_cast<double>(Time::fixedDeltaTime_), 1e-4);
    if (steppedReal_ > cap) {
        steppedReal_ = cap;
        ++slowFrames_;
    }
}

void World::reset() {
    loads_.clear();
    destroyQueue_.clear();
    for (auto& s : scenes_) s->unloadAll();
    scenes_.clear();
    active_ = nullptr;
    persistent_->unloadAll();
    templates_->unloadAll();
    for (auto& r : routines_)
        if (r) r->h.destroy();
    routines_.clear();
    for (auto& list : calls_) list.clear();
    pendingStart_.clear();
    behavioursDirty_ = false;
    accumulator_ = 0;
    steppedReal_ = -1;
    fastForward_ = 0;
    frameHooks_.clear();
    stepCount_ = 0;
    slowFrames_ = 0;
    quit_ = false;
    {
        std::lock_guard lock(queueMutex_);
        mainQueue_.clear();
    }
    // Systems saw every object go; they register again when next needed.
    systems_.clear();
    Time::reset();
    if (!exiting_)
        for (auto& h : resetHooks()) h();
}

}  // namespace td
