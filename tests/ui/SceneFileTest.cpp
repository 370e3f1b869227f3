// Scenes as data: a scene file's objects, their references across roots, the checks that
// make a broken file a load error naming the place, steps, and what a build without
// presentation leaves out.
#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/SceneFile.h"
#include "engine/ui/Screen.h"
#include "ui/UiFixture.h"

namespace td {
namespace {

// Remembers, when it wakes, whether the object it points at is already in its scene.
class Pointer : public Component, public UiScreenController {
    TD_COMPONENT(Pointer, Component)
public:
    // Filled from a path string whose first part names a root, so "Second/Panel/Inner" can be
    // reached from First.
    Ref<GameObject> target;
    // Names a component rather than an object, so the file gives it as a path plus a component
    // type.
    Ref<Pointer> partner;
    bool targetLiveAtAwake = false;
    int pressed = 0;
    // Only target is required. Second and Shown set no partner and still load, while leaving out
    // target is one of the load errors tested below.
    static void reflect(TypeBuilder<Pointer>& t) {
        t.field("target", &Pointer::target).required().field("partner", &Pointer::partner);
    }
    // A null target leaves the flag false, so true proves both that the reference was already
    // resolved and that the other root had joined the same scene.
    void awake() override { targetLiveAtAwake = target && target->scene() == gameObject()->scene(); }
    void uiActions(UiActionTable& t) override { t.add("Press", [this] { ++pressed; }); }
};
TD_REGISTER_COMPONENT(Pointer)

// Two roots pointing at each other; a button under the second answered by the first through
// a relay; a third root only a watching player needs.
const char* kScene = R"({
  "needs": ["Count"],
  "presentation": {"needs": ["CountShown"], "objects": ["Shown"]},
  "objects": [
    {"name": "First", "components": [{"type": "Pointer", "target": "Second/Panel/Inner", "partner": {"path": "Second", "component": "Pointer"}}]},
    {"name": "Second", "components": [{"type": "Pointer", "target": "First"}],
     "children": [{"name": "Panel", "components": [{"type": "UiActionRelay", "from": ["First"]}],
                   "children": [{"name": "Inner", "components": [{"type": "Widget"}, {"type": "Button", "action": "Press"}]}]}]},
    {"name": "Shown", "components": [{"type": "Pointer", "target": "First"}]}
  ]
})";

// The step lambdas and the counters work together: a build runs the steps its file needs, and the
// tests read from the counters which ones ran.
class SceneFileTest : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Defined again for each test because the lambdas capture this fixture object, which
        // GoogleTest creates anew per test.
        SceneFile::defineStep("Count", [this] { ++counted; });
        SceneFile::defineStep("CountShown", [this] { ++shown; });
    }
    void TearDown() override {
        SceneFile::clearCache();
        UiTest::TearDown();
    }
    // The scene text with one piece replaced.
    static std::string with(const std::string& from, const std::string& to) {
        // `from` must occur in kScene: otherwise find gives npos and replace throws
        // std::out_of_range. Only the first match changes, so "needs" becomes "neds" at the top
        // level and not under "presentation", and the shortened Pointer is Second's, not Shown's.
        std::string s = kScene;
        s.replace(s.find(from), from.size(), to);
        return s;
    }
    int counted = 0, shown = 0;
};

TEST_F(SceneFileTest, ObjectsWakeTogetherWithTheirReferencesAndActionsWired) {
    SceneFile::useText("Two", kScene);
    ASSERT_TRUE(SceneFile::build("Two", *World::get().activeScene()));
    EXPECT_EQ(counted, 1);
    // No options are passed, so the presentation part is built too and its step runs beside the
    // common one.
    EXPECT_EQ(shown, 1);
    GameObject* first = findObject("First");
    GameObject* second = findObject("Second");
    ASSERT_TRUE(first && second && findObject("Shown"));
    EXPECT_EQ(first->transform()->parent(), nullptr) << "scene objects are roots";
    auto* p = first->getComponent<Pointer>();
    EXPECT_EQ(p->target.get(), second->find("Panel/Inner"));
    EXPECT_EQ(p->partner.get(), second->getComponent<Pointer>());
    EXPECT_TRUE(p->targetLiveAtAwake) << "every root is in the scene before the first wakes";
    // The click climbs from Inner to the relay on Panel, which hands "Press" to First. Second's
    // own Pointer offers the same action, so counting on First's Pointer shows that the relay
    // chose the receiver.
    second->find("Panel/Inner")->getComponent<Button>()->click();
    EXPECT_EQ(p->pressed, 1);
    // A second build makes a second, independent set.
    ASSERT_TRUE(SceneFile::build("Two", *World::get().activeScene()));
    // Each build adds three Pointers, on First, Second and Shown, so two builds give 6.
    EXPECT_EQ(findObjectsOfType<Pointer>().size(), 6u);
}

