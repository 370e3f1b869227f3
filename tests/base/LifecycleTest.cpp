/*
 * Checks when the engine calls a component's lifecycle methods, and how scenes, weak handles,
 * parenting and events behave around those calls. Recorder adds a line to one shared journal for
 * each call it gets; a test steps the world with frame() and compares the journal with the
 * expected order. The journal outlives the single test, so it is cleared at set-up, by
 * makeRecorder and between steps. Destruction is deferred, so a test lets a frame finish before it
 * looks for the result.
 */
#include <gtest/gtest.h>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/Time.h"
#include "engine/base/World.h"

namespace td {

// Records every lifecycle call into a shared journal.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Component {
    TD_COMPONENT(Recorder, Component)
public:
    // Read at the moment of each call, so a rename affects later entries only; a component that
    // wakes before its rename logs as "r".
    std::string tagName = "r";
    std::function<void(Recorder&)> onUpdate;
    void awake() override { journal().push_back(tagName + ".awake"); }
    void onEnable() override { journal().push_back(tagName + ".enable"); }
    void start() override { journal().push_back(tagName + ".start"); }
    void fixedUpdate() override { journal().push_back(tagName + ".fixed"); }
    void update() override {
        journal().push_back(tagName + ".update");
        // The hook runs after the entry is written. Calling an empty std::function would throw,
        // hence the test.
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override { journal().push_back(tagName + ".late"); }
    void onDisable() override { journal().push_back(tagName + ".disable"); }
    void onDestroy() override { journal().push_back(tagName + ".destroy"); }
    static void reflect(TypeBuilder<Recorder>& t) { t.field("tagName", &Recorder::tagName); }
};
TD_REGISTER_COMPONENT(Recorder)

namespace {

// Adds a Recorder to the given object, or to a new one, and switches it on under its final name.
// On return the journal holds just that switch-on, "a.awake" and "a.enable" for "a"; whatever
// earlier recorders wrote is gone.
Recorder* makeRecorder(const std::string& name, GameObject* on = nullptr) {
    GameObject* g = on ? on : createObject(name);
    g->setActive(false);  // set the name before awake runs
    auto* r = g->addComponent<Recorder>();
    r->tagName = name;
    journal().clear();
    g->setActive(true);
    return r;
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::get().newScene("Test");
        // Cleared after the scene change, so entries written while the old scene goes away do not
        // leak into the test.
        journal().clear();
    }
    void frame(double dt = 1.0 / 60.0) { World::get().frame(dt); }
};

TEST_F(LifecycleTest, OrderOfCallsAcrossTheFirstFrames) {
    makeRecorder("a");
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.awake", "a.enable"}));
    journal().clear();
    frame();
    // Start waits for the first frame and runs before the fixed step; the second frame below no
    // longer has it.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.start", "a.fixed", "a.update", "a.late"}));
    journal().clear();
    frame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.fixed", "a.update", "a.late"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrameAndDestroyIsDeferred) {
    Recorder* a = makeRecorder("a");
    frame();
    // Lives outside the hook so that the test can watch it: a Ref turns empty once its object is
    // destroyed.
    Ref<GameObject> spawned;
    a->onUpdate = [&](Recorder& self) {
        if (!spawned) {
            spawned = createObject("b");
            auto* b = spawned->addComponent<Recorder>();
            b->tagName = "b";
        }
        self.onUpdate = nullptr;
    };
    journal().clear();
    frame();
    // b was awakened with the default tag before it was renamed; it must not update this frame.
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "b.update"), 0);
    journal().clear();
    frame();
    // Each phase runs over both objects before the next phase begins, and b's pending start comes
    // ahead of them all.
    EXPECT_EQ(journal(), (std::vector<std::string>{"b.start", "a.fixed", "b.fixed", "a.update", "b.update",
                                                   "a.late", "b.late"}));

    journal().clear();
    a->onUpdate = [&](Recorder&) { destroy(spawned.get()); };
    frame();
    // Destroyed at the end of the frame: its late update is skipped, then disable and destroy.
    EXPECT_FALSE(spawned);
    // Guards the index below: size() is unsigned, so size() - 2 would wrap on a shorter journal.
    ASSERT_GE(journal().size(), 2u);
    EXPECT_EQ(journal()[journal().size() - 2], "b.disable");
    EXPECT_EQ(journal().back(), "b.destroy");
}

TEST_F(LifecycleTest, ActivationEnablesAndDisablesTheSubtree) {
    GameObject* parent = createObject("p");
    GameObject* child = createObject("c");
    child->transform()->setParent(parent->transform());
    // Switched off before the component is added, which holds back awake and leaves time to set
    // the name.
    parent->setActive(false);
    auto* rc = child->addComponent<Recorder>();
    rc->tagName = "c";
    EXPECT_FALSE(rc->awakened());  // inactive parent: asleep

    journal().clear();
    parent->setActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"c.awake", "c.enable"}));

    journal().clear();
    parent->setActive(false);
    EXPECT_EQ(journal(), (std::vector<std::string>{"c.disable"}));
    frame();
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "c.update"), 0);

    journal().clear();
    // Neither this call nor the parent's activation may write an entry, because the journal is
    // checked after both.
    rc->setEnabled(false);
    parent->setActive(true);
    EXPECT_TRUE(journal().empty());  // a disabled component stays quiet
    rc->setEnabled(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"c.enable"}));
    frame();
    // Entry 0 is the c.enable from above, as the journal was not cleared. Start is still due here:
    // the parent was switched off again before any frame ran with c active.
    EXPECT_EQ(journal()[1], "c.start");
}

