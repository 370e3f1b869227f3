// The loop of play, earn and buy: the results' coin arithmetic, count-up, payment and
// buttons, and the in-game shop's rows, buying and using.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <AL/al.h>

#include <filesystem>

#include "CoreTestKit.h"
#include "ads/AdsTestKit.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Label.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSprite.h"
#include "game/core/EndgameUIController.h"
#include "game/core/IngameShopUI.h"
#include "game/core/IngameMultilang.h"
#include "game/core/IngameUIController.h"
#include "game/objects/Level.h"
#include "game/objects/Prop.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/ShopCoinUI.h"
#include "game/progress/ShopItemUI.h"
#include "game/progress/UiSounds.h"
#include "game/shared/GameData.h"
#include "game/shared/Vehicle.h"

namespace td {
namespace {

using coretest::GameplayScene;

// Follows the coins round: a score becomes coins, the results pay them out after the count-up, and
// levels and shop items take them back. The arithmetic is checked as a plain function; the rest
// runs on LoopTest, which loads the real HUD, and on ShopTest, which adds the selection list. The
// tests set a balance and a best score in the persistent data, act through the results or a shop
// row, and read the balance again. The Endgame object has to be active before the results are
// shown, since shown() looks at the whole chain of parents.
TEST(ResultsCoins, ScoreBecomesCoinsWithTheCapAndTheBestScoreBonus) {
    const struct {
        int64_t total;
        bool best;
        int32_t capBonus;
        int32_t coins;
    } cases[] = {
        {29, false, 11, 0},         {29, true, 11, 1},          {3030, false, 11, 101}, {3000, false, 11, 100},
        {9000, false, 11, 300},     {9000, true, 11, 315},      {600000, false, 11, 15011},
        {600000, false, 999, 15999}, {600000, true, 11, 15761}, {0, false, 11, 0},
        {-500, false, 11, 0},  // a negative total never takes coins
    };
    // Every 30 points make a coin, rounded down: 3030 gives 101, 29 gives 0. 600000 would give
    // 20000, which is over the cap of 15000, so it pays 15000 plus capBonus, 15011. The 5% for a
    // best score is added to that capped sum: 15011 + 750 = 15761. With 29 points a new best still
    // pays 1 coin, although 5% of 0 is 0.
    for (const auto& c : cases)
        EXPECT_EQ(EndgameUIController::coinsFor(c.total, c.best, 30, 0.05f, 15000, c.capBonus), c.coins)
            << c.total << (c.best ? " best" : "");
}

// The gameplay scene with the real HUD prefab over a code-made level.
class LoopTest : public ::testing::Test {
protected:
    // Prefabs are registered before the scene is made, and the HUD and the data are in place
    // before the first frame, so that frame finds everything it may need.
    void SetUp() override {
        coretest::registerLevel();
        coretest::registerDoll(0);
        coretest::registerVehicle(0, "Bicycle");
        coretest::registerVehicle(1, "SportBike");
        scene = std::make_unique<GameplayScene>(false);
        createObject("GameFlowData")->addComponent<GameFlowData>();
        canvas = ui::makeCanvas("UIs", 10)->gameObject();
        hud = ui::loadScreen("UI/Hud", canvas);
        ASSERT_NE(hud, nullptr);
        results = hud->find("Endgame")->getComponent<EndgameUIController>();
        data = PlayerPersistentData::ensure();
        GameplayScene::frame();
    }
    // The mode is static and outlives the scene. Two tests switch it to EDITOR, and without this
    // line the next test would run in that mode.
    void TearDown() override { GameData::gameMode = GameMode::NORMAL; }
    // The limit of 600 frames turns a count that never ends into a failed check instead of a hang.
    // The half second after it leaves time for what follows the end of the count.
    void countUp() {
        for (int i = 0; i < 600 && results->counting; ++i) GameplayScene::frame();
        GameplayScene::run(0.5);
    }
    // A child that is active under a hidden parent counts as not shown. The path must exist,
    // because the result of find() is used unchecked.
    bool shown(const char* path) { return hud->find(path)->activeInHierarchy(); }
    std::unique_ptr<GameplayScene> scene;
    GameObject* canvas = nullptr;
    GameObject* hud = nullptr;
    EndgameUIController* results = nullptr;
    PlayerPersistentData* data = nullptr;
};

// The coins are stored with the best score when the results open (leaving or a kill
// during the count-up loses nothing); the coin display counts them once they fly in.
TEST_F(LoopTest, CoinsArePaidWhenTheResultsOpenAndTheDisplayCatchesUpAfterTheCountUp) {
    ShopCoinUI* display = ShopCoinUI::ensure();
    ASSERT_NE(display, nullptr);
    GameplayScene::frame();
    Label* balance = display->lbCoin.get();
    hud->find("Endgame")->setActive(true);
    for (auto [total, coins, offer] : {std::tuple{3030, 101, true}, std::tuple{3000, 100, false}}) {
        data->setCoin(0);
        data->setBestScore(0, 1'000'000);  // no new best
        results->show(total, total, 0, 0, 0, 0, 0);
        GameplayScene::frame();
        EXPECT_EQ(data->Coin(), coins) << "not paid when the results opened";
        EXPECT_EQ(shown("Endgame/X2Group"), offer) << total << " while the lines count up";
        EXPECT_EQ(balance->getText(), "0");
        countUp();
        EXPECT_EQ(data->Coin(), coins);
        EXPECT_EQ(balance->getText(), std::to_string(coins));
        EXPECT_EQ(shown("Endgame/X2Group"), offer) << total;
        EXPECT_EQ(findLabel(hud->find("Endgame/Coins/Value"))->getText(), std::to_string(coins));
    }
    // Leaving during the count-up: the display shows the whole balance at once.
    data->setCoin(0);
    Prefs::deleteKey("BestScore");
    results->show(9000, 9000, 0, 0, 0, 0, 0);
    GameplayScene::frame();
    EXPECT_EQ(data->Coin(), 315);
    EXPECT_EQ(data->getBestScore(0), 9000);
    hud->find("Endgame")->setActive(false);
    EXPECT_EQ(balance->getText(), "315");
}

// A process killed as the results open (at the write of the coins) keeps neither the
// best score nor the coins; one killed during the count-up keeps both.
TEST_F(LoopTest, AKillAroundTheResultsKeepsTheBestScoreAndItsCoinsTogether) {
    hud->find("Endgame")->setActive(true);
    data->setCoin(50);
    const std::filesystem::path dir = Prefs::folder();
    ASSERT_FALSE(dir.empty());
    for (const bool atTheCoins : {true, false}) {
        SCOPED_TRACE(atTheCoins ? "killed at the coins" : "killed during the count-up");
        Prefs::close();
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Prefs::open(dir);
            if (atTheCoins)
                Prefs::setWriteHook([](std::string_view key) {
                    if (key == "Coin") ::raise(SIGKILL);
                });
            results->show(9000, 9000, 0, 0, 0, 0, 0);
            GameplayScene::frame();
            ::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(Prefs::open(dir));
        EXPECT_EQ(data->Coin(), atTheCoins ? 50 : 50 + 315);
        EXPECT_EQ(data->getBestScore(0), atTheCoins ? 0 : 9000);
    }
}

// Each line of the count-up starts with the results' own tick.
TEST_F(LoopTest, TheCountUpTicks) {
    hud->find("Endgame")->setActive(true);
    AudioClipPtr tick = AudioClip::load("count_tick");
    ASSERT_TRUE(tick);
    const unsigned want = tick->alBuffer();
    ASSERT_NE(want, 0u);
    results->show(600, 600, 0, 0, 0, 0, 0);
    GameplayScene::frame();
    ASSERT_NE(UiSounds::instance, nullptr);
    bool ticked = false;
    for (unsigned id : UiSounds::instance->getComponent<AudioSource>()->alSources()) {
        ALint buffer = 0;
        alGetSourcei(id, AL_BUFFER, &buffer);
        ticked = ticked || static_cast<unsigned>(buffer) == want;
    }
    EXPECT_TRUE(ticked);
}

TEST_F(LoopTest, AZeroLineShowsForOneStepBeforeTheNext) {
    hud->find("Endgame")->setActive(true);
    Label* air = findLabel(hud->find("Endgame/Lines/Air/Value"));
    // A zero damage line holds "0" for one physics step, then the air line counts; a
    // damage line with points keeps the air line waiting longer.
    for (auto [damage, airCounting] : {std::pair{0, true}, std::pair{600, false}}) {
        // The total is the sum of the damage and air lines: 600 in the first case, 1200 in the
        // second.
        results->show(600 + damage, damage, 600, 0, 0, 0, 0);
        EXPECT_EQ(air->getText(), "0");
        // One frame uses up the step of the zero damage line, so air begins to count; with 600
        // damage points that line is still busy and air stays at "0".
        GameplayScene::frame();
        EXPECT_EQ(air->getText() != "0", airCounting) << damage;
    }
}

TEST_F(LoopTest, ButtonsFollowOwnershipAndTheEditorPaysNothing) {
    hud->find("Endgame")->setActive(true);
    Level* level = scene->gc->currentLevel.get();
    ASSERT_NE(level, nullptr);
    // A level the player does not own: unlock or one more launch, no replay.
    level->levelID = 5;
    level->price = 500;
    data->setBestScore(5, 1'000'000);
    data->setCoin(499);
    results->show(3000, 3000, 0, 0, 0, 0, 0);
    countUp();
    EXPECT_TRUE(shown("Endgame/Buttons/Unlock"));
    EXPECT_TRUE(shown("Endgame/Buttons/TryOnceMore"));
    EXPECT_FALSE(shown("Endgame/Buttons/Again"));
    EXPECT_TRUE(shown("Endgame/Buttons/ToLevels"));
    // 499 + 100 paid: now it can be bought, which brings replay back.
    results->UnlockLevel();
    EXPECT_EQ(data->Coin(), 99);
    EXPECT_TRUE(data->hasShopItem("LEVEL5", 5));
    EXPECT_TRUE(shown("Endgame/Buttons/Again"));
    EXPECT_FALSE(shown("Endgame/Buttons/Unlock"));
    results->UnlockLevel();  // a second tap pays nothing
    EXPECT_EQ(data->Coin(), 99);

    GameData::gameMode = GameMode::EDITOR;
    scene->playSavedMap();
    data->setCoin(0);
    results->show(9000, 9000, 0, 0, 0, 0, 0);
    countUp();
    EXPECT_EQ(data->Coin(), 0);
    EXPECT_TRUE(shown("Endgame/Buttons/ToEditor"));
    EXPECT_FALSE(shown("Endgame/Buttons/ToLevels"));
}

TEST_F(LoopTest, TheDoublingAdvertPaysOncePerLaunchHoweverItsEndIsReported) {
    auto net = std::make_shared<test::ScriptedAdNetwork>();
    // The scripted network goes in before the ad objects are made, and its start-up is completed
    // by hand between two frames.
    Services::setAds(net);
    ensureAdObjects();
    GameplayScene::frame();
    net->finishInit();
    GameplayScene::frame();
    hud->find("Endgame")->setActive(true);
    data->setBestScore(0, 1'000'000);
    data->setCoin(0);
    results->show(3030, 3030, 0, 0, 0, 0, 0);
    countUp();
    ASSERT_EQ(data->Coin(), 101);
    // Two taps with two reports each make four rewards in all; a balance of 202, twice 101, shows
    // that just one of them was paid.
    for (int tap = 0; tap < 2; ++tap) {
        // Set again for each tap, so that the second is not turned down merely for want of an
        // advert.
        net->ready[AdFormat::Rewarded] = true;
        results->X2Coin();
        GameplayScene::frame();
        // The network reports the reward and the close twice over.
        for (int report = 0; report < 2; ++report) {
            net->reward();
            net->hidden(AdFormat::Rewarded);
            GameplayScene::frame();
        }
    }
    EXPECT_EQ(data->Coin(), 202);
    EXPECT_FALSE(shown("Endgame/X2Group"));
    // The services are global, so the scripted network would otherwise be carried into later
    // tests.
    Services::clear();
}

TEST_F(LoopTest, TheBestLabelIsReadAgainAtEveryScoreChange) {
    auto* ui = hud->getComponent<IngameUIController>();
    Label* best = findLabel(hud->find("Simulating/ScoreBox/lbBest"));
    data->setBestScore(0, 1234);
    ui->ShowScore(5);
    EXPECT_EQ(best->getText(), "1234");
    // A played saved map shows its own best (no saved maps yet: 0), not the level's.
    GameData::gameMode = GameMode::EDITOR;
    scene->playSavedMap();
    ui->ShowScore(5);
    EXPECT_EQ(best->getText(), "0");
}

TEST_F(LoopTest, AResetFromReadyChangesNoPanelAndPauseResumeRestoreTheLaunchGroup) {
    auto* ui = hud->getComponent<IngameUIController>();
    ui->start();
    scene->gc->resetSimulate();
    GameplayScene::frame();
    ASSERT_EQ(scene->gc->State(), GAMESTATE::PREGAME_READY);
    hud->find("Simulating/ScoreBox")->setActive(false);  // a marker no state row touches
    scene->gc->resetSimulate();
    EXPECT_FALSE(hud->find("Simulating/ScoreBox")->activeSelf());
    hud->find("Simulating/ScoreBox")->setActive(true);
    scene->gc->startSimulate(1);
    EXPECT_TRUE(shown("Simulating/GroupBottomSimulating"));
    scene->gc->pauseGame();
    EXPECT_FALSE(shown("Simulating"));
    EXPECT_TRUE(shown("Pause"));
    // The pause hid the Simulating parent. Resuming has to bring back both it and the launch group
    // below it without another startSimulate().
    scene->gc->resumeGame();
    EXPECT_TRUE(shown("Simulating/GroupBottomSimulating"));
    EXPECT_FALSE(shown("Pause"));
}

TEST_F(LoopTest, AMissingCaptionKeyLeavesThatCaptionEmpty) {
    // The pack has a single key, so the lookup for the eject and score captions finds nothing. The
    // score caption adds its own colon and is therefore left with ":" instead of an empty text.
    Json pack = {{"doll", "Puppe"}};
    hud->getComponent<IngameMultilang>()->ChangeLanguage(pack);
    EXPECT_EQ(findLabel(hud->find("Simulating/GroupBottomSimulating/Eject/Caption"))->getText(), "");
    EXPECT_EQ(findLabel(hud->find("Simulating/ButtonGrid/Selection/Dolls/Caption"))->getText(), "Puppe");
    EXPECT_EQ(findLabel(hud->find("Simulating/ScoreBox/ScoreCaption"))->getText(), ":");
}

// Puts the selection list on the same canvas as the HUD and hands its shop to the controller. That
// happens after the base SetUp() has run its frame, so a reset and one more frame start the game
// afresh with the shop in place.
class ShopTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        GameObject* list = ui::loadScreen("UI/SelectionList", canvas);
        ASSERT_NE(list, nullptr);
        shop = list->getComponent<IngameShopUI>();
        scene->gc->ingameShopUI.reset(shop);
        scene->gc->resetSimulate();
        GameplayScene::frame();
    }
    // Inactive children of the grid are not counted as rows. The tests fetch rows again after each
    // showList() and keep no pointer from an earlier list.
    std::vector<ShopItemUI*> rows() const {
        std::vector<ShopItemUI*> out;
        for (Transform* t : shop->grid->transform()->children())
            if (t->gameObject()->activeSelf()) out.push_back(t->gameObject()->getComponent<ShopItemUI>());
        return out;
    }
    // Gives null when no open row has the id, so a caller that goes on to use the row must know it
    // is in the list.
    ShopItemUI* row(int32_t id) const {
        for (ShopItemUI* r : rows())
            if (r->id == id) return r;
        return nullptr;
    }
    IngameShopUI* shop = nullptr;
};

