/*
 * Runs the life cycle of objects and components: creation, waking, enabling, copying, lookup and
 * requests for destruction. Switching an object on walks its subtree, giving a component awake
 * once, then onEnable, then a place in the World's start queue; switching it off calls onDisable
 * and stops routines. `awakened_` and `enabledCalled_` record which callbacks were delivered, so
 * callbacks that change the hierarchy themselves do not cause repeats. Copies are built asleep in
 * the template store, and their fields are filled once the whole copied tree exists.
 */
#include "engine/base/Object.h"
#include "engine/base/Scratch.h"

#include <algorithm>
#include <atomic>

#include "engine/base/Log.h"
#include "engine/base/Reflect.h"
#include "engine/base/Time.h"

namespace td {

namespace {
// Starts at 1, so 0 is not handed out as an id; atomic, so objects made on different threads get
// different ids.
std::atomic<uint64_t> g_nextId{1};
}

Object::Object() : life_(std::make_shared<Lifeline>()), id_(g_nextId++) {}
// The lifeline is shared and can outlive the object; an Event holding it sees `alive` false and
// drops the listener.
Object::~Object() { life_->alive = false; }

// ---------------- Component ----------------

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
// Needs an attached component, unlike transform(), which returns null without an object.
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::typeName() const { return typeInfo().name; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && gameObject_->isLive();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already stored, so a component that is still asleep or on an inactive object
    // gets its onEnable later, when activate() reads `enabled_`.
    if (!awakened_ || destroyPending() || !gameObject_->activeInHierarchy()) return;
    if (on && !enabledCalled_) {
        // Set before the callback, so an onEnable that switches the component off again gets its
        // matching onDisable.
        enabledCalled_ = true;
        onEnable();
        World::get().queueStart(this);
    } else if (!on && enabledCalled_) {
        enabledCalled_ = false;
        onDisable();
    }
}

// The last argument separates ordinary routines (false) from the timed calls of invoke() (true).
// stopRoutines takes one flag for each kind, so stopAllRoutines leaves timed calls pending and
// cancelInvokes leaves routines running.
RoutineId Component::startRoutine(Routine r) { return World::get().startRoutine(this, std::move(r), false); }
void Component::stopRoutine(RoutineId id) { World::get().stopRoutine(this, id); }
bool Component::isRoutineRunning(RoutineId id) const { return World::get().routineRunning(this, id); }
void Component::stopAllRoutines() { World::get().stopRoutines(this, false, true); }
void Component::cancelInvokes() { World::get().stopRoutines(this, true, false); }
bool Component::isInvoking() const { return World::get().hasRoutines(this, true); }

namespace {
// The parameters are taken by value because the coroutine resumes after its caller has returned.
// With delay 2 and repeatRate 0.5, `fn` runs after about 2, 2.5 and 3 seconds and so on; a rate of
// zero, below zero or NaN gives a single call.
Routine invokeRoutine(std::function<void()> fn, float delay, float repeatRate) {
    co_await seconds(delay);
    fn();
    while (repeatRate > 0) {
        co_await seconds(repeatRate);
        fn();
    }
}
}  // namespace

void Component::invoke(std::function<void()> fn, float delay, float repeatRate) {
    World::get().startRoutine(this, invokeRoutine(std::move(fn), delay, repeatRate), true);
}

// ---------------- GameObject ----------------

GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene) {
    auto t = std::unique_ptr<Transform>(new Transform());
    t->gameObject_ = this;
    // A borrowed pointer: `components_` owns the transform, as its first element.
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

bool GameObject::isLive() const { return scene_ && !scene_->isTemplateStore(); }

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    // The effective state is compared before and after the change, because an inactive ancestor
    // can mask it: switching on a child of an inactive parent gives false both times and calls
    // nothing.
    bool was = activeInHierarchy();
    activeSelf_ = on;
    bool now = activeInHierarchy();
    // Objects in the template store, or about to be destroyed, only record the flag.
    if (!isLive() || destroyPending()) return;
    if (!was && now) activate();
    else if (was && !now) deactivate();
}

void GameObject::collectSubtree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (size_t i = 0; i < transform_->children().size(); ++i)
        transform_->children()[i]->gameObject()->collectSubtree(out);
}

