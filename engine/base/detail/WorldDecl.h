#pragma once
// Included by Object.h only; include "engine/base/World.h".
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace td {

// A set of root objects loaded together. Scenes own their objects.
class Scene {
public:
    explicit Scene(std::string name, bool isTemplateStore = false);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // A stepped scene gives every physics step a frame of its own (World::frame): what the
    // frame does after a step (routines, updates, inputs) never depends on how many steps a
    // display frame happened to hold, so the same inputs at the same steps replay the same.
    bool steppedFrames = false;
    // Templates (prefabs) sit in a store scene whose objects never run.
    bool isTemplateStore() const { return templateStore_; }
    std::vector<GameObject*> rootObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& allObjects() const { return objects_; }
    GameObject* createObject(std::string name);
    // Destroys every object now, with onDisable/onDestroy; used when the scene unloads.
    void unloadAll();

    // Upward links. A part low in the build (a doll, a prop slot, a hazard) calls the part
    // above it (the game controller) only through a small interface of its own, and the scene
    // installs the one implementation: `install<Launch>(*this, this)` in the implementer's
    // awake, `link<Launch>()` where it is needed. A link reads as absent once its owner is
    // destroyed or when nothing installed it (a test, a tool), and the caller then does nothing.
    // A few links per scene, asked for every physics step: a short list compared by type
    // identity (one pointer comparison when it matches) rather than a map ordered by names.
    template <class I>
    void install(const Object& owner, I* impl) {
        for (Link& l : links_)
            if (*l.type == typeid(I)) {
                l = Link{&typeid(I), owner.lifeline(), impl};
                return;
            }
        links_.push_back(Link{&typeid(I), owner.lifeline(), impl});
    }
    // Removes the link to `impl` (a later owner's link stays).
    template <class I>
    void uninstall(I* impl) {
        std::erase_if(links_, [&](const Link& l) { return *l.type == typeid(I) && l.impl == impl; });
    }
    template <class I>
    I* link() const {
        for (const Link& l : links_)
            if (*l.type == typeid(I)) return l.owner && l.owner->alive ? static_cast<I*>(l.impl) : nullptr;
        return nullptr;
    }

private:
    friend class World;
    friend class GameObject;
    friend class Transform;
    void adopt(std::unique_ptr<GameObject> obj);
    std::unique_ptr<GameObject> release(GameObject* obj);

    std::string name_;
    bool templateStore_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    struct Link {
        const std::type_info* type = nullptr;
        std::shared_ptr<Lifeline> owner;
        void* impl = nullptr;
    };
    std::vector<Link> links_;
};

// Engine services that hook into the frame (physics, input, rendering).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void frameBegin() {}                 // before anything else (input)
    virtual void physicsStep(float /*dt*/) {}   // after fixedUpdate, every fixed step
    virtual void render() {}                     // after lateUpdate
    virtual void afterGUI() {}                   // after the onGUI pass (present)
    virtual void objectDestroyed(GameObject*) {} // just before an object is freed
    virtual void componentDestroyed(Component*) {}
};

// Progress of an asynchronous scene load, polled by the caller every frame.
struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    // While false the load waits at 0.9 (as established engines do).
    bool allowSceneActivation = true;
};

// The engine: loaded scenes, the frame loop, the routine scheduler.
class World {
public:
    static World& get();

    // ---- scenes ----
    Scene* activeScene() const { return active_; }
    // Objects kept across scene loads live here.
    Scene* persistentScene() { return persistent_.get(); }
    Scene* templateScene() { return templates_.get(); }
    std::vector<Scene*> loadedScenes() const;
    // A fresh empty scene replaces the active one (tests and tools).
    Scene* newScene(const std::string& name);

