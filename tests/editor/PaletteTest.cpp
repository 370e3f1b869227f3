// The palette panel's tab cycle and buttons, and the bonus items stored per map.
#include "ads/AdsTestKit.h"
#include "editor/EditorFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Tween.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/editor/UIPanelCreatMap.h"

namespace td::editortest {

// Loads the palette and bonus panels under a canvas of fixed size, calls their button handlers
// directly and advances the world in fixed frames until the tweens have run. Results are read from
// three places: the panel's flags, the active state or position of its child objects, and the
// records that GameDataEditorMode reads back from storage. The bonus tests depend on
// GameDataEditorMode::id_level_current, which has to be set before the bonus panel is activated or
// refreshed. The last test puts a scripted advert network behind the same bonus buttons.
class PaletteTest : public EditorTest {
protected:
    // The size override comes before the Canvas is created, so layout positions do not depend on
    // the machine's window. Only the palette is activated here; a test picks its map first and
    // then activates the bonus panel.
    void SetUp() override {
        EditorTest::SetUp();
        Canvas::setScreenSizeOverride(Vec2(1920, 1080));
        World::get().newScene("PaletteTest");
        GameObject* c = createObject("Canvas");
        c->addComponent<Canvas>();
        panel = ui::loadScreen("UI/PanelCreatMap", c);
        ASSERT_NE(panel, nullptr);
        panel->setActive(true);
        palette = panel->getComponent<UIPanelCreatMap>();
        bonusObject = ui::loadScreen("UI/PanelBonusItem", c);
        ASSERT_NE(bonusObject, nullptr);
        bonus = bonusObject->getComponent<UIPanelBonusItem>();
        frames(2);
    }
    // The size override is static state and would otherwise carry over into whichever test runs
    // next.
    void TearDown() override {
        Canvas::setScreenSizeOverride(std::nullopt);
        EditorTest::TearDown();
    }
    // Steps of 1/60 s: 60 frames are one second of tween time, 3 frames only 0.05 s.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) World::get().frame(1.0 / 60.0);
    }
    float x(const char* name) const { return panel->find(name)->transform()->localPosition().x; }
    GameObject* panel = nullptr;
    UIPanelCreatMap* palette = nullptr;
    GameObject* bonusObject = nullptr;
    UIPanelBonusItem* bonus = nullptr;
};

TEST_F(PaletteTest, FourTabPressesOpenBothListsAndCloseThemAgain) {
    // Taken before the first press, so the end of the cycle is compared with the layout as loaded
    // and not just with the palette's own closed values.
    const float itemClosed = x("ListItem"), dollClosed = x("ListRagling"), tabClosed = x("Button_Tab");
    struct Step {
        bool item, doll;
        float arrow;
    };
    // Flags and arrow angle after each press. The third press clears tabItem but leaves the item
    // list open: only the doll list slides back and the arrow stays at 180. The fourth press
    // closes the item list.
    const Step steps[] = {{true, false, 0}, {true, true, 180}, {false, true, 180}, {false, false, 0}};
    for (const Step& s : steps) {
        palette->OnClickBtnTab();
        frames(60);
        EXPECT_EQ(palette->tabItem, s.item);
        EXPECT_EQ(palette->tabRagling, s.doll);
        // The item list is out while either flag is set, the doll list only while both are. For
        // {false, true} that means item list open, doll list closed.
        EXPECT_NEAR(x("ListItem"), s.item || s.doll ? palette->itemOpenX : palette->itemClosedX, 0.5);
        EXPECT_NEAR(x("ListRagling"), s.item && s.doll ? palette->dollOpenX : palette->dollClosedX, 0.5);
        EXPECT_NEAR(panel->find("Button_Tab/Arrow")->transform()->localEulerZ(), s.arrow, 0.5);
    }
    EXPECT_NEAR(x("ListItem"), itemClosed, 0.5);
    EXPECT_NEAR(x("ListRagling"), dollClosed, 0.5);
    EXPECT_NEAR(x("Button_Tab"), tabClosed, 0.5);
    // Pressed in quick succession, the cycle still ends closed with the arrow back at 0.
    for (int i = 0; i < 4; ++i) {
        palette->OnClickBtnTab();
        frames(3);
    }
    frames(60);
    EXPECT_FALSE(palette->tabItem || palette->tabRagling);
    EXPECT_NEAR(x("ListItem"), itemClosed, 0.5);
    // Turns of 0 and 360 degrees look the same, so the angle is reduced first: 359.8 becomes -0.2
    // and passes.
    EXPECT_NEAR(std::remainder(panel->find("Button_Tab/Arrow")->transform()->localEulerZ(), 360.0f), 0, 0.5);
}