void GameObject::activate() {
    // Preorder; a child that is itself inactive keeps its subtree asleep.
    ScratchVector<GameObject*> scratch;
    std::vector<GameObject*>& stack = *scratch;
    stack.push_back(this);
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Tested when popped rather than when pushed, so a child that an earlier callback switched
        // off or destroyed is left out.
        if (!g->activeSelf_ || g->destroyPending()) continue;
        // Goes by index and rereads the size, because awake and onEnable may add components and
        // reallocate the vector. A component added that way was woken by addComponent, and its
        // flags keep this loop from waking it again.
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->destroyPending()) continue;
            if (!c->awakened_) {
                c->awakened_ = true;
                World::get().registerAwakened(c);
                c->awake();
                if (!g->activeInHierarchy()) return;  // awake deactivated us
            }
            if (c->enabled_ && !c->enabledCalled_ && !c->destroyPending()) {
                c->enabledCalled_ = true;
                c->onEnable();
                World::get().queueStart(c);
            }
        }
        // Pushed in reverse so that the first child is popped first: for children A and B, A and
        // its whole subtree are handled before B.
        const auto& kids = g->transform_->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->gameObject());
    }
}

void GameObject::deactivate() {
    ScratchVector<GameObject*> scratch;
    std::vector<GameObject*>& all = *scratch;
    // Collected before any callback runs, since an onDisable may rearrange the children.
    collectSubtree(all);
    for (GameObject* g : all) {
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->onDisable();
            }
            // Done even for a component that was already disabled, because disabling alone does
            // not stop its routines. Timed calls from invoke() stay pending.
            World::get().stopRoutines(c, false, true);
        }
    }
}

// Takes ownership. The returned pointer stays good when `components_` grows, since the vector
// moves only the owning pointers. On an inactive or template object the component stays asleep
// until activate() reaches it.
Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    if (!c) return nullptr;
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    if (isLive() && activeInHierarchy() && !destroyPending()) {
        raw->awakened_ = true;
        World::get().registerAwakened(raw);
        raw->awake();
        // Everything is tested again because awake may have disabled or destroyed the component,
        // switched the object off, or already caused the onEnable.
        if (raw->enabled_ && !raw->enabledCalled_ && !raw->destroyPending() && activeInHierarchy()) {
            raw->enabledCalled_ = true;
            raw->onEnable();
            World::get().queueStart(raw);
        }
    }
    return raw;
}

// Attaches without any callback, so that cloneTree can add components whose fields are not filled
// yet. `c` must not be null.
Component* GameObject::adoptComponentAsleep(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    components_.push_back(std::move(c));
    return components_.back().get();
}

Component* GameObject::addComponent(std::string_view typeName) {
    const TypeInfo* t = ComponentRegistry::find(typeName);
    if (!t || !t->create) {
        log::error("Unknown component type \"" + std::string(typeName) + "\"");
        return nullptr;
    }
    return addComponent(t->create());
}

GameObject* GameObject::find(std::string_view path) const {
    Transform* t = transform_->find(path);
    return t ? t->gameObject() : nullptr;
}

std::string GameObject::path() const {
    std::string p = name;
    // Prepends one ancestor at a time: "Hand", then "Arm/Hand", then "Root/Arm/Hand".
    for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
    return p;
}

// ---------------- free functions ----------------

GameObject* createObject(std::string name, Scene* scene) {
    if (!scene) scene = World::get().activeScene();
    if (!scene) scene = World::get().newScene("Untitled");
    return scene->createObject(std::move(name));
}

void destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroyPending()) return;
    // A negative, NaN or infinite delay counts as 0: at time 10, a delay of -3 queues the object
    // for time 10.
    World::get().queueDestroy(obj, Time::time() + std::max(0.0f, finiteOr(delay, 0)));
}

void destroy(Component* c) {
    if (!c || c->destroyPending()) return;
    // The object keeps a plain pointer to its transform and reaches its parent and children
    // through it, so the transform has to last as long as the object.
    if (dynamic_cast<Transform*>(c)) {
        log::error("A Transform cannot be destroyed; destroy its object instead");
        return;
    }
    World::get().queueDestroy(c, Time::time());
}

namespace {
// First pass of a copy: creates the objects and components and records each source with its copy
// in `remap`, and each component couple in `pairs`. Fields wait for a second pass, because a field
// may refer to an object further on in the tree that has no copy yet.
GameObject* cloneTree(const GameObject* src, Scene* scene, std::unordered_map<const Object*, Object*>& remap,
                      std::vector<std::pair<Component*, const Component*>>& pairs) {
    GameObject* dst = scene->createObject(src->name);
    dst->tag = src->tag;
    dst->layer = src->layer;
    remap[src] = dst;
    remap[src->transform()] = dst->transform();
    Transform* dt = dst->transform();
    dt->setLocalPosition(src->transform()->localPosition());
    dt->setLocalRotation(src->transform()->localRotation());
    dt->setLocalScale(src->transform()->localScale());
    for (const auto& c : src->components()) {
        if (dynamic_cast<const Transform*>(c.get()) || c->destroyPending()) continue;
        const TypeInfo& t = c->typeInfo();
        if (!t.create) {
            log::error("Cannot copy component " + t.name + " of " + src->name);
            continue;
        }
        auto copy = t.create();
        copy->setEnabledSilently(c->enabled());
        Component* raw = dst->adoptComponentAsleep(std::move(copy));
        remap[c.get()] = raw;
        pairs.emplace_back(raw, c.get());
    }
    for (Transform* child : src->transform()->children()) {
        if (child->gameObject()->destroyPending()) continue;
        GameObject* cc = cloneTree(child->gameObject(), scene, remap, pairs);
        cc->transform()->setParent(dt, false);
        // The copied flag is set here for children only; the root's is set by the function that
        // called cloneTree.
        cc->setActiveSilently(child->gameObject()->activeSelf());
    }
    return dst;
}
}  // namespace