TEST_F(ShopTest, OnlyTheDollListLacksTheNothingRowWhichIsNeverLocked) {
    shop->showList(SHOP_TYPE::DOLL, nullptr);
    EXPECT_EQ(row(-1), nullptr);
    // Comparing with the size of the doll pool catches an extra row of any id, not just -1.
    EXPECT_EQ(rows().size(), GameFlowData::instance()->dollPoolPrefab.size());
    for (SHOP_TYPE t : {SHOP_TYPE::VEHICLE, SHOP_TYPE::KIT, SHOP_TYPE::PROP}) {
        shop->showList(t, nullptr);
        ASSERT_FALSE(rows().empty());
        EXPECT_EQ(rows().front()->id, -1);
        EXPECT_FALSE(rows().front()->locker->activeSelf());
    }
}

TEST_F(ShopTest, BuyingNeedsTheWholePriceAndTurnsEveryOpenRowGrey) {
    shop->showList(SHOP_TYPE::VEHICLE, nullptr);
    ShopItemUI* bike = row(0);  // the Bicycle, 250 coins
    ASSERT_NE(bike, nullptr);
    ASSERT_EQ(bike->price, 250);
    data->setCoin(249);
    bike->clickItem();
    EXPECT_EQ(data->Coin(), 249);
    EXPECT_TRUE(bike->locker->activeSelf());
    EXPECT_EQ(bike->sprPrice->sprite, "btn_xam");
    data->setCoin(250);
    EXPECT_EQ(bike->sprPrice->sprite, "btn_xanh");  // exactly the price: it can be bought
    bike->clickItem();
    bike->clickItem();  // a double tap pays once: the second uses it
    EXPECT_EQ(data->Coin(), 0);
    EXPECT_TRUE(data->hasShopItem("VEHICLE0", 0));
    EXPECT_FALSE(shop->isShown());
    shop->showList(SHOP_TYPE::VEHICLE, nullptr);
    for (ShopItemUI* r : rows())
        if (r->id > 0) {
            EXPECT_EQ(r->sprPrice->sprite, "btn_xam") << r->id;
        }
    EXPECT_FALSE(row(0)->locker->activeSelf());
}

