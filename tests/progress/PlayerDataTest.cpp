// The player data store over a real preference file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <limits>

#include "engine/base/Log.h"
#include "game/progress/GameAchievement.h"
#include "game/progress/UnlockMission.h"
#include "tests/progress/ProgressFixture.h"

namespace td::testing_progress {
namespace {

using Strings = std::vector<std::string>;

// SetUp opens a new, empty store folder for each test, so every getter here returns its fallback
// for a key that was never written.
TEST_F(ProgressTest, FreshInstallationDefaults) {
    auto* p = store();
    EXPECT_EQ(p->Coin(), 0);
    EXPECT_EQ(p->listShopItemOwned(), (Strings{"LEVEL0", "DOLL0"}));
    EXPECT_EQ(p->getBestScore(0), 0);
    EXPECT_EQ(p->getBestScore(5), 0);
    EXPECT_TRUE(p->Sound());
    EXPECT_TRUE(p->Slow());
    EXPECT_EQ(p->Spin(), 0);
    EXPECT_EQ(p->RewardedLevelPlayToday(), 0);
    // The raw text and the parsed record must agree on the default. The fourth field is -1, the
    // same value the parser gives when that field is missing.
    EXPECT_EQ(p->DailyReward(), "2017:12:20:-1");
    EXPECT_EQ(p->dailyRewardRecord(), (DailyRewardRecord{2017, 12, 20, -1}));
    // The default entry carries a leading blank, so code reading this list must accept blanks
    // around the numbers. Level 0 still reads as 0 above.
    EXPECT_EQ(p->BestScore(), (Strings{" 0:0"}));
}

TEST_F(ProgressTest, SwitchesAreOnExactlyWhenStoredAsOne) {
    auto* p = store();
    // Only 1 means on. 2 and -1 must read as off, so a nonzero test in the getter would fail here.
    for (int32_t stored : {1, 0, 2, -1}) {
        Prefs::setInt("Sound", stored);
        Prefs::setInt("Slow", stored);
        EXPECT_EQ(p->Sound(), stored == 1) << stored;
        EXPECT_EQ(p->Slow(), stored == 1) << stored;
    }
    p->setSound(true);
    p->setSlow(false);
    // The fallback -9 matches neither switch value, so a setter that stored nothing would fail the
    // check.
    EXPECT_EQ(Prefs::getInt("Sound", -9), 1);
    EXPECT_EQ(Prefs::getInt("Slow", -9), 0);
}

TEST_F(ProgressTest, OwnershipQueries) {
    auto* p = store();
    struct Case {
        const char* item;
        int32_t id;
        bool unlockAll;
        bool owned;
    };
    // Id -1 counts as owned without the item being in the list. Names are compared whole and by
    // case, so "DOLL" and "doll0" do not match DOLL0. With UnlockAll set, items that were never
    // bought count as owned.
    const Case cases[] = {
        {"VEHICLE9", -1, false, true}, {"DOLL0", 0, false, true},   {"LEVEL0", 0, false, true},
        {"DOLL1", 1, false, false},    {"doll0", 0, false, false},  {"DOLL", 0, false, false},
        {"DOLL1", 1, true, true},      {"KIT2", 2, true, true},
    };
    for (const Case& c : cases) {
        p->UnlockAll = c.unlockAll;
        EXPECT_EQ(p->hasShopItem(c.item, c.id), c.owned) << c.item << " " << c.id;
    }
}

TEST_F(ProgressTest, UnlockingAppendsAndRepeatsDisappearOnTheNextUnlock) {
    auto* p = store();
    p->unlockItem("VEHICLE0");
    EXPECT_EQ(Prefs::getString("ShopItemOwned"), "LEVEL0-DOLL0-VEHICLE0");
    // An unlock reads the list without repeats, appends the item unconditionally and stores the
    // result. The second VEHICLE0 is therefore stored twice until the next unlock reads the list
    // again and drops the repeat.
    p->unlockItem("VEHICLE0");
    EXPECT_EQ(Prefs::getString("ShopItemOwned"), "LEVEL0-DOLL0-VEHICLE0-VEHICLE0");
    EXPECT_EQ(p->listShopItemOwned(), (Strings{"LEVEL0", "DOLL0", "VEHICLE0"}));
    // The count goes over the stored entries, repeats included, so it gives 2 while the list above
    // shows VEHICLE0 once.
    EXPECT_EQ(p->getCountShopItemOfType("VEHICLE"), 2);
    p->unlockItem("DOLL1");
    EXPECT_EQ(Prefs::getString("ShopItemOwned"), "LEVEL0-DOLL0-VEHICLE0-DOLL1");
    EXPECT_EQ(p->getCountShopItemOfType("DOLL"), 2);
}

TEST_F(ProgressTest, BuyingNeedsTheWholePrice) {
    auto* p = store();
    std::vector<int32_t> events;
    Subscription s = p->OnCoinChange.subscribe([&](int32_t v) { events.push_back(v); });
    p->setCoin(99);
    // Drops whatever setCoin raised, so the list holds only events from checkBuy.
    events.clear();
    EXPECT_FALSE(p->checkBuy(100));
    EXPECT_EQ(p->Coin(), 99);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(p->checkBuy(-50));  // a negative price never pays out coins
    EXPECT_EQ(p->Coin(), 99);
    p->setCoin(100);
    events.clear();
    EXPECT_TRUE(p->checkBuy(100));
    EXPECT_EQ(p->Coin(), 0);
    // One event for the purchase, and it carries the new balance, not the price.
    EXPECT_EQ(events, (std::vector<int32_t>{0}));
}

TEST_F(ProgressTest, NegativeBalanceIsRepairedOnRead) {
    Prefs::setInt("Coin", -5);
    EXPECT_EQ(store()->Coin(), 0);
    // The read also writes the repaired value back. A fallback of -1 tells a stored 0 from a
    // missing key.
    EXPECT_EQ(Prefs::getInt("Coin", -1), 0);
}

TEST_F(ProgressTest, CoinIncreasesFeedTheEarnedCoinsAchievement) {
    GameFlowData* f = emptyFlow();
    // The second argument is the amount to reach and the third the reward. 1000 lies well above
    // the 80 coins earned below, so neither achievement is reached during the steps.
    f->achievementPool = {GameAchievement{achievementId(ACHIEVEMENT::COINS_EARNED), 1000, 10, "t:coins"},
                          GameAchievement{achievementId(ACHIEVEMENT::LAUNCHES), 1000, 10, "t:launch"}};
    auto* p = store();
    p->setCoin(50);  // +50
    p->setCoin(80);  // +30
    p->setCoin(20);  // a decrease adds nothing
    // 50 from the first call and 30 from the second give 80. Setting 20 is a drop of 60 and must
    // not be subtracted. The launches entry stays at 0 because its kind does not match.
    EXPECT_EQ(f->achievementPool[0].currentPlayingAmount(), 80);
    EXPECT_EQ(f->achievementPool[1].currentPlayingAmount(), 0);
    // Half the 64-bit maximum leaves room for adding the balance of 20 without overflowing in 64
    // bits, yet it is far above what the 32-bit balance holds.
    p->addCoin(std::numeric_limits<int64_t>::max() / 2);  // saturates, never wraps
    EXPECT_EQ(p->Coin(), std::numeric_limits<int32_t>::max());
    // 2147483647 minus 10000000000 is below zero, so the balance stops at 0.
    p->addCoin(-10'000'000'000LL);
    EXPECT_EQ(p->Coin(), 0);
}

TEST_F(ProgressTest, BestScoresPerLevel) {
    auto* p = store();
    EXPECT_TRUE(p->setBestScore(0, 120));
    EXPECT_EQ(Prefs::getString("BestScore"), "0:120");
    EXPECT_FALSE(p->setBestScore(0, 120));
    EXPECT_FALSE(p->setBestScore(0, 7));
    // A first score is stored even when it is 0, though the level would read as 0 without an
    // entry. For a level already listed, only a higher score is stored.
    EXPECT_TRUE(p->setBestScore(3, 0));
    EXPECT_EQ(Prefs::getString("BestScore"), "0:120-3:0");
    EXPECT_TRUE(p->setBestScore(3, 5'000'000'000LL));
    EXPECT_EQ(Prefs::getString("BestScore"), "0:120-3:5000000000");
    // The text keeps the full 64-bit score, while the getter returns 32 bits and clamps to the
    // maximum.
    EXPECT_EQ(p->getBestScore(3), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(p->getBestScore(0), 120);
    // Repeats are kept by the list; the first entry of a level is the one read.
    p->setBestScore(Strings{"1:5", "1:9"});
    EXPECT_EQ(p->BestScore(), (Strings{"1:5", "1:9"}));
    EXPECT_EQ(p->getBestScore(1), 5);
}

// Texts a broken earlier write or a player left malformed: readers take what parses,
// log an error once, and the next write stores well-formed entries only.
TEST_F(ProgressTest, MalformedBestScoresAreReadInPartAndRepairedByTheNextWrite) {
    struct Case {
        const char* stored;
        int32_t level;
        int32_t expected;
        const char* afterSet7To999;
    };
    // A bad entry is dropped whole: "7:1:2" does not read as 1, and a number too long for 64 bits
    // reads as 0 instead of clamping. In "7:abc-0:5" the bad entry vanishes, so level 7 is new and
    // goes to the end, giving "0:5-7:999". In "0:120-junk-7:15" the entry for 7 is good and
    // changes in place.
    const Case cases[] = {
        {"0:120-junk-7:15", 7, 15, "0:120-7:999"},
        {"7:abc-0:5", 7, 0, "0:5-7:999"},
        {"7-0:5", 0, 5, "0:5-7:999"},
        {"0:5--7:3", 7, 3, "0:5-7:999"},
        {" 7 : 44 ", 7, 44, "7:999"},
        {"7:1:2", 7, 0, "7:999"},
        {"x:1", 1, 0, "7:999"},
        {"", 0, 0, "7:999"},
        {"7:99999999999999999999999", 7, 0, "7:999"},
    };
    auto* p = store();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::setString("BestScore", c.stored);
        // Made anew for each row and after the text is stored, so it counts only the errors of
        // this row's read.
        LogCapture log;
        EXPECT_EQ(p->getBestScore(c.level), c.expected);
        // Blanks around the numbers and an empty text are no errors. The other rows must each log
        // exactly one.
        bool wellFormedInput = std::string(c.stored).empty() || std::string(c.stored) == " 7 : 44 ";
        EXPECT_EQ(log.errorCount(), wellFormedInput ? 0 : 1);
        EXPECT_TRUE(p->setBestScore(7, 999));
        EXPECT_EQ(Prefs::getString("BestScore"), c.afterSet7To999);
    }
}

TEST_F(ProgressTest, OwnedListWithEmptyPiecesIsReadWithoutThem) {
    auto* p = store();
    Prefs::setString("ShopItemOwned", "LEVEL0--DOLL0-");
    LogCapture log;
    EXPECT_EQ(p->listShopItemOwned(), (Strings{"LEVEL0", "DOLL0"}));
    // The text has two empty pieces, one between the dashes and one after the last, yet the read
    // logs a single error.
    EXPECT_EQ(log.errorCount(), 1);
    p->unlockItem("KIT1");
    EXPECT_EQ(Prefs::getString("ShopItemOwned"), "LEVEL0-DOLL0-KIT1");
    // An empty text means nothing is owned. The two starting items stand in only for a missing
    // key, so the unlock below stores KIT1 alone, with no dash before it.
    Prefs::setString("ShopItemOwned", "");
    EXPECT_TRUE(p->listShopItemOwned().empty());
    p->unlockItem("KIT1");
    EXPECT_EQ(Prefs::getString("ShopItemOwned"), "KIT1");
}

TEST_F(ProgressTest, DailyRewardTextWithMissingFields) {
    struct Case {
        const char* stored;
        DailyRewardRecord expected;
        bool malformed;
    };
    // The date stands or falls as a whole: a bad or missing part, such as x or month 13, brings
    // back 2017:12:20. The fourth field is judged apart, so "2024:x:9:1" keeps its 1 and
    // "2024:3:9" keeps its date with -1. A fifth field is ignored, but the text still counts as
    // malformed.
    const Case cases[] = {
        {"2024:3:9:2", {2024, 3, 9, 2}, false},
        {" 2024 : 3 : 9 : 5 ", {2024, 3, 9, 5}, false},
        {"2024:3:9", {2024, 3, 9, -1}, true},
        {"2024:3", {2017, 12, 20, -1}, true},
        {"", {2017, 12, 20, -1}, true},
        {"2024:x:9:1", {2017, 12, 20, 1}, true},
        {"2024:13:9:1", {2017, 12, 20, 1}, true},
        {"2024:3:9:1:7", {2024, 3, 9, 1}, true},
        {"garbage", {2017, 12, 20, -1}, true},
    };
    auto* p = store();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        bool bad = false;
        EXPECT_EQ(DailyRewardRecord::parse(c.stored, &bad), c.expected);
        EXPECT_EQ(bad, c.malformed);
        p->setDailyReward(c.stored);
        EXPECT_EQ(p->dailyRewardRecord(), c.expected);
    }
    p->setDailyRewardRecord({2024, 3, 9, 2});
    EXPECT_EQ(Prefs::getString("DailyReward"), "2024:3:9:2");
}

TEST_F(ProgressTest, BuyingPaysOnceAndOnlyWithEnoughCoins) {
    auto* p = store();
    using P = PlayerPersistentData::Purchase;
    std::vector<int32_t> events;
    Subscription s = p->OnCoinChange.subscribe([&](int32_t v) { events.push_back(v); });
    p->setCoin(299);
    events.clear();
    EXPECT_EQ(p->buyItem("VEHICLE3", 3, 300), P::TooFewCoins);
    EXPECT_EQ(p->Coin(), 299);
    EXPECT_FALSE(p->hasShopItem("VEHICLE3", 3));
    EXPECT_TRUE(events.empty());
    p->setCoin(300);
    events.clear();
    EXPECT_EQ(p->buyItem("VEHICLE3", 3, 300), P::Bought);
    EXPECT_EQ(p->Coin(), 0);
    EXPECT_TRUE(p->hasShopItem("VEHICLE3", 3));
    EXPECT_EQ(events, (std::vector<int32_t>{0}));  // raised once the purchase is stored
    p->setCoin(500);
    // 500 coins would cover the price, so the refusal can come only from the ownership check.
    EXPECT_EQ(p->buyItem("VEHICLE3", 3, 300), P::AlreadyOwned);  // a double tap pays once
    EXPECT_EQ(p->Coin(), 500);
}

// Every write of several keys is one commit, so a kill keeps all of it or none. A child is
// killed right after the coins are stored (when the balance is announced) or right after
// the first key is written; either way no coins are paid without their item or collected
// tier, and no mission count is stored without its reward.
TEST_F(ProgressTest, AKillInsideAWriteOfSeveralKeysKeepsAllOfItOrNone) {
    struct Case {
        const char* label;
        const char* killAt;  // the first key's write; nullptr: when the coins are stored
        bool keepsAll;       // what the killed child leaves: all of it (true) or none
        std::function<void()> before;  // the stored state, written here first
        std::function<void()> write;   // what the child does
        std::function<void(bool all)> check;
    };
    // The target is 5 and the reward 100. Progress of 7 below passes the target, so the reward is
    // ready to take.
    const GameAchievement reward{achievementId(ACHIEVEMENT::BONE_BREAKS), 5, 100, "Ach:kill"};
    const UnlockMission item = [] {
        UnlockMission m;
        m.missionType = MissionType::Score;
        // The stored count starts at 2 in the mission cases, so one Unlock brings it to 3 and
        // completes the mission.
        m.requireTime = 3;
        m.unlockType = SHOP_TYPE::VEHICLE;
        m.unlockSID = 4;
        return m;
    }();
    UnlockMission coins = item;
    coins.unlockType = SHOP_TYPE::COIN;
    // For a coin reward this field holds the amount paid, which the check expects as a balance of
    // 2000.
    coins.unlockSID = 2000;
    // The cases keep pointers into these strings, so they must live as long as the table.
    const std::string itemCount = item.prefKey(), coinsCount = coins.prefKey();
    // The two kill points give opposite results. The balance is announced after the commit, so a
    // kill there leaves everything stored. The write hook runs inside the commit, so a kill there
    // leaves nothing.
    const Case cases[] = {
        {"a purchase", nullptr, true, [&] { store()->setCoin(1000); },
         [&] { store()->buyItem("VEHICLE3", 3, 300); },
         [&](bool all) {
             EXPECT_EQ(store()->Coin(), all ? 700 : 1000);
             EXPECT_EQ(store()->hasShopItem("VEHICLE3", 3), all);
         }},
        {"an achievement's reward", nullptr, true,
         [&] {
             store()->setCoin(50);
             // Works on a temporary copy, so the progress must reach the store to be seen by the
             // later copies.
             GameAchievement(reward).UpdateAchievement(7);
         },
         [&] { GameAchievement(reward).TakeReward(); },
         [&](bool all) {
             GameAchievement a = reward;
             EXPECT_EQ(store()->Coin(), all ? 150 : 50);
             EXPECT_EQ(a.currentState(), all ? GameAchievement::Collected : GameAchievement::Reached);
             // Paid once, whatever happened.
             EXPECT_EQ(a.TakeReward(), !all);
             // 50 plus 100 is 150 on both paths: either the child was paid, or the TakeReward
             // above pays now. A second payment would show as 250.
             EXPECT_EQ(store()->Coin(), 150);
         }},
        {"a mission's item", itemCount.c_str(), false, [&] { Prefs::setInt(item.prefKey(), 2); },
         [&] { UnlockMission(item).Unlock(); },
         [&](bool all) {
             EXPECT_EQ(item.count(), all ? 3 : 2);
             EXPECT_EQ(item.hasItemUnlocked(), all);
         }},
        {"a mission's coins", coinsCount.c_str(), false, [&] { Prefs::setInt(coins.prefKey(), 2); },
         [&] { UnlockMission(coins).Unlock(); },
         [&](bool all) {
             EXPECT_EQ(coins.count(), all ? 3 : 2);
             EXPECT_EQ(store()->Coin(), all ? 2000 : 0);
         }},
    };
    // Static because the hook lambda captures nothing and can reach only static data. The forked
    // child gets its own copy, set before the fork.
    static std::string killKey;
    for (const Case& c : cases) {
        // The run without a kill proves that the same write completes, so a result of none can be
        // put down to the kill.
        for (const bool kill : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (kill ? ", killed inside" : ", not killed"));
            ASSERT_TRUE(Prefs::deleteAll());
            c.before();
            // Closed before the fork so that parent and child share no open store. Each opens the
            // folder again for itself.
            Prefs::close();
            killKey = c.killAt ? c.killAt : "";
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            // The child must leave by a signal or _exit. Returning would run the parent's
            // remaining tests and TearDown, which deletes the folder the parent is about to check.
            if (pid == 0) {
                Prefs::open(dir);
                // Declared outside the branches so the subscription is still held when the write
                // runs.
                Subscription paid;
                if (kill && c.killAt)
                    Prefs::setWriteHook([](std::string_view key) {
                        // SIGKILL cannot be caught, so no destructor or flush gets to finish the
                        // write.
                        if (key == killKey) ::raise(SIGKILL);
                    });
                else if (kill)
                    paid = store()->OnCoinChange.subscribe([](int32_t) { ::raise(SIGKILL); });
                c.write();
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            if (kill) {
                // Shows that the kill point was reached. A child that never wrote the key or
                // announced the balance would exit normally and fail here.
                ASSERT_TRUE(WIFSIGNALED(status));
                EXPECT_EQ(WTERMSIG(status), SIGKILL);
            } else {
                ASSERT_TRUE(WIFEXITED(status));
                EXPECT_EQ(WEXITSTATUS(status), 0);
            }
            ASSERT_TRUE(Prefs::open(dir));
            // Without a kill everything must be stored. With one, the row says which side of the
            // commit it fell on.
            c.check(!kill || c.keepsAll);
        }
    }
}

TEST_F(ProgressTest, CountsStoredWithTheWrongKindReadForTheirNumberWithALogLine) {
    struct Case {
        const char* label;
        std::function<void()> store;
        int32_t expected;
    };
    // Fractions are cut off, so 349.9 gives 349 and not 350. Values outside the range are clamped:
    // 1e20 to the 32-bit maximum, -40 to 0. Text with no number gives 0.
    const Case cases[] = {
        {"text", [] { Prefs::setString("Coin", "1200"); }, 1200},
        {"text with blanks", [] { Prefs::setString("Coin", " 75 "); }, 75},
        {"float", [] { Prefs::setFloat("Coin", 349.9f); }, 349},
        {"huge float", [] { Prefs::setFloat("Coin", 1e20f); }, std::numeric_limits<int32_t>::max()},
        {"text that is no number", [] { Prefs::setString("Coin", "lots"); }, 0},
        {"negative text", [] { Prefs::setString("Coin", "-40"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.store();
        LogCapture log;
        EXPECT_EQ(store()->Coin(), c.expected);
        EXPECT_GE(log.errorCount(), 1);
        // Stored back as an integer: the next read is quiet.
        Prefs::Entry e;
        ASSERT_TRUE(Prefs::get("Coin", e));
        EXPECT_EQ(e.kind, Prefs::Kind::Int);
        // A fresh capture, so errors from the first read do not count against the second.
        LogCapture again;
        EXPECT_EQ(store()->Coin(), c.expected);
        EXPECT_EQ(again.errorCount(), 0);
    }
    Prefs::setString("Spin", "3");
    EXPECT_EQ(store()->Spin(), 3);
}

TEST_F(ProgressTest, SpinCountSaturatesInsteadOfOverflowing) {
    auto* p = store();
    p->setSpin(std::numeric_limits<int32_t>::max());
    // Adding 1 to the 32-bit maximum would overflow, so the count must stay where it is. Taking
    // one from 0 stays at 0 in the same way.
    p->addSpin(1);
    EXPECT_EQ(p->Spin(), std::numeric_limits<int32_t>::max());
    p->setSpin(0);
    p->addSpin(-1);
    EXPECT_EQ(p->Spin(), 0);
    Prefs::setInt("Spin", -7);  // a hand-edited negative count holds no spins
    EXPECT_EQ(p->Spin(), 0);
}

TEST_F(ProgressTest, OneStoreLivesAcrossSceneLoads) {
    GameObject* a = createObject("StoreA");
    auto* first = a->addComponent<PlayerPersistentData>();
    EXPECT_EQ(PlayerPersistentData::instance(), first);
    GameObject* b = createObject("StoreB");
    b->addComponent<PlayerPersistentData>();
    // The second store is checked for only after a frame has run, while instance() must still name
    // the first.
    World::get().frame(1.0 / 60);
    EXPECT_EQ(PlayerPersistentData::instance(), first);
    EXPECT_EQ(findObjectsOfType<PlayerPersistentData>(true).size(), 1u);
    // The store's object has been moved out of the scene it was created in and into the persistent
    // one.
    EXPECT_EQ(a->scene(), World::get().persistentScene());
}

}  // namespace
}  // namespace td::testing_progress