    using SceneBuilder = std::function<void(Scene&)>;
    // Scenes are built by code; names are looked up ignoring case.
    static void registerScene(const std::string& name, SceneBuilder build,
                              std::vector<std::string> preload = {});
    static bool hasScene(const std::string& name);
    static std::vector<std::string> sceneNames();
    // Loads at the end of the current frame. Unknown names log an error and return false.
    bool loadScene(const std::string& name);
    std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name);

    void forEachLiveObject(const std::function<void(GameObject*)>& fn) const;

    // ---- frame loop ----
    // Runs one whole frame of `realDt` real seconds.
    void frame(double realDt);
    void addSystem(EngineSystem* s);
    void removeSystem(EngineSystem* s);
    int64_t physicsStepCount() const { return stepCount_; }
    // Steps run per frame at most (the rest of a long frame is dropped).
    int maxStepsPerFrame = 8;
    // Frames that owed more game time than their physics steps may cover (the game ran
    // slower than real time in them), since the last reset.
    int64_t slowFrames() const { return slowFrames_; }

    // Hooks run at the start of every frame (in a stepped scene, of every sub-frame), before
    // the input systems: where work queued by the last frame takes effect at a set point of
    // the step sequence. Removed when `owner` is destroyed, or by id.
    int addFrameHook(const Object& owner, std::function<void()> fn);
    void removeFrameHook(int id);
    // In a stepped scene the next frames each run up to `subFrames` sub-frames back to back,
    // every one with a step, whatever real time passed (for at most `wallSeconds` of wall
    // time each), drawing only the last; 0 ends it. Real time advances a step's worth per
    // sub-frame. A replay skips ahead with it.
    void setFastForward(int subFrames, double wallSeconds = 0.03);
    int fastForward() const { return fastForward_; }
    // Destroys now what the destroy queue holds that is due (deferred destroys).
    void flushDestroyed() { processDestroyQueue(); }
    // In a stepped scene, the running sub-frame takes no step (asked before its step, by a
    // hook or a starting component): a new game's objects all start before its first step.
    void holdStep() { holdStep_ = true; }

    // Posts work from another thread; it runs on the main thread at the next frame.
    void postToMainThread(std::function<void()> fn);
    // Runs what other threads posted (the frame does this itself).
    void drainMainThreadQueue();

    // The app went to the background or came back; delivered to every live component.
    void notifyApplicationPause(bool paused, double secondsAway);

    // Destroys every scene and routine, forgets the systems and resets time (tests, exit).
    void reset();
    ~World();
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

    // ---- used by objects and components ----
    void registerAwakened(Component* c);
    // A component just enabled and not yet started waits for start() (once in the list).
    void queueStart(Component* c);
    void queueDestroy(Object* obj, double atGameTime);
    void destroyNow(GameObject* obj);
    void destroyNow(Component* c);
    RoutineId startRoutine(Component* owner, Routine r, bool isInvoke);
    void stopRoutine(Component* owner, RoutineId id);
    void stopRoutines(Component* owner, bool invokes, bool regular);
    bool hasRoutines(const Component* owner, bool invokes) const;
    bool routineRunning(const Component* owner, RoutineId id) const;
    void keepAcrossLoads(GameObject* obj);
    // Moves a root object and its subtree to another scene, waking it when that scene runs.
    void moveToScene(GameObject* root, Scene* scene);
    // Moves several sleeping roots into a scene together, then wakes them in order, so each
    // one's awake already finds the others in the scene (a scene file's objects).
    void moveToSceneTogether(const std::vector<GameObject*>& roots, Scene* scene);
    // Moves ownership of a subtree to another scene, without lifecycle calls.
    void transferSubtree(GameObject* obj, Scene* scene);
    // Cleared state hooks run by reset() (caches of higher layers).
    static std::vector<std::function<void()>>& resetHooks();
    // Loads one named resource ahead of a scene activation (set by the asset layer).
    static inline std::function<void(const std::string&)> preloadHook;

private:
    World();
    struct Running {
        RoutineId id;
        Component* owner;
        std::shared_ptr<Lifeline> ownerLife;
        Routine::Handle h;
        bool isInvoke;
        bool running = false;
        bool cancelled = false;
    };
    enum class Phase { Immediate, Frame, Physics };
    static bool ready(const RoutineWait& w, Phase phase);
    bool advance(Routine::Handle h, Phase phase);
    void tickRoutines(Phase phase);
    void runPendingStarts();
    void processDestroyQueue();
    void processSceneLoad();
    void destroyTree(GameObject* obj);
    void compactBehaviours();
    void runFrameHooks();
    void steppedFrame(double realDt);
    // One frame of a stepped scene: `real` seconds of real time, one step or none, drawn
    // or not.
    void subFrame(double real, bool doStep, bool draw);
    // What every frame does after its steps: update, routines, lateUpdate, drawing, the
    // destroy queue and scene loads.
    void framePhases(bool draw);
    void fixedStep(double step);

    std::unique_ptr<Scene> persistent_, templates_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;

    // Awakened components, in creation order, one list per frame call (fixedUpdate, update,
    // lateUpdate, onGUI) holding those whose type overrides it.
    static constexpr int kFrameCalls = 4;
    std::vector<Component*> calls_[kFrameCalls];
    template <class Call>
    void runCall(int list, Call call);
    std::vector<Component*> pendingStart_;
    bool behavioursDirty_ = false;
    std::vector<std::unique_ptr<Running>> routines_;
    std::vector<std::unique_ptr<Running>> spareRunning_;  // ended routines' records, reused
    void retire(std::unique_ptr<Running>& r);
    RoutineId nextRoutineId_ = 1;
    int64_t slowFrames_ = 0;

    struct PendingDestroy {
        std::shared_ptr<Lifeline> life;
        Object* obj;
        double at;
    };
    std::vector<PendingDestroy> destroyQueue_;

    struct PendingLoad {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        size_t preloaded = 0;
    };
    std::deque<PendingLoad> loads_;

    std::vector<EngineSystem*> systems_;
    double accumulator_ = 0;
    // Real time owed to a stepped scene, in seconds; negative outside one.
    double steppedReal_ = -1;
    int fastForward_ = 0;
    bool holdStep_ = false;
    double fastForwardWall_ = 0.03;
    struct FrameHook {
        int id;
        std::shared_ptr<Lifeline> owner;
        std::function<void()> fn;
    };
    std::vector<FrameHook> frameHooks_;
    int nextHookId_ = 1;
    int64_t stepCount_ = 0;
    bool quit_ = false;
    bool exiting_ = false;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> mainQueue_;
};

}  // namespace td