TEST_F(PaletteTest, TheSelectionButtonsShowOnlyWhenAsked) {
    GameObject* dup = panel->find("Tools/Button_Duplicate");
    GameObject* rot = panel->find("Tools/Button_Rotate");
    EXPECT_FALSE(dup->activeSelf());
    palette->SetBtnDuplicateAndDelete(true);
    EXPECT_TRUE(dup->activeSelf());
    EXPECT_TRUE(panel->find("Tools/Button_Delete")->activeSelf());
    EXPECT_FALSE(rot->activeSelf());
    palette->SetBtnRotate(true);
    EXPECT_TRUE(rot->activeSelf());
}

TEST_F(PaletteTest, BonusItemsAreUnlockedPerMapAndNeverLockAnother) {
    // Set before activation, because the flags and lock icons checked below belong to the current
    // map.
    GameDataEditorMode::id_level_current = 4;
    bonusObject->setActive(true);
    frames(1);
    EXPECT_FALSE(bonus->flag1 || bonus->flag2 || bonus->flag3);
    EXPECT_TRUE(bonusObject->find("Bonus2/Lock2")->activeSelf());
    bonus->SelectItem(1);
    bonus->SelectItem(2);
    auto records = GameDataEditorMode::GetLevelItemPlusEditor();
    // Both selections land in one record for map 4: the second adds its flag and keeps the first.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].idLevel, 4);
    EXPECT_TRUE(records[0].itemBonus1);
    EXPECT_TRUE(records[0].itemBonus2);
    EXPECT_FALSE(records[0].itemBonus3);
    EXPECT_FALSE(bonusObject->find("Bonus2/Lock2")->activeSelf());
    EXPECT_FALSE(bonusObject->find("Bonus2/Reward2")->activeSelf());
    EXPECT_TRUE(bonusObject->find("Bonus3/Reward3")->activeSelf());
    // Another map has its own (none yet).
    GameDataEditorMode::id_level_current = 5;
    // The panel is already active, so the test asks for the refresh itself after changing the map.
    // The lock on item 1 must come back although map 4 has it unlocked.
    bonus->GetListItemLevel();
    EXPECT_FALSE(bonus->flag1 || bonus->flag2);
    EXPECT_TRUE(bonusObject->find("Bonus1/Lock1")->activeSelf());
}

}  // namespace td::editortest

namespace td::editortest {

// ---- the rewarded advert behind a bonus item ----

TEST_F(PaletteTest, OnlyACompletedAdvertUnlocksABonusItem) {
    auto net = std::make_shared<test::ScriptedAdNetwork>();
    // The scripted network has to be in place before the advert objects are made; the frames
    // around finishInit() let the world run before and after initialisation ends.
    Services::setAds(net);
    ensureAdObjects();
    frames(1);
    net->finishInit();
    frames(1);
    ASSERT_NE(ApplovinBridge::instance, nullptr);
    GameDataEditorMode::id_level_current = 4;
    bonusObject->setActive(true);
    frames(1);
    // Closed before its end (or failing to show): nothing is unlocked or written.
    net->ready[AdFormat::Rewarded] = true;
    bonus->OnClickRewardItem(2);
    // Hidden without a preceding reward() stands for an advert closed early.
    net->hidden(AdFormat::Rewarded);
    frames(2);
    EXPECT_TRUE(GameDataEditorMode::GetLevelItemPlusEditor().empty());
    EXPECT_TRUE(bonusObject->find("Bonus2/Lock2")->activeSelf());
    net->ready[AdFormat::Rewarded] = false;
    bonus->OnClickRewardItem(2);  // no advert ready
    frames(2);
    EXPECT_TRUE(GameDataEditorMode::GetLevelItemPlusEditor().empty());
    // Watched to its end: item 2 of map 4.
    net->ready[AdFormat::Rewarded] = true;
    bonus->OnClickRewardItem(2);
    // The reward is reported before the advert is hidden, and this is the only one of the three
    // attempts that gets one.
    net->reward();
    net->hidden(AdFormat::Rewarded);
    frames(2);
    auto records = GameDataEditorMode::GetLevelItemPlusEditor();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].idLevel, 4);
    EXPECT_TRUE(records[0].itemBonus2);
    EXPECT_FALSE(records[0].itemBonus1 || records[0].itemBonus3);
    EXPECT_FALSE(bonusObject->find("Bonus2/Lock2")->activeSelf());
    // The network was installed in the static Services, so it is taken out again before other
    // tests run.
    Services::clear();
}

}  // namespace td::editortest
