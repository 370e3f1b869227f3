// The menu and its level list: every catalogue level listed with its price and lock, the
// price buttons following the balance, buying on a first tap and playing on the next, the
// advert button while rewarded plays remain, the list opened straight from the gameplay
// scene, the achievement summary, the switches and the new player's gift.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiSprite.h"
#include "game/frontend/FrontendRules.h"
#include "game/frontend/FrontendScenes.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/frontend/MenuUIController.h"
#include "game/frontend/PhysicVisualMenu.h"
#include "game/progress/ShopItemUI.h"
#include "game/shared/Doll.h"
#include "game/shared/GameData.h"
#include "tests/frontend/FrontendFixture.h"

namespace td {
namespace {

using testing_frontend::FrontendTest;

// Builds the real menu on the private store of FrontendTest. Tests that need a certain state at
// the menu's start, such as loadLevelsList, must set it before build().
class MenuTest : public FrontendTest {
protected:
    MenuUIController* menu = nullptr;
    // Makes the flow data first, then the menu without its decorative launch, and runs two frames
    // so that its components have started before a test touches them.
    void build() {
        flow();
        menu = buildMenu(*World::get().activeScene(), false);
        ASSERT_NE(menu, nullptr);
        frames(2);
    }
    ShopItemUI* entry(int32_t id) { return menu->levelEntry(id); }
    // Gives an empty string for an entry without a price button, so a comparison fails instead of
    // reading through null.
    static std::string priceSprite(ShopItemUI* e) { return e->sprPrice ? e->sprPrice->sprite : ""; }
    GameObject* levelTemplate(int32_t id) { return flow()->findLevel(id)->getTemplate(); }
};

TEST_F(MenuTest, AFreshInstallationListsEveryLevelWithItsPriceAndLock) {
    build();
    EXPECT_TRUE(menu->menuPanel->activeSelf());
    EXPECT_FALSE(menu->levelPanel->activeSelf());
    menu->ShowLevels();
    EXPECT_FALSE(menu->menuPanel->activeSelf());
    EXPECT_TRUE(menu->levelPanel->activeSelf());
    size_t listed = 0;
    // Adds 1 for a level with a price of 0 or more; a negative price keeps a level out of the
    // list.
    for (const CatalogueLevel& lv : flow()->levelList) listed += lv.price >= 0;
    ASSERT_EQ(menu->lstLevelItem.size(), listed);
    ASSERT_GE(listed, 9u);
    // The new player's gift: the first three levels are owned, the rest locked.
    for (int32_t id : {0, 1, 2}) EXPECT_FALSE(entry(id)->locker->activeSelf()) << id;
    for (int32_t id : {3, 4, 8}) {
        ShopItemUI* e = entry(id);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->locker->activeSelf()) << id;
        EXPECT_EQ(e->labelPrice->text, std::to_string(flow()->findLevel(id)->price));
        // The id appears in two spellings: level 3 is "LEVEL3" as a shop item and "level3" as a
        // picture.
        EXPECT_EQ(e->itemString, "LEVEL" + std::to_string(id));
        EXPECT_EQ(e->sprItem->sprite, "level" + std::to_string(id));
        EXPECT_LE(e->sprItem->height() * e->sprItem->transform()->localScale().y, front::kLevelPictureHeight + 0.01f);
    }
    // Built once per visit: a second opening adds nothing.
    menu->HideLevels();
    menu->ShowLevels();
    EXPECT_EQ(menu->lstLevelItem.size(), listed);
    // The grid's children are counted as well, so rows made a second time but not listed would
    // show up.
    EXPECT_EQ(menu->levelGrid->transform()->childCount(), static_cast<int>(listed));
}

TEST_F(MenuTest, ExactlyThePriceBuysTheLevelOnASecondTapLeavesNothingAndGreysTheRest) {
    build();
    const int32_t price = flow()->findLevel(3)->price;
    ASSERT_GT(price, 500) << "an expensive level asks for a second tap";
    // The edge case: a balance equal to the price must be enough, and must end at exactly 0.
    store()->setCoin(price);
    menu->ShowLevels();
    ShopItemUI* target = entry(3);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(priceSprite(target), "btn_xanh");
    // The entry for level 4 is already grey, as it costs more than this balance.
    EXPECT_EQ(priceSprite(entry(4)), "btn_xam");
    target->clickItem();
    EXPECT_EQ(store()->Coin(), price) << "the first tap only asks";
    EXPECT_TRUE(target->waitingForSecondTap());
    EXPECT_TRUE(target->confirmTag->activeInHierarchy());
    EXPECT_FALSE(target->sprPrice->gameObject()->activeSelf());
    // No frame has run since the first tap, so this one is well inside the waiting time.
    target->clickItem();
    EXPECT_EQ(store()->Coin(), 0);
    EXPECT_TRUE(store()->hasShopItem("LEVEL3", 3));
    EXPECT_FALSE(target->locker->activeSelf());
    EXPECT_TRUE(target->ownedTag->activeInHierarchy());
    EXPECT_FALSE(LoadUIAsync::ensure()->loading()) << "buying does not play";
    // With 0 coins left, no unowned level can be afforded. Free and owned entries are skipped, as
    // they have nothing to buy.
    for (auto& e : menu->lstLevelItem)
        if (e->price > 0 && !e->owned()) {
            EXPECT_EQ(priceSprite(e.get()), "btn_xam") << e->itemString;
        }
    // Tapping again plays it: a level without a template yet refuses with a line, no coins move.
    LogCapture log;
    target->clickItem();
    EXPECT_EQ(store()->Coin(), 0);
    if (!levelTemplate(3)) {
        EXPECT_TRUE(log.contains("no template"));
    }
}

// A stray tap never spends much: the second tap must come within 3 s of real time, on
// the same entry; later, the price shows again and the next tap only asks again.
TEST_F(MenuTest, TheSecondTapMustComeWithinThreeSeconds) {
    build();
    const int32_t price = flow()->findLevel(3)->price;
    // Enough for two purchases, so when the balance stays put it is the missing second tap that
    // stopped them and not a lack of coins.
    store()->setCoin(price * 2);
    menu->ShowLevels();
    ShopItemUI* target = entry(3);
    target->clickItem();
    entry(4)->clickItem();  // another entry's tap is that entry's first
    EXPECT_EQ(store()->Coin(), price * 2);
    // 3.2 x 60 = 192 frames, just past the three seconds.
    frames(static_cast<int>(3.2 * 60));
    EXPECT_FALSE(target->waitingForSecondTap());
    EXPECT_TRUE(target->sprPrice->gameObject()->activeInHierarchy());
    EXPECT_FALSE(target->confirmTag->activeInHierarchy());
    target->clickItem();
    EXPECT_EQ(store()->Coin(), price * 2);
    // One second later the new request is still open, so the next tap buys and exactly one price
    // is gone.
    frames(60);
    target->clickItem();
    EXPECT_EQ(store()->Coin(), price);
}

TEST_F(MenuTest, ALevelWithoutAPictureShowsABlankCard) {
    build();
    // This row is made straight from the prefab, outside the menu's own list, so setItem can be
    // called on it with ids the catalogue need not have.
    GameObject* row = instantiate(Resources::load("UI/LevelItem"), menu->levelGrid->transform());
    auto* e = row->getComponent<ShopItemUI>();
    ASSERT_NE(e, nullptr);
    LogCapture log;
    e->setItem(42, "Nowhere", 100, SHOP_TYPE::LEVEL);
    EXPECT_EQ(e->sprItem->sprite, "level_card");
    // A missing picture is logged, but not as an error: the blank card is an accepted result.
    EXPECT_TRUE(log.contains("No picture for LEVEL42"));
    EXPECT_EQ(log.errorCount(), 0);
    // The first level's picture shows at 120 px, whatever its own height.
    e->setItem(0, "Training Yard", 0, SHOP_TYPE::LEVEL);
    EXPECT_FLOAT_EQ(e->sprItem->transform()->localScale().x, 120.0f / SpriteLibrary::get().find("level0")->size.y);
    // A picture 240 px tall shows at half its size; one of 120 at its own.
    SpriteLibrary::get().registerImage("level43", Image(200, 240));
    SpriteLibrary::get().registerImage("level44", Image(200, 120));
    e->setItem(43, "Tall", 100, SHOP_TYPE::LEVEL);
    EXPECT_FLOAT_EQ(e->sprItem->transform()->localScale().y, 0.5f);
    e->setItem(44, "Short", 100, SHOP_TYPE::LEVEL);
    EXPECT_FLOAT_EQ(e->sprItem->transform()->localScale().y, 1.0f);
    // The library is shared by the whole program, so the two made-up pictures are taken out again
    // for the tests that follow.
    SpriteLibrary::get().unregister("level43");
    SpriteLibrary::get().unregister("level44");
}

TEST_F(MenuTest, TheLevelListOpensAtItsTopOnEveryVisit) {
    build();
    menu->ShowLevels();
    auto* view = menu->levelScrollview->getComponent<ScrollView>();
    ASSERT_NE(view, nullptr);
    // The position right after the first opening is the reference; the later visit must return to
    // exactly this value.
    const Vec2 top = view->contentPosition();
    view->setContentPosition(top + Vec2(0, 600));  // scrolled down to the last levels
    menu->HideLevels();
    menu->ShowLevels();
    EXPECT_EQ(view->contentPosition(), top);
}

TEST_F(MenuTest, TooFewCoinsBuyNothing) {
    build();
    // One coin short, the other side of the edge from the test that pays exactly the price.
    store()->setCoin(flow()->findLevel(3)->price - 1);
    menu->ShowLevels();
    entry(3)->clickItem();
    EXPECT_EQ(store()->Coin(), flow()->findLevel(3)->price - 1);
    EXPECT_FALSE(store()->hasShopItem("LEVEL3", 3));
    EXPECT_TRUE(entry(3)->locker->activeSelf());
}

TEST_F(MenuTest, PlayingAnOwnedLevelHandsItOverAndLoadsTheGameplayScene) {
    World::registerScene("Gameplay", [](Scene&) { createObject("GameplayMarker"); });
    build();
    menu->ShowLevels();
    ShopItemUI* first = entry(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(levelTemplate(0)) << "the first level has a template";
    // The mode and the time scale start at values the level must not keep, so the checks below
    // prove that the tap changed them.
    GameData::gameMode = GameMode::EDITOR;
    Time::setTimeScale(4);
    // One tap is enough, because the first level is already owned and needs no confirming.
    first->clickItem();
    EXPECT_EQ(GameData::gameMode, GameMode::NORMAL);
    EXPECT_EQ(flow()->levelPrefab.get(), levelTemplate(0));
    EXPECT_FALSE(flow()->isFreeTrial);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f) << "the load's 0.1 overrides the level's 1";
    EXPECT_TRUE(LoadUIAsync::ensure()->loading());
    // A second tap while loading starts nothing more.
    LogCapture log;
    EXPECT_FALSE(menu->LoadLevel(levelTemplate(0), false));
    EXPECT_TRUE(log.contains("loading"));
    // Gives the load up to five seconds of frames; if it is still not done, the scene name below
    // does not match.
    runUntil([] { return !LoadUIAsync::ensure()->loading(); }, 5);
    EXPECT_EQ(World::get().activeScene()->name(), "Gameplay");
}

// The button goes away from the 15th rewarded play of the day: 14 still shows it, 15 and anything
// above do not.
TEST_F(MenuTest, TheAdvertButtonShowsWhileRewardedPlaysRemain) {
    const struct {
        int32_t playsToday;
        bool shown;
    } cases[] = {{0, true}, {14, true}, {15, false}, {40, false}};
    for (const auto& c : cases) {
        // Each case gets a new world and a new menu, but the preference store stays open, so all
        // the values a case depends on are written again.
        World::get().reset();
        World::get().newScene("Test");
        // Today's reward taken already, so the count is not reset.
        FrontClock::setLocal(2026, 12, 24, 9, 0);
        store()->setDailyReward("2026:12:24:0");
        store()->setRewardedLevelPlayToday(c.playsToday);
        // With no coins the price is grey in every case, which shows that the advert button
        // follows the plays and not the balance.
        store()->setCoin(0);
        build();
        menu->ShowLevels();
        EXPECT_EQ(entry(3)->videoButton->activeSelf(), c.shown) << c.playsToday;
        EXPECT_EQ(priceSprite(entry(3)), "btn_xam");
    }
}

TEST_F(MenuTest, ReturningFromAGameOpensTheLevelListDirectly) {
    // Must be set before build(), as the menu acts on it while starting.
    flow()->loadLevelsList = true;
    build();
    EXPECT_TRUE(menu->levelPanel->activeSelf());
    EXPECT_FALSE(menu->menuPanel->activeSelf());
    EXPECT_FALSE(menu->lstLevelItem.empty());
}

TEST_F(MenuTest, SwitchesFlipTheStoreAndTheirSprites) {
    build();
    // Known starting states, set after the menu is built; the first switch then turns sound off
    // and slow on, and the second turns both back.
    store()->setSound(true);
    store()->setSlow(false);
    menu->Sound();
    menu->Slow();
    EXPECT_FALSE(store()->Sound());
    EXPECT_TRUE(store()->Slow());
    EXPECT_EQ(menu->sprSound->sprite, "btn_tieng_tat");
    EXPECT_EQ(menu->sprSlow->sprite, "btn_oc_sen");
    menu->Sound();
    menu->Slow();
    EXPECT_EQ(menu->sprSound->sprite, "btn_tieng_bat");
    EXPECT_EQ(menu->sprSlow->sprite, "ocsen");
}

TEST_F(MenuTest, TheNewPlayersGiftIsGivenOnce) {
    build();
    for (const char* item : {"LEVEL0", "LEVEL1", "LEVEL2", "VEHICLE0"}) EXPECT_TRUE(store()->hasShopItem(item, 0)) << item;
    // Sold back (or lost): a later visit does not give it again.
    Prefs::setString("ShopItemOwned", "LEVEL0-DOLL0");
    // Only the world is dropped. The preferences stay, so the second build() is a later visit by
    // the same player, whose list now lacks VEHICLE0.
    World::get().reset();
    World::get().newScene("Test");
    build();
    EXPECT_FALSE(store()->hasShopItem("VEHICLE0", 0));
}

TEST_F(MenuTest, AchievementsPanelShowsTheSummaryAndOneRowPerAchievement) {
    build();
    menu->ShowAchie();
    EXPECT_TRUE(menu->panelAchie->activeSelf());
    EXPECT_FALSE(menu->menuPanel->activeSelf());
    EXPECT_EQ(menu->listAchieItems.size(), flow()->achievementPool.size());
    const std::string total = std::to_string(flow()->achievementPool.size());
    // Nothing is earned yet, so with a pool of 27 the label begins "0/27 (0%)" and the bar has no
    // width.
    EXPECT_EQ(menu->comptetedStats->text, "0/" + total + " (0%)" + flow()->text("achievementsearned"));
    EXPECT_EQ(menu->completedAmount->width(), 0);
    menu->HideAchie();
    menu->ShowAchie();
    EXPECT_EQ(menu->listAchieItems.size(), flow()->achievementPool.size()) << "rows are made once";
}

TEST_F(MenuTest, TheDecorativeLaunchGoesInFastMotionATenthOfASecondIn) {
    flow();
    ASSERT_NE(buildMenu(*World::get().activeScene(), true), nullptr);
    auto* visual = findObjectOfType<PhysicVisualMenu>();
    ASSERT_NE(visual, nullptr);
    ASSERT_TRUE(visual->doll);
    // Set to 1 so that the 4 seen later can only come from the launch.
    Time::setTimeScale(1);
    // Three frames are 0.05 s, half of the tenth of a second before the launch.
    frames(3);
    EXPECT_FALSE(visual->launched());
    // Taken before the launch, as the distance flown is measured from here.
    const Vec3 start = visual->doll->transformToFollow()->position();
    EXPECT_TRUE(runUntil([&] { return visual->launched(); }, 0.3));
    EXPECT_FLOAT_EQ(Time::timeScale(), 4);
    // With no vehicle templates it goes on foot; either way the doll flies off.
    if (visual->spawnableVehiclePrefabs.empty()) {
        EXPECT_FALSE(visual->vehicle);
    } else {
        EXPECT_TRUE(visual->vehicle);
    }
    frames(60);
    const Vec3 now = visual->doll->transformToFollow()->position();
    // The two distances are added, so the doll may fly in any direction. An infinite position
    // would pass this check, which is why the next one asks for finite values.
    EXPECT_GT(std::abs(now.x - start.x) + std::abs(now.y - start.y), 1.0f);
    EXPECT_TRUE(std::isfinite(now.x) && std::isfinite(now.y));
}

// 3 of 8 is 37.5%, which goes to the even 38, and 1 of 8 is 12.5%, which goes to 12. The bar is
// taken from the rounded percent and cut to whole pixels: 38 x 8.2 = 311.6 gives 311. A total of 0
// gives 0% instead of dividing by it.
TEST(AchievementSummary, PercentRoundsHalfToEvenAndTheBarTakes8Point2PerPercent) {
    const struct {
        int32_t done, total;
        const char* text;
        int32_t bar;
    } cases[] = {{3, 8, "3/8 (38%)", 311}, {1, 8, "1/8 (12%)", 98}, {8, 8, "8/8 (100%)", 820},
                 {0, 27, "0/27 (0%)", 0},  {0, 0, "0/0 (0%)", 0}};
    for (const auto& c : cases) {
        const front::AchieSummary s = front::achieSummary(c.done, c.total);
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.barWidth, c.bar) << c.text;
    }
}

// The scale is 120 divided by the height, but at most 1, so a picture 80 high is not enlarged. A
// height of 0 or NaN also gives 1, which keeps an unusable scale away from the transform.
TEST(LevelPicture, TallPicturesShrinkTo120Pixels) {
    EXPECT_FLOAT_EQ(front::levelPictureScale(240), 0.5f);
    EXPECT_FLOAT_EQ(front::levelPictureScale(120), 1);
    EXPECT_FLOAT_EQ(front::levelPictureScale(80), 1);
    EXPECT_FLOAT_EQ(front::levelPictureScale(0), 1);
    EXPECT_FLOAT_EQ(front::levelPictureScale(NAN), 1);
}

}  // namespace
}  // namespace td
