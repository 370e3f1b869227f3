// The lucky wheel, the daily login reward and the online bonus: weighted draws, spins
// that pay the drawn prize once, the free spin's and the bonus's count-downs in real time,
// the daily cycle and its stored record, never coins paid twice.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSprite.h"
#include "game/frontend/DailyRewardUI.h"
#include "game/frontend/FrontendRules.h"
#include "game/frontend/LuckySpinUI.h"
#include "game/frontend/OnlineBonus.h"
#include "tests/frontend/FrontendFixture.h"

namespace td {
namespace {

using testing_frontend::FrontendTest;

// ---------------- the wheel ----------------

TEST(WheelTable, ThresholdsPickTheLastPrizeAtOrBelowTheDraw) {
    // maxSeed 100 means draws run from 0 to 99. prizeFor returns the index of a prize and not its
    // amount: draw 49 is still below the second threshold and gives 0, draw 50 reaches it and
    // gives 1.
    front::WheelTable t{100, {0, 50, 80}, {10, 20, 30}};
    ASSERT_TRUE(t.valid());
    const struct {
        int32_t r, prize;
    } cases[] = {{0, 0}, {49, 0}, {50, 1}, {79, 1}, {80, 2}, {99, 2}};
    for (const auto& c : cases) EXPECT_EQ(t.prizeFor(c.r), c.prize) << c.r;
}

// Each row breaks one rule of the table and names a fragment of the message that rule must
// produce. Thresholds must start at 0, rise strictly and stay below maxSeed, with as many amounts
// as thresholds and at least one prize.
TEST(WheelTable, BadTablesAreRefused) {
    const struct {
        const char* json;
        const char* why;
    } cases[] = {
        {R"({"maxSeed": 100, "prizeSeed": [0, 80, 50], "prizeAmount": [1, 2, 3]})", "rise"},
        {R"({"maxSeed": 100, "prizeSeed": [0, 50, 50], "prizeAmount": [1, 2, 3]})", "rise"},
        {R"({"maxSeed": 100, "prizeSeed": [0, 50], "prizeAmount": [1, 2, 3]})", "entries"},
        {R"({"maxSeed": 100, "prizeSeed": [10, 50], "prizeAmount": [1, 2]})", "first"},
        {R"({"maxSeed": 100, "prizeSeed": [0, 100], "prizeAmount": [1, 2]})", "below"},
        {R"({"maxSeed": 0, "prizeSeed": [0], "prizeAmount": [1]})", "positive"},
        {R"({"maxSeed": 100, "prizeSeed": [0], "prizeAmount": [-7]})", "amount"},
        {R"({"maxSeed": 100, "prizeSeed": [], "prizeAmount": []})", "no prizes"},
        {R"({"maxSeed": 100, "prizeSeed": [0, "x"], "prizeAmount": [1, 2]})", "integer"},
        {R"([1, 2, 3])", "integer"},
    };
    for (const auto& c : cases) {
        // A new capture for each row, so the count below belongs to this table alone.
        LogCapture log;
        EXPECT_FALSE(front::WheelTable::fromJson(Json::parse(c.json), "wheel.json")) << c.json;
        // Exactly one error, even for the bare array that lacks all three fields: loading stops at
        // the first fault.
        EXPECT_EQ(log.errorCount(), 1) << c.json;
        EXPECT_TRUE(log.contains(c.why)) << c.json;
    }
}

TEST(WheelTable, TheShippedTableLoads) {
    // Reads the real data file, so an edit to it that breaks a table rule or changes the number of
    // prizes fails here.
    auto t = front::WheelTable::load(Catalogue::defaultDir() / "wheel.json");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->prizeSeed.size(), 8u);
}

// Builds a bare wheel in code instead of loading the screen, so that each test chooses its own
// prizes and can predict the payout.
class SpinTest : public FrontendTest {
protected:
    LuckySpinUI* spin = nullptr;
    // A wheel of `amounts.size()` segments with even odds, markers round the rim.
    void makeWheel(std::vector<int32_t> amounts) {
        flow();
        GameObject* root = createObject("LuckySpin");
        // The root stays inactive until the markers, thresholds and amounts are filled in; the
        // component then becomes active with a complete table.
        root->setActive(false);
        spin = root->addComponent<LuckySpinUI>();
        // With loading off, the amounts passed in stay in force. The tests compare coins with
        // exactly these values.
        spin->loadTable = false;
        GameObject* wheel = createObject("Wheel");
        wheel->transform()->setParent(root->transform(), false);
        spin->Wheel.reset(wheel);
        const int n = static_cast<int>(amounts.size());
        for (int i = 0; i < n; ++i) {
            GameObject* m = createObject("Seg" + std::to_string(i));
            m->transform()->setParent(wheel->transform(), false);
            // Segment 0 sits at the top and the rest follow clockwise. With 8 segments, i = 2
            // gives 90 - 90 = 0 degrees, the right-hand side of the rim.
            const float a = (90.0f - 360.0f * i / n) * kDeg2Rad;
            m->transform()->setLocalPosition({178 * std::cos(a), 178 * std::sin(a), 0});
            spin->prizePosition.emplace_back(m);
            // Integer division gives 0, 12, 25, 37, 50, 62, 75, 87 for eight segments. Beyond 100
            // segments neighbouring thresholds would coincide and the table would no longer rise.
            spin->prizeSeed.push_back(100 * i / n);
        }
        spin->prizeAmount = amounts;
        root->setActive(true);
        frames(1);
        // A failed ASSERT leaves only this helper, not the test that called it; the test runs on
        // with an unusable wheel.
        ASSERT_TRUE(spin->tableOk());
    }
    void spinToTheEnd() {
        // The limit keeps a wheel that never stops from hanging the run.
        ASSERT_TRUE(runUntil([&] { return !spin->spinning; }, 30)) << "the wheel stops";
    }
};

TEST_F(SpinTest, ASpinPaysTheDrawnPrizeAndStopsAtItsMarker) {
    // All amounts differ, so the coins gained tell which segment was paid. The draw is left to
    // chance, hence several rounds.
    makeWheel({10, 20, 30, 40, 50, 60, 70, 80});
    for (int round = 0; round < 6; ++round) {
        // Taken before the spin starts, because the coins are added at the draw and not when the
        // wheel stops.
        const int32_t before = store()->Coin();
        ASSERT_TRUE(spin->StartSpin());
        const int32_t prize = spin->drawnPrize();
        // 6 x 360 = 2160 and 7 x 360 = 2520. The angle is read before a frame runs, while none of
        // it has been used up.
        EXPECT_TRUE(spin->remainingAngle() == 2160 || spin->remainingAngle() == 2520) << "6 or 7 turns";
        // The balance check below also covers this refused call: it must neither pay nor replace
        // the drawn prize.
        EXPECT_FALSE(spin->StartSpin()) << "no second spin while one runs";
        spinToTheEnd();
        EXPECT_EQ(store()->Coin() - before, spin->prizeAmount[static_cast<size_t>(prize)]);
        // Within a few degrees of the marker (the jitter is at most 5).
        const float off = spin->angleToPointer(spin->prizePosition[static_cast<size_t>(prize)].get());
        // The smaller way round counts: an angle of 358 is 2 degrees off the pointer. The limit of
        // 7 leaves 2 degrees beyond the largest jitter.
        EXPECT_LT(std::min(off, 360 - off), 7.0f) << "round " << round;
    }
}

TEST_F(SpinTest, ThePrizeIsPaidOnceWhateverCallsIt) {
    // With a single segment every draw yields the same prize, so the expected balance is known
    // without reading the draw.
    makeWheel({100});
    spin->SpinWheel(0);
    spinToTheEnd();
    EXPECT_EQ(store()->Coin(), 100);
    // The spin has already paid. A late call for the same prize must leave 100 and not make it
    // 200.
    spin->TakePrize(0);
    EXPECT_EQ(store()->Coin(), 100);
}

// The prize is recorded when it is drawn, with the stored spin it used: leaving the menu
// while the wheel turns (the screen goes with the scene) loses neither.
TEST_F(SpinTest, LeavingDuringASpinKeepsThePrizeAndTheSpinUsed) {
    makeWheel({250});
    store()->setSpin(2);
    spin->SpinNormal();
    // No frame has run since SpinNormal, so the coins can only come from the draw itself.
    EXPECT_EQ(store()->Coin(), 250) << "recorded when drawn";
    EXPECT_EQ(store()->Spin(), 1);
    frames(10);
    // Makes sure the scene change below really falls in the middle of a turn; with a finished spin
    // the test would prove nothing.
    ASSERT_TRUE(spin->spinning);
    // From here on spin points to a component that went with its scene, so only the store may be
    // read.
    World::get().newScene("Gameplay");
    frames(2);
    EXPECT_EQ(store()->Coin(), 250);
    EXPECT_EQ(store()->Spin(), 1);
}

TEST_F(SpinTest, AStoredSpinIsUsedOnce) {
    makeWheel({100});
    store()->setSpin(1);
    spin->SpinNormal();
    EXPECT_EQ(store()->Spin(), 0);
    EXPECT_TRUE(spin->spinning);
    spinToTheEnd();
    // With no stored spin left the call is refused, and the count stays at 0 instead of dropping
    // to -1.
    spin->SpinNormal();
    EXPECT_FALSE(spin->spinning);
    EXPECT_EQ(store()->Spin(), 0);
}

TEST_F(SpinTest, AnItemPrizeUnlocksAnUnownedItemOrPays5000WhenAllAreOwned) {
    // An amount of -2 marks an item prize; it is not a sum of coins, so the balance stays at 0
    // when a vehicle is won.
    makeWheel({-2});
    spin->SpinWheel(0);
    spinToTheEnd();
    EXPECT_EQ(store()->Coin(), 0);
    int owned = 0;
    // Asks the store about each vehicle in the pool. A total of exactly 1 means the spin unlocked
    // a single one.
    for (const CatalogueItem& v : flow()->vehiclePoolPrefab) owned += store()->hasShopItem(v.itemString(), v.id);
    EXPECT_EQ(owned, 1) << "one vehicle won";
    // Leaves the next draw no vehicle to give, which forces the coin substitute. The balance was
    // still 0, so the 5000 comes from that spin alone.
    for (const CatalogueItem& v : flow()->vehiclePoolPrefab) store()->unlockItem(v.itemString());
    spin->SpinWheel(0);
    spinToTheEnd();
    EXPECT_EQ(store()->Coin(), 5000);
}

TEST_F(SpinTest, NothingPaysNothing) {
    // Zero is a valid amount: makeWheel requires a usable table, and the wheel turns to its end
    // without touching the balance.
    makeWheel({0});
    spin->SpinWheel(0);
    spinToTheEnd();
    EXPECT_EQ(store()->Coin(), 0);
}

TEST_F(SpinTest, WithoutAUsableTableTheWheelDoesNotSpin) {
    makeWheel({10, 20});
    LogCapture log;
    // The thresholds fall from 50 to 40, which breaks the rising order.
    EXPECT_FALSE(spin->setTable(front::WheelTable{100, {0, 50, 40}, {1, 2, 3}}));
    // The two-segment table was usable until now. Refusing the new one must not let the wheel go
    // on with the old one.
    EXPECT_FALSE(spin->StartSpin());
    // Both the refused table and the refused spin may report, so only a lower bound is checked.
    EXPECT_GE(log.errorCount(), 1);
}

// Works on the loaded screen, where labels, buttons and panels are bound, and on the free spin's
// count-down of 400 s.
class SpinScreenTest : public FrontendTest {
protected:
    LuckySpinUI* spin = nullptr;
    void SetUp() override {
        FrontendTest::SetUp();
        flow();
        GameObject* canvas = ui::makeCanvas("UIs", 10)->gameObject();
        GameObject* g = ui::loadScreen("UI/LuckySpin", canvas);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use spin
        // without checking it.
        ASSERT_NE(g, nullptr);
        spin = g->getComponent<LuckySpinUI>();
        frames(1);
    }
};

TEST_F(SpinScreenTest, TheFreeSpinCountsDownInRealTimeAndOpensWhenDue) {
    ASSERT_TRUE(spin->tableOk());
    // Brings the time since launch to exactly 10 s, whatever loading the screen took. 400 - 10 =
    // 390 s, which reads 06:30.
    FrontClock::advance(10 - FrontClock::sinceLaunch());
    // Refreshes the label at once instead of waiting for the screen's own update.
    spin->ShowTime();
    EXPECT_EQ(spin->lbTime->text, "06:30") << "400 s less the 10 s since launch";
    EXPECT_EQ(spin->sprButton->sprite, "btn_xam");
    EXPECT_FALSE(spin->FreeSpinButtonBox->touchable);
    // Calls the action directly, past the untouchable button: the method itself must refuse a spin
    // that is not due.
    spin->FreeSpinNow();
    EXPECT_FALSE(spin->spinning) << "no free spin before its time";
    // It counts on in real time, also at a tenth of the speed.
    Time::setTimeScale(0.1f);
    frames(60);
    EXPECT_EQ(spin->lbTime->text, "06:29");
    FrontClock::advance(400);
    // Moving the clock changes no widget by itself; these frames let the screen notice the new
    // time.
    frames(7);
    EXPECT_EQ(spin->lbTime->text, "Now");
    EXPECT_EQ(spin->sprButton->sprite, "btn_xanh");
    EXPECT_TRUE(spin->FreeSpinButtonBox->touchable);
    spin->FreeSpinNow();
    EXPECT_TRUE(spin->spinning);
    frames(7);
    // The seven frames used a fraction of a second, so 399 whole seconds of the 400 remain: 6 x 60
    // + 39.
    EXPECT_EQ(spin->lbTime->text, "06:39") << "the next free spin counts from this one";
}

TEST_F(SpinScreenTest, OpeningShowsTheStoredSpins) {
    store()->setSpin(3);
    // The count was stored after the screen had loaded, so opening the panel must read the store
    // again.
    spin->ShowPanel();
    EXPECT_TRUE(spin->PanelSpin->activeSelf());
    EXPECT_EQ(spin->lbSpinleft->text, "Spins: 3");
    EXPECT_EQ(spin->sprSpinButton->sprite, "btn_xanh");
    EXPECT_TRUE(spin->spinButton->touchable);
    spin->HidePanel();
    EXPECT_FALSE(spin->PanelSpin->activeSelf());
}

TEST_F(SpinScreenTest, WithoutSpinsTheSpinButtonIsGreyAndTellsTheTimeUntilTheFreeOne) {
    store()->setSpin(0);
    // Leaves 390 s of the 400, which the button's caption shows in place of a plain spin.
    FrontClock::advance(10);
    spin->ShowPanel();
    EXPECT_EQ(spin->sprSpinButton->sprite, "btn_xam");
    EXPECT_FALSE(spin->spinButton->touchable);
    EXPECT_EQ(spin->lbSpinCaption->text, "Spin 06:30");
    // The direct call goes round the disabled button and must still find no stored spin to use.
    spin->SpinNormal();
    EXPECT_FALSE(spin->spinning);
}

// The free spin comes once per rewardDuration of real time: a new visit of the menu (a
// new screen) or a restart counts on from the stored time of the last one.
TEST_F(SpinScreenTest, MenuVisitsDoNotReArmTheFreeSpin) {
    // A set wall clock runs with the frames, not the machine: a slow run (a loaded machine,
    // the sanitizers) must not add its own seconds to the stored time.
    FrontClock::setLocal(2027, 1, 2, 12, 0);
    // Makes the first free spin due, so that the one taken below sets the stored time the visits
    // count from.
    FrontClock::advance(400);
    frames(7);
    spin->FreeSpinNow();
    ASSERT_TRUE(spin->spinning);
    // The visits end at 100, 200 and 300 s after the spin, all short of 400. A screen that started
    // with its free spin ready would already spin on visit 0.
    for (int visit = 0; visit < 3; ++visit) {
        World::get().newScene("Menu");
        GameObject* canvas = ui::makeCanvas("UIs", 10)->gameObject();
        // The old screen went with its scene, so the pointer has to be taken anew from each loaded
        // one.
        spin = ui::loadScreen("UI/LuckySpin", canvas)->getComponent<LuckySpinUI>();
        frames(2);
        FrontClock::advance(100);
        frames(7);
        spin->FreeSpinNow();
        EXPECT_FALSE(spin->spinning) << "visit " << visit;
    }
    // 300 s of the 400 have passed (and the frames' own bit of time).
    EXPECT_TRUE(spin->lbTime->text == "01:40" || spin->lbTime->text == "01:39") << spin->lbTime->text;
    // The fourth 100 s completes the 400 and the free spin opens again.
    FrontClock::advance(100);
    frames(7);
    spin->FreeSpinNow();
    EXPECT_TRUE(spin->spinning);
}

// An item prize shows the item's picture and its name in the player's language.
TEST_F(SpinScreenTest, AnItemPrizeShowsItsPictureAndItsNameInThePlayersLanguage) {
    // Drops the screen that SetUp loaded before the language was chosen; the one loaded below is
    // built with German in force.
    World::get().reset();
    World::get().newScene("Menu");
    setLanguageOverride(Language::DE);
    flow();
    spin = ui::loadScreen("UI/LuckySpin", ui::makeCanvas("UIs", 10)->gameObject())->getComponent<LuckySpinUI>();
    frames(1);
    // All eight prizes are items, so whichever segment is drawn wins a vehicle.
    ASSERT_TRUE(spin->setTable(front::WheelTable{100, {0, 13, 25, 38, 50, 63, 75, 88}, {-2, -2, -2, -2, -2, -2, -2, -2}}));
    spin->SpinWheel(0);
    ASSERT_TRUE(runUntil([&] { return !spin->spinning; }, 30));
    ASSERT_TRUE(spin->groupItem->activeInHierarchy());
    const CatalogueItem* won = nullptr;
    // The draw does not say which vehicle it gave, so the store is searched for an owned one.
    // Vehicles with a price of 0 are passed over, as owning one would not show that it was won.
    for (const CatalogueItem& v : flow()->vehiclePoolPrefab)
        if (store()->hasShopItem(v.itemString(), v.id) && v.price > 0) won = &v;
    // The pointer is dereferenced in the checks below, so the test has to end here if nothing was
    // found.
    ASSERT_NE(won, nullptr);
    EXPECT_EQ(spin->lbName->text, flow()->itemName(*won));
    // Each vehicle the draw can give needs a German name that differs from its catalogue name, or
    // this fails by chance.
    EXPECT_NE(spin->lbName->text, won->itemName) << "not the catalogue's raw name";
    EXPECT_EQ(spin->sprIcon->sprite, itemPictureName(SHOP_TYPE::VEHICLE, won->id));
    // The comparison above only matches names; this one proves that a sprite of that name exists.
    EXPECT_TRUE(SpriteLibrary::get().has(spin->sprIcon->sprite)) << "the picture is made";
}

// ---------------- the daily reward ----------------

TEST(DailyDue, TheNextOrderIsDueOnALaterDayOnly) {
    const LocalDate today{2026, 12, 24};
    // A record holds year, month, day and the order last collected, -1 for none. Orders run from 0
    // to 5: after 2 comes 3, after 5 comes 0, and 99 lies outside the cycle and also restarts it.
    // No value means that nothing is due.
    const struct {
        DailyRewardRecord stored;
        std::optional<int32_t> order;
    } cases[] = {
        {{2017, 12, 20, -1}, 0},  // a fresh installation
        {{2026, 12, 23, 0}, 1},
        {{2026, 12, 23, 5}, 0},   // the cycle starts again
        {{2026, 11, 2, 2}, 3},    // days skipped do not matter
        {{2026, 12, 24, 2}, std::nullopt},
        {{2026, 12, 25, 2}, std::nullopt},  // the clock was set back
        {{2027, 1, 1, 2}, std::nullopt},
        {{2026, 12, 23, 99}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(front::dailyOrderDue(c.stored, today), c.order) << c.stored.toText();
}

TEST(DailyAmounts, SixPositiveAmountsOrRefused) {
    EXPECT_TRUE(front::dailyAmountsFromJson(Json::parse(R"({"listReward": [1, 2, 3, 4, 5, 6]})"), "d"));
    // Too few amounts, a zero among them, a value of the wrong type, and a document without the
    // field.
    for (const char* bad : {R"({"listReward": [1, 2, 3]})", R"({"listReward": [1, 2, 3, 4, 5, 0]})", R"({"listReward": "x"})", "[]"}) {
        LogCapture log;
        EXPECT_FALSE(front::dailyAmountsFromJson(Json::parse(bad), "d")) << bad;
        EXPECT_EQ(log.errorCount(), 1);
    }
    EXPECT_TRUE(front::loadDailyAmounts(Catalogue::defaultDir() / "daily.json"));
}

// Opens the screen on a fixed morning with a chosen record, so each test decides what is due.
class DailyTest : public FrontendTest {
protected:
    DailyRewardUI* daily = nullptr;
    void open(const std::string& record) {
        flow();
        // The record and the clock are set before the screen loads, because its first check reads
        // both.
        store()->setDailyReward(record);
        FrontClock::setLocal(2026, 12, 24, 6, 30);
        GameObject* canvas = ui::makeCanvas("UIs", 10)->gameObject();
        GameObject* g = ui::loadScreen("UI/DailyReward", canvas);
        ASSERT_NE(g, nullptr);
        daily = g->getComponent<DailyRewardUI>();
        // Set between loading and the first frame, with the file's table switched off, so the
        // panel fills its tiles from these amounts.
        daily->listReward = {300, 500, 800, 1200, 1600, 3000};
        daily->loadTable = false;
        frames(1);
    }
    bool shown() const { return daily->loginRewardPanel->activeSelf(); }
};

TEST_F(DailyTest, AFreshInstallationOffersDayOneAndStoresTodayWithOrderZero) {
    // Starting from 0 spins and 9 rewarded plays makes both effects of a due reward visible: the
    // added spin and the reset count.
    store()->setSpin(0);
    store()->setRewardedLevelPlayToday(9);
    open("2017:12:20:-1");
    ASSERT_TRUE(shown());
    // The tiles are indexed below, so a wrong number of them must end the test here.
    ASSERT_EQ(daily->listLoginItem.size(), 6u);
    EXPECT_EQ(daily->listLoginItem[0]->lbDay->text, "Today");
    EXPECT_EQ(daily->listLoginItem[0]->sprName->sprite, "btn_honfg");
    // Captions count from 1 and the list from 0, so index 2 is day 3.
    EXPECT_EQ(daily->listLoginItem[2]->lbDay->text, "Day 3");
    EXPECT_EQ(daily->listLoginItem[2]->sprName->sprite, "btn_xam");
    EXPECT_EQ(daily->listLoginItem[1]->lbCoin->text, "+500");
    EXPECT_EQ(store()->Spin(), 1) << "a due reward adds a spin";
    EXPECT_EQ(store()->RewardedLevelPlayToday(), 0);
    // Any tile collects today's reward.
    daily->listLoginItem[4]->ClickItem();
    // The tile tapped would show 1600, yet the due order is 0 and pays 300: the tile's own
    // position plays no part.
    EXPECT_EQ(store()->Coin(), 300);
    // The date of collection and the order just taken, which is what the next day's check starts
    // from.
    EXPECT_EQ(store()->DailyReward(), "2026:12:24:0");
    EXPECT_FALSE(shown());
    // Once a day.
    daily->CollectReward();
    // Tries the doubled path as well; if it ignored the stored date, it would add another 600.
    daily->payReward(2);
    EXPECT_EQ(store()->Coin(), 300);
}

TEST_F(DailyTest, TheDoubledTakeAddsTwiceAndStoresTheSameRecord) {
    open("2026:12:23:0");
    EXPECT_EQ(daily->checkOrder, 1);
    EXPECT_EQ(daily->checkCoin, 500);
    // The multiplier applies to the coins only: 2 x 500 = 1000, while the order moves on by one,
    // from 0 to 1.
    daily->payReward(2);
    EXPECT_EQ(store()->Coin(), 1000);
    EXPECT_EQ(store()->DailyReward(), "2026:12:24:1");
}

TEST_F(DailyTest, AfterTheSixthDayTheCycleStartsAgain) {
    // Order 5 is the last of the six, so the next is 0 and not 6.
    open("2026:12:23:5");
    EXPECT_EQ(daily->checkOrder, 0);
    daily->CollectReward();
    EXPECT_EQ(store()->DailyReward(), "2026:12:24:0");
}

TEST_F(DailyTest, ADateInTheFuturePaysNothingUntilItHasPassed) {
    store()->setSpin(0);
    open("2027:1:1:3");
    EXPECT_FALSE(shown());
    EXPECT_EQ(store()->Spin(), 0);
    // With nothing due, collecting must neither pay nor overwrite the stored date.
    daily->CollectReward();
    EXPECT_EQ(store()->Coin(), 0);
    // One day after the stored 1 January, so the record lies in the past again and order 3 is
    // followed by 4.
    FrontClock::setLocal(2027, 1, 2, 8, 0);
    EXPECT_TRUE(daily->CheckDaily());
    EXPECT_EQ(daily->checkOrder, 4);
}

TEST_F(DailyTest, AMalformedRecordCountsAsAFreshInstallation) {
    // No separators, a month that is not a number, an empty text, and a date without its order.
    for (const char* bad : {"garbage", "2026:xx:1:2", "", "2026:12:24"}) {
        // open() builds a canvas and a screen each time, so every round starts from an empty
        // world.
        World::get().reset();
        World::get().newScene("Test");
        LogCapture log;
        open(bad);
        EXPECT_TRUE(shown()) << bad;
        EXPECT_EQ(daily->checkOrder, 0) << bad;
        daily->CollectReward();
        // Collecting replaces the unreadable text with a well-formed record.
        EXPECT_EQ(store()->DailyReward(), "2026:12:24:0") << bad;
        store()->setCoin(0);
    }
}

// The reward stays due after closing, but its spin and the reset of the rewarded plays
// come once a day: menu starts never grant them again (the day of the grant is stored).
TEST_F(DailyTest, ClosingLeavesTheRewardDueButItsSpinComesOnceADay) {
    store()->setSpin(0);
    open("2026:12:20:1");
    EXPECT_EQ(store()->Spin(), 1);
    // A value other than 0, so that a second reset on the same day would be noticed.
    store()->setRewardedLevelPlayToday(4);
    daily->HideDailyPanel();
    EXPECT_FALSE(shown());
    for (int visit = 0; visit < 3; ++visit) {
        // The result says that the reward is still due; it does not mean that another spin was
        // granted.
        EXPECT_TRUE(daily->CheckDaily());
        EXPECT_TRUE(shown());
        daily->HideDailyPanel();
    }
    EXPECT_EQ(store()->Spin(), 1) << "menu visits do not add spins";
    EXPECT_EQ(store()->RewardedLevelPlayToday(), 4) << "nor give back the day's rewarded plays";
    // The next day, still uncollected: one more spin.
    FrontClock::setLocal(2026, 12, 25, 7, 0);
    // Two checks on the new day grant one spin between them: the count goes from 1 to 2 and not to
    // 3.
    EXPECT_TRUE(daily->CheckDaily());
    EXPECT_TRUE(daily->CheckDaily());
    EXPECT_EQ(store()->Spin(), 2);
    EXPECT_EQ(store()->RewardedLevelPlayToday(), 0);
}

TEST_F(DailyTest, ASpinCountAtItsMaximumStaysThereOnTheDailySpin) {
    // Adding one to the largest int32_t would overflow, so the grant has to stop at the limit.
    store()->setSpin(std::numeric_limits<int32_t>::max());
    open("2026:12:20:1");
    EXPECT_EQ(store()->Spin(), std::numeric_limits<int32_t>::max());
}

// Opened again after collecting: the time until the next reward, no live Collect buttons,
// and a tile tap pays nothing.
TEST_F(DailyTest, ACollectedRewardShowsTheTimeUntilTheNextAndNoCollectButtons) {
    open("2026:12:23:0");
    daily->CollectReward();
    const int32_t coins = store()->Coin();
    // Opens the panel although nothing is due, which is how the count-down to the next reward gets
    // shown.
    daily->OpenGift();
    frames(1);
    ASSERT_TRUE(shown());
    for (const auto& b : daily->collectButtons) EXPECT_FALSE(b->activeSelf()) << b->name;
    ASSERT_TRUE(daily->nextReward->activeSelf());
    // 06:30 on the 24th: the next reward is due at midnight, 17 h 30 min away.
    EXPECT_EQ(daily->lbNextReward->text, "Next reward in 17:30:00");
    EXPECT_EQ(daily->listLoginItem[1]->lbDay->text, "Today") << "the tile collected today";
    // Only the tile collected today carries the mark. Tile 0, taken the day before, has none.
    for (size_t d = 0; d < daily->listLoginItem.size(); ++d) EXPECT_EQ(daily->listLoginItem[d]->done->activeSelf(), d == 1);
    for (const auto& tile : daily->listLoginItem) EXPECT_FALSE(tile->getComponent<Button>()->touchable);
    // Calls the tile directly, since its disabled button would swallow a tap.
    daily->listLoginItem[2]->ClickItem();
    daily->CollectReward();
    EXPECT_EQ(store()->Coin(), coins);
    // 17:30:00 less 1 min 1 s is 17:28:59.
    FrontClock::advance(61);
    frames(1);
    EXPECT_EQ(daily->lbNextReward->text, "Next reward in 17:28:59");
    // Midnight passes with the panel open: the next reward is offered.
    FrontClock::advance(17 * 3600 + 29 * 60 + 5);
    // 17:29:05 was added with 17:28:59 left, so the clock now stands a few seconds past midnight.
    frames(2);
    EXPECT_TRUE(daily->due());
    for (const auto& b : daily->collectButtons) EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(daily->nextReward->activeSelf());
    EXPECT_EQ(daily->checkOrder, 2);
}

TEST_F(DailyTest, AnUncollectedRewardDoesNotCoverTheLevelListOnAReturn) {
    // The flag has to be set before the screen opens, as it decides whether the panel comes up by
    // itself. The reward stays due and can still be opened by hand.
    flow()->loadLevelsList = true;
    open("2026:12:20:1");
    EXPECT_TRUE(daily->due());
    EXPECT_FALSE(shown());
    daily->OpenGift();
    EXPECT_TRUE(shown());
    // Puts the flag back, so that this test leaves nothing set on flow().
    flow()->loadLevelsList = false;
}

// ---------------- the online bonus ----------------

class BonusTest : public FrontendTest {
protected:
    OnlineBonusUI* bonus = nullptr;
    Label* time = nullptr;
    void SetUp() override {
        FrontendTest::SetUp();
        flow();
        GameObject* canvas = ui::makeCanvas("UIs", 10)->gameObject();
        GameObject* g = ui::loadScreen("UI/OnlineBonus", canvas);
        ASSERT_NE(g, nullptr);
        bonus = g->getComponent<OnlineBonusUI>();
        // The count-down label is made here and bound before the first frame, so that the bonus
        // has a text to write to from its first update.
        GameObject* label = createObject("Time");
        label->transform()->setParent(canvas->transform(), false);
        time = label->addComponent<Label>();
        bonus->lbTime.reset(time);
        frames(1);
        // The controller must exist after the first frame, because the tests reach it through c().
        ASSERT_NE(OnlineBonusController::instance, nullptr);
    }
    OnlineBonusController* c() { return OnlineBonusController::instance; }
};

TEST_F(BonusTest, ThePeriodCountsDownFiveMinutesAndOpensOnlyAtItsEnd) {
    EXPECT_GE(c()->nextReward, 1000);
    EXPECT_LE(c()->nextReward, 4999);
    // 300 s less this second and the frames' fraction leaves 298 whole seconds, 04:58.
    FrontClock::advance(1);
    frames(7);
    EXPECT_EQ(time->text, "04:58");
    bonus->OpenPanelOnlineBonus();
    EXPECT_FALSE(bonus->panelOnlineBonus->activeSelf()) << "not before the count-down ends";
    FrontClock::advance(300);
    frames(7);
    EXPECT_EQ(time->text, "Bonus ready!");
    bonus->OpenPanelOnlineBonus();
    EXPECT_TRUE(bonus->panelOnlineBonus->activeSelf());
    EXPECT_EQ(bonus->lbAmount->text, "You receive " + std::to_string(c()->nextReward));
}

TEST_F(BonusTest, TakingPaysOnceAndRestartsThePeriod) {
    const struct {
        int32_t multiplier;
    } cases[] = {{1}, {2}};
    for (const auto& k : cases) {
        // No frame runs before the take, so take() has to judge by the clock itself that the
        // period is over.
        FrontClock::advance(300);
        // Read beforehand, because taking the bonus draws a new amount for the next period.
        const int32_t amount = c()->nextReward;
        const int32_t before = store()->Coin();
        bonus->take(k.multiplier);
        EXPECT_EQ(store()->Coin() - before, amount * k.multiplier);
        bonus->take(k.multiplier);
        EXPECT_EQ(store()->Coin() - before, amount * k.multiplier) << "a second take pays nothing";
        EXPECT_GE(c()->nextReward, 1000);
        EXPECT_LE(c()->nextReward, 4999);
        // Half a second leaves 299.5 s, shown as 04:59. Staying mid-second keeps small delays from
        // changing the text.
        FrontClock::advance(0.5);
        bonus->ShowTime();
        EXPECT_EQ(time->text, "04:59");
    }
}

TEST_F(BonusTest, TheTimerOutlivesTheSceneAndASecondControllerGoes) {
    OnlineBonusController* first = c();
    FrontClock::advance(120);
    GameObject* other = createObject("OnlineBonusController2");
    other->addComponent<OnlineBonusController>();
    // The reference turns empty once the object is destroyed, which a raw pointer could not show.
    Ref<GameObject> ref(other);
    World::get().newScene("Next");
    frames(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(c(), first);
    // 300 - 120 = 180 s. A timer restarted by the scene change or by the second controller would
    // read about 300.
    EXPECT_NEAR(c()->GetTimeLeft(), 180, 1);
}

TEST(MinutesSeconds, TwoDigitsEach) {
    EXPECT_EQ(front::minutesSeconds(299), "04:59");
    EXPECT_EQ(front::minutesSeconds(390), "06:30");
    EXPECT_EQ(front::minutesSeconds(0), "00:00");
    // A count-down that has run past its end shows zero and no minus sign.
    EXPECT_EQ(front::minutesSeconds(-5), "00:00");
}

TEST(FrontClockSeam, SetAndAdvance) {
    // The clock is shared by all tests, so it is reset before and after this one.
    FrontClock::reset();
    FrontClock::setLocal(2026, 12, 31, 23, 59);
    EXPECT_EQ(FrontClock::today(), (LocalDate{2026, 12, 31}));
    // 23:59 plus 120 s is 00:01, which carries day, month and year over together.
    FrontClock::advance(120);
    EXPECT_EQ(FrontClock::today(), (LocalDate{2027, 1, 1}));
    // Room for year, month, day, hour and minute.
    int32_t f[5];
    // 2028 is a leap year and 2027 is not, so the same day is accepted here and refused on the
    // next line.
    EXPECT_TRUE(FrontClock::parse("2028-02-29 06:30", f));
    EXPECT_FALSE(FrontClock::parse("2027-02-29 06:30", f));
    EXPECT_FALSE(FrontClock::parse("2026-13-01", f));
    EXPECT_FALSE(FrontClock::parse("2026-12-24 25:00", f));
    EXPECT_FALSE(FrontClock::parse("yesterday", f));
    FrontClock::reset();
}

}  // namespace
}  // namespace td