namespace {
GameObject* instantiateImpl(const GameObject* original, Transform* parent, const Vec3* pos, const Quat* rot) {
    if (!original) return nullptr;
    Scene* scene = parent ? parent->gameObject()->scene() : World::get().activeScene();
    if (!scene) scene = World::get().newScene("Untitled");
    // Built asleep in the template store, so no component wakes before its fields are set.
    std::unordered_map<const Object*, Object*> remap;
    std::vector<std::pair<Component*, const Component*>> pairs;
    GameObject* root = cloneTree(original, World::get().templateScene(), remap, pairs);
    root->name = original->name + "(Clone)";
    root->setActiveSilently(original->activeSelf());
    RefContext ctx;
    ctx.remap = &remap;
    // `remap` is complete by now, so a reference to something inside the original can be pointed
    // at its copy.
    for (auto& [dst, src] : pairs)
        for (const FieldInfo* f : src->typeInfo().fields()) f->copy(*dst, *src, ctx);
    Transform* t = root->transform();
    // The given pose is in world space, so under a parent it is first made local. With an
    // unrotated, unscaled parent at x 10, a position of x 12 becomes local x 2; under a parent
    // turned by 30 degrees, a wanted 90 becomes 60.
    if (pos) t->setLocalPosition(parent ? parent->inverseTransformPoint(*pos) : *pos);
    if (rot) t->setLocalRotation(parent ? glm::inverse(parent->rotation()) * *rot : *rot);
    if (parent) t->setParent(parent, false);
    else World::get().moveToScene(root, scene);
    return root;
}
}  // namespace

// The copy stays in the template store, so isLive() is false and setActive() on it triggers no
// callbacks. It also keeps the original's name, without "(Clone)".
GameObject* instantiateAsleep(const GameObject* original) {
    if (!original) return nullptr;
    std::unordered_map<const Object*, Object*> remap;
    std::vector<std::pair<Component*, const Component*>> pairs;
    GameObject* root = cloneTree(original, World::get().templateScene(), remap, pairs);
    root->setActiveSilently(original->activeSelf());
    RefContext ctx;
    ctx.remap = &remap;
    for (auto& [dst, src] : pairs)
        for (const FieldInfo* f : src->typeInfo().fields()) f->copy(*dst, *src, ctx);
    return root;
}

GameObject* instantiate(const GameObject* original, Transform* parent) {
    return instantiateImpl(original, parent, nullptr, nullptr);
}

GameObject* instantiate(const GameObject* original, Vec3 position, Quat rotation, Transform* parent) {
    return instantiateImpl(original, parent, &position, &rotation);
}

void dontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    World::get().keepAcrossLoads(obj);
}

GameObject* findObject(std::string_view nameOrPath) {
    GameObject* found = nullptr;
    if (nameOrPath.find('/') != std::string_view::npos) {
        // The part before the first slash must name a root object and the rest is looked up below
        // it: "UI/Menu/Ok" searches the root "UI" for "Menu/Ok". If one root of that name has no
        // active match, the next one is tried.
        size_t slash = nameOrPath.find('/');
        std::string_view rootName = nameOrPath.substr(0, slash), rest = nameOrPath.substr(slash + 1);
        World::get().forEachLiveObject([&](GameObject* g) {
            if (found || g->transform()->parent() || g->name != rootName || g->destroyPending()) return;
            if (GameObject* c = g->find(rest); c && c->activeInHierarchy()) found = c;
        });
        return found;
    }
    // The callback cannot end the visit, so `found` keeps the first match. A plain name matches at
    // any depth, but only on active objects.
    World::get().forEachLiveObject([&](GameObject* g) {
        if (!found && g->name == nameOrPath && g->activeInHierarchy() && !g->destroyPending()) found = g;
    });
    return found;
}

std::vector<GameObject*> findObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    World::get().forEachLiveObject([&](GameObject* g) {
        if (g->tag == tag && g->activeInHierarchy() && !g->destroyPending()) out.push_back(g);
    });
    return out;
}

}  // namespace td
