#pragma once
// Scene objects and their components, with weak handles that read as empty once
// the thing they point at has been destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Routine.h"

namespace td {

class GameObject;
class Component;
class Transform;
class Scene;
class TypeInfo;

// Shared between an object and every handle to it; cleared when the object dies.
struct Lifeline {
    bool alive = true;
};

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t instanceId() const { return id_; }
    const std::shared_ptr<Lifeline>& lifeline() const { return life_; }
    // True once destroy() has been asked for (the object itself goes at the end of the frame).
    bool destroyPending() const { return destroyPending_; }

protected:
    Object();

private:
    friend class World;
    friend class Scene;
    friend class GameObject;
    std::shared_ptr<Lifeline> life_;
    uint64_t id_;
    bool destroyPending_ = false;
};

// A weak handle to a GameObject or a Component.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    template <class U>
    Ref(const Ref<U>& other) {
        reset(other.get());
    }

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset(T* p = nullptr) {
        ptr_ = p;
        life_ = p ? p->lifeline() : nullptr;
    }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Lifeline> life_;
};

// Contact and joint reports are defined by the physics layer.
struct Collision;
class Collider;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool awakened() const { return awakened_; }
    bool started() const { return started_; }
    // Engine use: set the flag without onEnable/onDisable (objects built asleep).
    void setEnabledSilently(bool on) { enabled_ = on; }

    // The registered type (for reflection, cloning and the automation dump).
    virtual const TypeInfo& typeInfo() const = 0;
    const std::string& typeName() const;

    // Lifecycle, in the order the engine calls them.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onGUI() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Physics reports (delivered after each step).
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider*) {}
    virtual void onTriggerStay(Collider*) {}
    virtual void onTriggerExit(Collider*) {}
    virtual void onJointBreak(float /*breakForce*/) {}

    // The app went to the background (paused = true) or came back after `secondsAway` real seconds.
    virtual void onApplicationPause(bool /*paused*/, double /*secondsAway*/) {}

    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

    // Timed routines owned by this component: they end when it is destroyed or its
    // object is deactivated. The routine runs at once up to its first wait.
    RoutineId startRoutine(Routine r);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    // The routine is still going (started by this component, not ended nor stopped).
    bool isRoutineRunning(RoutineId id) const;
    // Calls fn after `delay` game seconds, then every `repeatRate` seconds when it is > 0.
    void invoke(std::function<void()> fn, float delay, float repeatRate = 0);
    void cancelInvokes();
    bool isInvoking() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and onDisable not yet
    bool inUpdateList_ = false;
    bool startQueued_ = false;  // in the world's list of components waiting for start()
};

}  // namespace td

#include "engine/base/detail/TransformDecl.h"

namespace td {

class GameObject : public Object {
public:
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool on);

    // Adds a component; it is awakened (and enabled) at once when the object is live and active.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        return static_cast<T*>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* addComponent(std::unique_ptr<Component> c);
    // Adds a component of a registered type by name; nullptr when unknown.
    Component* addComponent(std::string_view typeName);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (T* t = asType<T>(c.get()); t && !c->destroyPending()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (T* t = asType<T>(c.get()); t && !c->destroyPending()) out.push_back(t);
        return out;
    }
    // `c` as a T, or nullptr. For a component type the answer is kept per concrete type
    // (a dynamic_cast that fails compares type names, and lookups run every step);
    // interfaces are cast each time.
    template <class T>
    static T* asType(Component* c);
    // Depth-first, parents before children, self first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // Calls `fn(T*)` for each, in the same order, with no list built (for every-frame use).
    template <class T, class F>
    void forEachComponentInChildren(F&& fn, bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

    bool compareTag(std::string_view t) const { return tag == t; }
    // "a/b/c" below this object.
    GameObject* find(std::string_view path) const;
    // Full path from the scene root, "Root/Child/Leaf".
    std::string path() const;

    // Whether the object lives in a running scene (templates do not).
    bool isLive() const;

    // Engine use: build objects asleep (no lifecycle calls), as prefab loading and copying do.
    void setActiveSilently(bool on) { activeSelf_ = on; }
    Component* adoptComponentAsleep(std::unique_ptr<Component> c);

private:
    friend class Scene;
    friend class World;
    friend class Transform;
    friend class Component;
    GameObject(Scene* scene, std::string n);

    void collectSubtree(std::vector<GameObject*>& out);
    void activate();    // awake and enable what became active
    void deactivate();  // disable what became inactive

    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
};

// ---- creation and destruction ----

// Creates an empty object in the active scene (or in `scene`).
GameObject* createObject(std::string name, Scene* scene = nullptr);
// Destroys at the end of the frame (or after `delay` game seconds). Safe on nullptr.
void destroy(GameObject* obj, float delay = 0);
void destroy(Component* c);
// Copies an object tree (a template or a live object) into the active scene, or under `parent`.
// References inside the copied tree point into the copy; references outside stay as they were.
GameObject* instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* instantiate(const GameObject* original, Vec3 position, Quat rotation, Transform* parent = nullptr);
// Copies an object tree into the template store, asleep (prefab loading nests templates this way).
GameObject* instantiateAsleep(const GameObject* original);
// Keeps the object (a root) alive across scene loads.
void dontDestroyOnLoad(GameObject* obj);

// Finds the first live, active component of this type in every loaded scene.
template <class T>
T* findObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive = false);
// Active object by name (first found) or by "Root/Child" path.
GameObject* findObject(std::string_view nameOrPath);
std::vector<GameObject*> findObjectsWithTag(std::string_view tag);

