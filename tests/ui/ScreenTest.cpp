/*
 * Loads a screen from prefab text, binds its buttons to commands by action name and checks which
 * command a click runs. The controller on the screen's root offers its commands through uiActions,
 * and the caller may pass a further table. The last test is separate: it checks the order in which
 * open dialogs give way to the back key.
 */
#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Screen.h"
#include "ui/UiFixture.h"

namespace td {
namespace {

using test::UiTest;

// A controller that counts its commands, as a screen's own controller would.
class CountingScreen : public Component, public UiScreenController {
    TD_COMPONENT(CountingScreen, Component)
public:
    int go = 0, stop = 0;
    static void reflect(TypeBuilder<CountingScreen>&) {}
    // The commands capture this instance, so the counters show that the loaded screen's own
    // controller was asked.
    void uiActions(UiActionTable& t) override {
        t.add("Go", [this] { ++go; });
        t.add("Stop", [this] { ++stop; });
    }
};
// The prefab names its components by type, so the class must be registered before "CountingScreen"
// can be created from the text.
TD_REGISTER_COMPONENT(CountingScreen)

const char* kScreen = R"({
  "name": "Screen",
  "components": [{"type": "Widget", "size": [1920, 1080]}, {"type": "CountingScreen"}],
  "children": [
    {"name": "Go", "components": [{"type": "Widget", "size": [200, 100]}, {"type": "Button", "action": "Go"}]},
    {"name": "Panel", "active": false, "children": [
      {"name": "Stop", "components": [{"type": "Widget", "size": [200, 100]}, {"type": "Button", "action": "%s"}]}
    ]}
  ]
})";

// Fills in the action of the Stop button. The placeholder must stay in kScreen: without it find
// returns npos and replace throws.
std::string screenWith(const std::string& secondAction) {
    std::string s = kScreen;
    s.replace(s.find("%s"), 2, secondAction);
    return s;
}

class ScreenTest : public UiTest {
protected:
    void TearDown() override {
        // The tests register different documents under the same path, so the cached one is dropped
        // before the next test.
        Resources::clearCache();
        UiTest::TearDown();
    }
    // Registering the text as a template lets loadScreen find it under that path without a prefab
    // on disk.
    GameObject* load(const std::string& doc, const UiActionTable* extra = nullptr) {
        Resources::registerTemplate("UI/TestScreen", Prefab::fromText(doc, "UI/TestScreen"));
        return ui::loadScreen("UI/TestScreen", canvasObject, extra);
    }
};

TEST_F(ScreenTest, ButtonsRunTheControllersCommandsIncludingInactiveOnes) {
    GameObject* s = load(screenWith("Stop"));
    ASSERT_NE(s, nullptr);
    auto* c = s->getComponent<CountingScreen>();
    s->find("Go")->getComponent<Button>()->click();
    // The panel was inactive during loading; its button must have been bound then, as nothing
    // binds it after this.
    s->find("Panel")->setActive(true);
    s->find("Panel/Stop")->getComponent<Button>()->click();
    EXPECT_EQ(c->go, 1);
    EXPECT_EQ(c->stop, 1);
}

TEST_F(ScreenTest, CallerCommandsFillGapsButTheControllerWins) {
    int callerGo = 0, extraRuns = 0;
    UiActionTable extra;
    // Go is offered by both tables on purpose, while Extra exists only here. The lambdas refer to
    // locals, so the clicks must happen within this test.
    extra.add("Go", [&] { ++callerGo; }).add("Extra", [&] { ++extraRuns; });
    GameObject* s = load(screenWith("Extra"), &extra);
    ASSERT_NE(s, nullptr);
    s->find("Go")->getComponent<Button>()->click();
    s->find("Panel")->setActive(true);
    s->find("Panel/Stop")->getComponent<Button>()->click();
    EXPECT_EQ(callerGo, 0);
    EXPECT_EQ(s->getComponent<CountingScreen>()->go, 1);
    EXPECT_EQ(extraRuns, 1);
}

TEST_F(ScreenTest, UnknownActionIsALoadErrorNamingFileAndButton) {
    LogCapture log;
    EXPECT_EQ(load(screenWith("Stpo")), nullptr);
    EXPECT_TRUE(log.contains("prefabs/UI/TestScreen.json: button Panel/Stop: unknown action \"Stpo\""));
    frames(1);
    // The search includes inactive objects: a refused screen must leave nothing behind, not even a
    // hidden half.
    EXPECT_EQ(findObjectOfType<CountingScreen>(true), nullptr);
}

TEST_F(ScreenTest, BackClosesTheTopmostDialogFirst) {
    auto dialog = [&](const char* name, bool closes) {
        GameObject* g = widget(name, nullptr, {0, 0}, {400, 300});
        auto* d = g->addComponent<Dialog>();
        d->closeOnBack = closes;
        return d;
    };
    Dialog* lower = dialog("Lower", true);
    Dialog* upper = dialog("Upper", true);
    Dialog* sticky = dialog("Sticky", false);
    // Hiding and showing again moves Lower from the bottom of the three to the top.
    lower->hide();
    lower->show();  // shown last: now the topmost
    EXPECT_EQ(Dialog::topmost(), lower);
    EXPECT_TRUE(Dialog::closeTopmost());
    EXPECT_FALSE(lower->isShown());
    // Sticky was created after Upper, yet Upper is the one closed: a dialog with closeOnBack off
    // is passed over and does not shield those beneath it.
    EXPECT_TRUE(Dialog::closeTopmost());
    EXPECT_FALSE(upper->isShown());
    // The one that does not close on back stays, and the key goes on to its next use.
    EXPECT_FALSE(Dialog::closeTopmost());
    EXPECT_TRUE(sticky->isShown());
}

}  // namespace
}  // namespace td