TEST_F(ShopTest, AnOwnedVehicleReplacesTheCurrentOneAndNothingRemovesIt) {
    // Unlocked straight in the store, so the click below uses the vehicle and no purchase comes
    // into it.
    data->unlockItem("VEHICLE1");
    shop->showList(SHOP_TYPE::VEHICLE, nullptr);
    row(1)->clickItem();
    GameplayScene::frame();
    ASSERT_TRUE(scene->gc->currentVehicle);
    EXPECT_EQ(scene->gc->lastVehicleID, 1);
    EXPECT_FALSE(shop->isShown());
    shop->showList(SHOP_TYPE::VEHICLE, nullptr);
    EXPECT_TRUE(row(1)->current->activeSelf()) << "the vehicle in use is marked";
    // Choosing the nothing row takes the current vehicle away; the check comes after a frame, as
    // it did when the vehicle was added.
    row(-1)->clickItem();
    GameplayScene::frame();
    EXPECT_FALSE(scene->gc->currentVehicle);
}

// Owned rows never show a price: "Use", or "Owned" with the tick on the one in use; the
// list opens at the item in use.
TEST_F(ShopTest, OwnedRowsSayUseOrOwnedAndTheListOpensAtTheItemInUse) {
    for (const char* item : {"VEHICLE0", "VEHICLE9", "VEHICLE10"}) data->unlockItem(item);
    shop->showList(SHOP_TYPE::VEHICLE, nullptr);
    row(10)->clickItem();
    GameplayScene::frame();
    ASSERT_EQ(scene->gc->lastVehicleID, 10);
    shop->showList(SHOP_TYPE::VEHICLE, nullptr);
    GameplayScene::frame();
    for (ShopItemUI* r : rows()) {
        SCOPED_TRACE(r->itemString);
        const bool owned = r->id == -1 || r->id == 0 || r->id == 9 || r->id == 10;
        EXPECT_EQ(r->sprPrice->gameObject()->activeInHierarchy(), !owned);
        EXPECT_EQ(r->ownedTag->activeInHierarchy(), owned);
        EXPECT_EQ(r->current->activeInHierarchy(), r->id == 10);
        if (owned) {
            EXPECT_EQ(findLabel(r->ownedTag.get())->text, r->id == 10 ? "Owned" : "Use");
        }
    }
    // The last vehicle's row is in view, not the top of the list.
    auto* view = shop->grid->getComponentInParent<ScrollView>();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->contentPosition(), view->startPosition());
    Widget* viewport = view->getComponent<Widget>();
    const Rect inUse = row(10)->getComponent<Widget>()->screenRect(), port = viewport->screenRect();
    EXPECT_GE(inUse.y, port.y - 0.5f);
    EXPECT_LE(inUse.y + inUse.h, port.y + port.h + 0.5f);
    // With nothing in use the list opens at its top.
    row(-1)->clickItem();
    GameplayScene::frame();
    shop->showList(SHOP_TYPE::VEHICLE, nullptr);
    EXPECT_EQ(view->contentPosition(), view->startPosition());
}

