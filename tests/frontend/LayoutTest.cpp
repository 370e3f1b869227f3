// The front end's screens at the window sizes players have (a 16:9 laptop, a full-HD
// monitor, a tall phone, a 4:3 tablet): in every panel no shown button covers another
// (a button inside another's rect, like a level's price button, is the exception) and
// none leaves the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Label.h"
#include "engine/ui/Widget.h"
#include "game/frontend/FrontendScenes.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/frontend/LuckySpinUI.h"
#include "game/frontend/MenuShopUI.h"
#include "game/progress/ShopItemUI.h"
#include "game/frontend/MenuUIController.h"
#include "tests/frontend/FrontendFixture.h"

namespace td {
namespace {

using testing_frontend::FrontendTest;

// A shown button with its rectangle as it was when gathered; obj serves the parent check and the
// failure message.
struct Control {
    GameObject* obj;
    Rect rect;
};

// True only when the two share more than half a pixel on both axes, so rounding between neighbours
// does not count. Beside a button spanning 0 to 100, one starting at 99.6 is still apart and one
// starting at 99 overlaps.
bool overlap(const Rect& a, const Rect& b) {
    return a.x + 0.5f < b.x + b.w && b.x + 0.5f < a.x + a.w && a.y + 0.5f < b.y + b.h && b.y + 0.5f < a.y + a.h;
}
// Starts from the parent, so an object is not its own ancestor.
bool ancestor(const GameObject* a, const GameObject* b) {
    for (Transform* t = b->transform()->parent(); t; t = t->parent())
        if (t->gameObject() == a) return true;
    return false;
}
// Inside a scroll view only what shows counts; the list scrolls.
bool clipped(GameObject* g) {
    // Goes by the name "Content" alone: a button below any object of that name is left out of the
    // checks.
    for (Transform* t = g->transform()->parent(); t; t = t->parent())
        if (t->gameObject()->name == "Content") return true;
    return false;
}

// Gathers the shown buttons under the roots, then checks them against the screen and against one
// another. The roots must not contain each other, or a button gathered twice would be reported as
// covering itself.
void expectTidy(const std::vector<GameObject*>& roots, Vec2 screen, const std::string& what) {
    std::vector<Control> controls;
    for (GameObject* root : roots)
        for (Button* b : root->getComponentsInChildren<Button>())
            if (auto* w = b->getComponent<Widget>(); w && w->isShown() && !clipped(b->gameObject()))
                controls.push_back({b->gameObject(), w->screenRect()});
    // Without this a panel that failed to open would pass, since the loops below would have
    // nothing to check.
    EXPECT_FALSE(controls.empty()) << what;
    for (size_t i = 0; i < controls.size(); ++i) {
        const Rect& r = controls[i].rect;
        EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= screen.x + 0.5f && r.y + r.h <= screen.y + 0.5f)
            << what << ": " << controls[i].obj->path() << " leaves the screen";
        for (size_t j = i + 1; j < controls.size(); ++j) {
            // Nesting counts in either direction, because the order of gathering does not say
            // which of the two is the parent.
            if (ancestor(controls[i].obj, controls[j].obj) || ancestor(controls[j].obj, controls[i].obj)) continue;
            EXPECT_FALSE(overlap(r, controls[j].rect)) << what << ": " << controls[i].obj->path() << " covers " << controls[j].obj->path();
        }
    }
}

class FrontLayoutTest : public FrontendTest, public ::testing::WithParamInterface<Vec2> {
protected:
    // The size is set after the base has made a fresh scene and before a test builds the menu, so
    // the menu is laid out for it from the start.
    void SetUp() override {
        FrontendTest::SetUp();
        Canvas::setScreenSizeOverride(GetParam());
    }
    void TearDown() override {
        Canvas::setScreenSizeOverride(std::nullopt);
        FrontendTest::TearDown();
    }
    std::string size() const {
        return std::to_string(static_cast<int>(GetParam().x)) + "x" + std::to_string(static_cast<int>(GetParam().y));
    }
    // Lets drop-ins and entrance animations come to rest.
    static void settle() { frames(70); }
};

TEST_P(FrontLayoutTest, MenuPanelsKeepTheirControlsApart) {
    flow();
    // Starts capturing before the menu is built, so errors from building count in the check at the
    // end.
    LogCapture log;
    MenuUIController* menu = buildMenu(*World::get().activeScene(), false);
    ASSERT_NE(menu, nullptr);
    frames(2);
    // The daily reward may greet a fresh player; close it for the panels behind.
    Dialog::closeTopmost();
    settle();
    // The same root serves all three checks; isShown picks out the buttons of the panel that is
    // open at the time.
    GameObject* root = menu->gameObject();
    expectTidy({root}, GetParam(), size() + " main menu");
    menu->ShowLevels();
    settle();
    expectTidy({root}, GetParam(), size() + " level list");
    menu->HideLevels();
    menu->ShowAchie();
    settle();
    expectTidy({root}, GetParam(), size() + " achievements");
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_P(FrontLayoutTest, DialogsFitTheScreen) {
    flow();
    MenuUIController* menu = buildMenu(*World::get().activeScene(), false);
    ASSERT_NE(menu, nullptr);
    // Two frames give a greeting dialog the chance to open before it is closed; settle then runs
    // 70 frames, about 1.17 s.
    frames(2);
    Dialog::closeTopmost();
    settle();
    const struct {
        const char* root;
        const char* panel;
    } dialogs[] = {{"LuckySpin", "PanelSpin"}, {"LuckySpin", "PanelPrize"}, {"DailyReward", "Panel"},
                   {"OnlineBonus", "Panel"}, {"MenuShop", "Dialog"}};
    for (const auto& d : dialogs) {
        GameObject* screen = findObject(d.root);
        ASSERT_NE(screen, nullptr) << d.root;
        GameObject* panel = screen->find(d.panel);
        ASSERT_NE(panel, nullptr) << d.panel;
        // The shop is opened through one of its tabs, which also gives it rows to lay out; the
        // other panels only need showing.
        if (auto* shop = screen->getComponent<MenuShopUI>()) shop->ShowShopVehicle();
        else ui::setShown(panel, true);
        settle();
        const Rect r = panel->getComponent<Widget>()->screenRect();
        EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= GetParam().x + 0.5f && r.y + r.h <= GetParam().y + 0.5f)
            << size() << " " << d.root << "/" << d.panel;
        // Only the panel is the root here, so the menu's buttons behind it are not taken for
        // covered ones.
        expectTidy({panel}, GetParam(), size() + " " + d.root + "/" + d.panel);
        // Hidden again before the next entry, since both LuckySpin panels live on the same screen.
        ui::setShown(panel, false);
        frames(1);
    }
}

TEST_P(FrontLayoutTest, EveryShopTabStartsItsRowsAtTheSameLeftEdge) {
    flow();
    MenuUIController* menu = buildMenu(*World::get().activeScene(), false);
    ASSERT_NE(menu, nullptr);
    frames(2);
    Dialog::closeTopmost();
    settle();
    auto* shop = findObject("MenuShop")->getComponent<MenuShopUI>();
    ASSERT_NE(shop, nullptr);
    // A short list (the three kits) lines up with the full ones instead of centring.
    auto firstLeft = [&](void (MenuShopUI::*open)(), const char* tab) {
        (shop->*open)();
        settle();
        const auto rows = shop->rows();
        // An EXPECT and not an ASSERT, because ASSERT returns without a value and this lambda
        // returns a float. An empty tab therefore gives 0 and the test goes on.
        EXPECT_FALSE(rows.empty()) << tab;
        return rows.empty() ? 0.0f : rows.front()->getComponent<Widget>()->screenRect().x;
    };
    // The doll tab sets the edge that the other three are measured against.
    const float dolls = firstLeft(&MenuShopUI::ShowShopChar, "dolls");
    EXPECT_NEAR(firstLeft(&MenuShopUI::ShowShopVehicle, "vehicles"), dolls, 0.5f) << size();
    EXPECT_NEAR(firstLeft(&MenuShopUI::ShowShopItem, "kits"), dolls, 0.5f) << size();
    EXPECT_NEAR(firstLeft(&MenuShopUI::ShowShopProp, "props"), dolls, 0.5f) << size();
}

// The sizes run from 4:3 to wider than 16:9. The names use only digits and an "x", as GoogleTest
// allows just letters, digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(WindowSizes, FrontLayoutTest,
                         ::testing::Values(Vec2(1280, 720), Vec2(1920, 1080), Vec2(2340, 1080), Vec2(1024, 768)),
                         [](const ::testing::TestParamInfo<Vec2>& i) {
                             return std::to_string(static_cast<int>(i.param.x)) + "x" + std::to_string(static_cast<int>(i.param.y));
                         });

}  // namespace
}  // namespace td