TEST_F(SceneFileTest, WithoutPresentationTheNamedRootsAndStepsAreLeftOut) {
    SceneFile::useText("Two", kScene);
    SceneBuildOptions bare;
    bare.presentation = false;
    ASSERT_TRUE(SceneFile::build("Two", *World::get().activeScene(), bare));
    // A frame runs before the checks, so they look at the scene in use and not just at the moment
    // after building.
    frames(1);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(shown, 0);
    EXPECT_NE(findObject("First"), nullptr);
    EXPECT_EQ(findObject("Shown"), nullptr);
}

TEST_F(SceneFileTest, EveryFaultIsALoadErrorNamingTheFileAndThePlace) {
    // `from` and `to` go to with(), and `error` must turn up in the log. Places count from zero:
    // /objects/1/components/0 is the first component of Second. In the UiActionRelay case the path
    // does lead to an existing component, so the type check is what fails. The unknown action is
    // reported by the button's object path instead of its place in the file.
    struct Case {
        std::string from, to, error;
    } cases[] = {
        {"\"Second/Panel/Inner\"", "\"Second/Panel/Iner\"",
         "scenes/Bad.json: /objects/0/components/0/target: no object at \"Second/Panel/Iner\" in this scene"},
        {"{\"type\": \"Pointer\", \"target\": \"First\"}]", "{\"type\": \"Pointer\"}]",
         "scenes/Bad.json: /objects/1/components/0/target: required, but not set"},
        {"{\"path\": \"Second\", \"component\": \"Pointer\"}", "{\"path\": \"Second/Panel\", \"component\": \"UiActionRelay\"}",
         "scenes/Bad.json: /objects/0/components/0/partner: UiActionRelay is not a Pointer"},
        {"\"action\": \"Press\"", "\"action\": \"Pres\"",
         "scenes/Bad.json: button Second/Panel/Inner: unknown action \"Pres\""},
        {"[\"Count\"]", "[\"Cuont\"]", "scenes/Bad.json: /needs/0: no set-up step \"Cuont\""},
        {"\"objects\": [\"Shown\"]", "\"objects\": [\"Shwon\"]",
         "scenes/Bad.json: /presentation/objects/0: no object \"Shwon\" among the scene's objects"},
        {"\"partner\": {\"path\": \"Second\", ", "\"partner\": {\"path\": \".\", ",
         "scenes/Bad.json: /objects/0/components/0/partner: a scene has no root object to refer to"},
        {"\"needs\"", "\"neds\"", "scenes/Bad.json: /neds: unknown key"},
    };
    for (const Case& c : cases) {
        // Every round reuses the name "Bad", so the previous round's scene is dropped before the
        // new text is given.
        SceneFile::clearCache();
        SceneFile::useText("Bad", with(c.from, c.to));
        // Made inside the loop so that a message from an earlier round can't satisfy this one.
        LogCapture log;
        EXPECT_FALSE(SceneFile::build("Bad", *World::get().activeScene())) << c.error;
        EXPECT_TRUE(log.contains(c.error)) << c.error << "\n got: " << (log.lines().empty() ? "" : log.lines().back().text);
        // Six of the eight cases leave the "Count" step valid, so this also shows that a fault in
        // the objects is found before any step runs.
        EXPECT_EQ(counted, 0) << "a broken file runs no step";
        frames(1);
        EXPECT_EQ(findObjectOfType<Pointer>(true), nullptr) << "nothing of a broken file is left";
    }
    LogCapture log;
    // A name that leads out of the scene folder must fail just as a missing file does; the message
    // is checked for the missing one.
    EXPECT_FALSE(SceneFile::build("../Escape", *World::get().activeScene()));
    EXPECT_FALSE(SceneFile::build("NoSuchScene", *World::get().activeScene()));
    EXPECT_TRUE(log.contains("scenes/NoSuchScene.json: no such scene file"));
}

}  // namespace
}  // namespace td