// The first copy claims the slot; a later one destroys its own object and returns false.
template <class T>
bool claimInstance(T* self, T*& slot, bool keepAcrossLoads) {
    if (slot && slot != self) {
        destroy(self->gameObject());
        return false;
    }
    slot = self;
    if (keepAcrossLoads) dontDestroyOnLoad(self->gameObject());
    return true;
}
template <class T>
void releaseInstance(T* self, T*& slot) {
    if (slot == self) slot = nullptr;
}

// ---- template definitions ----

template <class T>
T* GameObject::asType(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
        struct Known {
            const std::type_info* type;
            bool is;
        };
        static std::vector<Known> known;  // main thread only, like every component lookup
        const std::type_info* type = &typeid(*c);
        for (const Known& k : known)
            if (k.type == type) return k.is ? static_cast<T*>(c) : nullptr;
        T* t = dynamic_cast<T*>(c);
        known.push_back({type, t != nullptr});
        return t;
    } else {
        return dynamic_cast<T*>(c);
    }
}

template <class T>
T* Component::getComponent() const {
    return gameObject_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return gameObject_->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent() const {
    return gameObject_->getComponentInParent<T>();
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (T* t = child->gameObject()->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::vector<const GameObject*> stack{this};
    // Explicit preorder walk: parents before children, children in order.
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        if (!includeInactive && !g->activeInHierarchy()) continue;
        for (T* t : g->getComponents<T>()) out.push_back(t);
        const auto& kids = g->transform_->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->gameObject());
    }
    return out;
}

template <class T, class F>
void GameObject::forEachComponentInChildren(F&& fn, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
        if (T* t = asType<T>(c.get()); t && !c->destroyPending()) fn(t);
    for (Transform* child : transform_->children())
        child->gameObject()->forEachComponentInChildren<T>(fn, includeInactive);
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
        if (T* c = t->gameObject()->getComponent<T>()) return c;
    return nullptr;
}

}  // namespace td

#include "engine/base/detail/WorldDecl.h"

namespace td {
template <class T>
T* findObjectOfType(bool includeInactive) {
    T* found = nullptr;
    World::get().forEachLiveObject([&](GameObject* g) {
        if (found || g->destroyPending() || (!includeInactive && !g->activeInHierarchy())) return;
        found = g->getComponent<T>();
    });
    return found;
}
template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    World::get().forEachLiveObject([&](GameObject* g) {
        if (g->destroyPending() || (!includeInactive && !g->activeInHierarchy())) return;
        for (T* t : g->getComponents<T>()) out.push_back(t);
    });
    return out;
}
}  // namespace td

namespace td {
// The upward link of type I installed in the scene of `c`'s object (Scene::install), or nullptr.
template <class I>
I* sceneLink(const Component& c) {
    const GameObject* g = c.gameObject();
    const Scene* s = g ? g->scene() : nullptr;
    return s ? s->link<I>() : nullptr;
}
}  // namespace td