TEST_F(LifecycleTest, WeakHandlesEmptyAfterDestroyAndSceneLoadKeepsPersistentObjects) {
    Recorder* r = makeRecorder("keep");
    dontDestroyOnLoad(r->gameObject());
    Ref<Recorder> keep = r;
    Ref<GameObject> gone = createObject("gone");
    World::registerScene("Menu", [](Scene& s) { s.createObject("MenuRoot"); });
    // The lookup ignores case, while the scene keeps the name it was registered with, as the check
    // for "Menu" shows.
    ASSERT_TRUE(World::get().loadScene("mEnU"));
    frame();
    EXPECT_TRUE(keep);
    EXPECT_FALSE(gone);
    EXPECT_EQ(World::get().activeScene()->name(), "Menu");
    EXPECT_NE(findObject("MenuRoot"), nullptr);
    EXPECT_EQ(findObjectOfType<Recorder>(), keep.get());
}

TEST_F(LifecycleTest, AsyncLoadReportsProgressUntilDone) {
    World::registerScene("Big", [](Scene& s) { s.createObject("BigRoot"); }, {"a", "b", "c"});
    auto op = World::get().loadSceneAsync("BIG");
    ASSERT_TRUE(op);
    // Below any real progress, so a first report of 0 passes.
    float last = -1;
    int frames = 0;
    // The cap of 20 frames makes a stuck load fail at the isDone check instead of hanging the
    // test.
    while (!op->isDone && frames < 20) {
        frame();
        EXPECT_GE(op->progress, last);
        last = op->progress;
        ++frames;
    }
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_GE(frames, 3);  // one resource per frame
    EXPECT_FALSE(World::get().loadScene("NoSuchScene"));
}

TEST_F(LifecycleTest, SingletonFirstInstanceWins) {
    // A local class cannot have a static data member, so the slot is a static inside a function,
    // handed out by reference.
    struct Slot {
        static Recorder*& instance() {
            static Recorder* p = nullptr;
            return p;
        }
    };
    // The static keeps its value if the test is repeated in the same process.
    Slot::instance() = nullptr;
    Recorder* first = makeRecorder("first");
    Recorder* second = makeRecorder("second");
    EXPECT_TRUE(claimInstance(first, Slot::instance(), true));
    EXPECT_FALSE(claimInstance(second, Slot::instance(), true));
    // Taken before the frame, since losing the claim gets the second object destroyed and the raw
    // pointer must not be used after that.
    Ref<GameObject> secondObj = second->gameObject();
    frame();
    EXPECT_FALSE(secondObj);
    EXPECT_EQ(Slot::instance(), first);
    releaseInstance(first, Slot::instance());
    EXPECT_EQ(Slot::instance(), nullptr);
}

TEST_F(LifecycleTest, ReparentKeepsWorldPose) {
    GameObject* a = createObject("a");
    GameObject* b = createObject("b");
    a->transform()->setPosition({3, 4, 0});
    a->transform()->setEulerZ(90);
    a->transform()->setLocalScale({2, 2, 1});
    b->transform()->setPosition({5, 4, 0});
    b->transform()->setParent(a->transform(), true);
    EXPECT_NEAR(b->transform()->position().x, 5, 1e-4);
    EXPECT_NEAR(b->transform()->position().y, 4, 1e-4);
    // b lies (2, 0) from a; turning that back by 90 degrees gives (0, -2), and dividing by a's
    // scale of 2 gives (0, -1).
    EXPECT_NEAR(b->transform()->localPosition().y, -1, 1e-4);  // rotated and halved
    // The world scale stays 1, so the local scale has to become 0.5 under a parent scaled by 2.
    EXPECT_NEAR(b->transform()->lossyScale().x, 1, 1e-4);
    EXPECT_EQ(findObject("a/b"), b);
    EXPECT_EQ(b->path(), "a/b");
    // A cycle is refused.
    a->transform()->setParent(b->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
}

TEST_F(LifecycleTest, EventsDropListenersWhoseOwnerDied) {
    Event<int> e;
    int tokenCalls = 0, ownerCalls = 0;
    Recorder* owner = makeRecorder("owner");
    e.subscribe(owner, [&](int v) { ownerCalls += v; });
    {
        // The subscription lasts as long as this token, so the closing brace ends it: tokenCalls
        // sees the 1 but not the 2, while ownerCalls reaches 1 + 2 = 3.
        Subscription s = e.subscribe([&](int v) { tokenCalls += v; });
        e(1);
    }
    e(2);
    EXPECT_EQ(tokenCalls, 1);
    EXPECT_EQ(ownerCalls, 3);
    destroy(owner->gameObject());
    // The owner is really gone only after this frame; the 4 sent next must not reach its listener.
    frame();
    e(4);
    EXPECT_EQ(ownerCalls, 3);
    EXPECT_EQ(e.listenerCount(), 0u);
    // A listener that unsubscribes another during dispatch is safe.
    Subscription second;
    Subscription first = e.subscribe([&](int) { second.reset(); });
    second = e.subscribe([&](int) { ++tokenCalls; });
    e(0);
    // Still 1: the first listener removed the second before its turn came in the same dispatch.
    EXPECT_EQ(tokenCalls, 1);
}

}  // namespace
}  // namespace td