// In every list, as a player goes through it: a locked item is bought (one tap up to 500
// coins, two above), the list stays open with the row now saying "Use", and the next tap
// puts it to use and closes the list.
TEST_F(ShopTest, BuyingThenUsingAnItemClosesEveryListWithTheItemInUse) {
    PropPlacer* slot = createObject("Slot")->addComponent<PropPlacer>();
    struct Case {
        SHOP_TYPE type;
        int32_t id;
        int taps;  // to buy it
    };
    const Case cases[] = {
        {SHOP_TYPE::DOLL, 1, 1},    {SHOP_TYPE::DOLL, 2, 2},    {SHOP_TYPE::VEHICLE, 0, 1},
        {SHOP_TYPE::VEHICLE, 1, 2}, {SHOP_TYPE::KIT, 0, 1},     {SHOP_TYPE::KIT, 1, 2},
        {SHOP_TYPE::PROP, 1, 1},    {SHOP_TYPE::PROP, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(shopTypeName(c.type)) + std::to_string(c.id));
        data->setCoin(20000);
        shop->showList(c.type, c.type == SHOP_TYPE::PROP ? slot : nullptr);
        ShopItemUI* r = row(c.id);
        ASSERT_NE(r, nullptr);
        ASSERT_FALSE(r->owned());
        EXPECT_EQ(r->price > 500, c.taps == 2);
        for (int i = 0; i < c.taps; ++i) r->clickItem();
        EXPECT_EQ(data->Coin(), 20000 - r->price);
        EXPECT_TRUE(shop->isShown()) << "buying does not use";
        EXPECT_EQ(findLabel(r->ownedTag.get())->text, "Use");
        const int price = r->price;
        r->clickItem();
        GameplayScene::frame();  // the closed list's rows are gone from here on
        EXPECT_FALSE(shop->isShown());
        EXPECT_EQ(data->Coin(), 20000 - price) << "using pays nothing";
        if (c.type == SHOP_TYPE::PROP) {
            ASSERT_TRUE(slot->currentProp);
            EXPECT_EQ(slot->currentProp->id, c.id);
        } else {
            EXPECT_EQ(shop->currentId(c.type), c.id);
        }
    }
}

TEST_F(ShopTest, AnExpensiveItemIsBoughtOnlyByASecondTapOnTheSameRow) {
    shop->showList(SHOP_TYPE::VEHICLE, nullptr);
    ShopItemUI* car = row(1);
    ASSERT_NE(car, nullptr);
    ASSERT_GT(car->price, 500);
    data->setCoin(car->price);
    car->clickItem();
    EXPECT_EQ(data->Coin(), car->price);
    EXPECT_TRUE(car->confirmTag->activeInHierarchy());
    EXPECT_EQ(findLabel(car->confirmTag.get())->text, "Tap again to buy");
    car->clickItem();
    EXPECT_EQ(data->Coin(), 0);
    EXPECT_TRUE(data->hasShopItem(car->itemString, 1));
    EXPECT_TRUE(shop->isShown()) << "buying does not use";
    EXPECT_FALSE(car->confirmTag->activeInHierarchy());
    EXPECT_TRUE(car->ownedTag->activeInHierarchy());
}

}  // namespace
}  // namespace td
