// Missions, achievements, the mission panel and the achievement rows.
#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/Widget.h"
#include "game/progress/AchievementItem.h"
#include "game/progress/PanelMission.h"
#include "tests/progress/ProgressFixture.h"

namespace td::testing_progress {
namespace {

// sid is the id of the reward within its type, except for COIN, where it is the number of coins to
// pay.
UnlockMission mission(MissionType t, int32_t amount, int32_t times, SHOP_TYPE reward, int32_t sid) {
    UnlockMission m;
    m.missionType = t;
    m.amount = amount;
    m.requireTime = times;
    m.unlockType = reward;
    m.unlockSID = sid;
    return m;
}

TEST_F(ProgressTest, WhichLaunchesCount) {
    struct Case {
        MissionType type;
        int64_t score;
        bool vehicle;
        int32_t counted;
    };
    // The score must be above the amount: 5001 counts and 5000 does not. ScoreWithVehicle also
    // needs the vehicle flag, while Score counts with or without it. None counts nothing, however
    // high the score.
    const Case cases[] = {
        {MissionType::Score, 5001, false, 1},
        {MissionType::Score, 5000, false, 0},
        {MissionType::Score, 5001, true, 1},
        {MissionType::ScoreWithVehicle, 10000, false, 0},
        {MissionType::ScoreWithVehicle, 10000, true, 1},
        {MissionType::ScoreWithVehicle, 5000, true, 0},
        {MissionType::None, 1'000'000, true, 0},
    };
    // The count is stored under reward type and id, so each case gets a new id. With a fixed one,
    // a later case would start from the count an earlier case had left.
    int32_t sid = 0;
    for (const Case& c : cases) {
        UnlockMission m = mission(c.type, 5000, 3, SHOP_TYPE::VEHICLE, sid++);
        m.AddUnlock(c.score, c.vehicle);
        EXPECT_EQ(m.count(), c.counted) << static_cast<int>(c.type) << " " << c.score << " " << c.vehicle;
    }
}

TEST_F(ProgressTest, MissionUnlocksItsRewardAtTheTargetAndKeepsCounting) {
    flow();
    // Needs three launches above 5000. The third one unlocks VEHICLE4; the fourth still raises the
    // count, so the text reads 4/3 and is not capped at the target.
    UnlockMission m = mission(MissionType::Score, 5000, 3, SHOP_TYPE::VEHICLE, 4);
    EXPECT_EQ(m.prefKey(), "UnlockMission:VEHICLE:4");
    EXPECT_EQ(m.itemString(), "VEHICLE4");
    EXPECT_EQ(m.toString(), "Score more than 5000 points 3 times (0/3)");
    m.AddUnlock(6000, false);
    m.AddUnlock(6000, false);
    EXPECT_FALSE(m.hasItemUnlocked());
    EXPECT_FALSE(m.doneMission());
    m.AddUnlock(6000, false);
    EXPECT_TRUE(m.hasItemUnlocked());
    EXPECT_TRUE(m.doneMission());
    EXPECT_EQ(m.toString(), "Score more than 5000 points 3 times (3/3)");
    m.AddUnlock(6000, false);
    EXPECT_EQ(m.toString(), "Score more than 5000 points 3 times (4/3)");
    // The number of counted launches is what is stored; the target is not part of it.
    EXPECT_EQ(Prefs::getInt("UnlockMission:VEHICLE:4"), 4);
    // VEHICLE4 is listed once although a launch was counted after the unlock. The other two are
    // what a fresh installation owns.
    EXPECT_EQ(store()->listShopItemOwned(), (std::vector<std::string>{"LEVEL0", "DOLL0", "VEHICLE4"}));

    UnlockMission v = mission(MissionType::ScoreWithVehicle, 100, 2, SHOP_TYPE::DOLL, 2);
    EXPECT_EQ(v.toString(), "Score more than 100 points on a vehicle 2 times (0/2)");
    EXPECT_EQ(UnlockMission{}.toString(), "No Data");
}

// Unlock() counts directly, without the score test of AddUnlock(). The target of 2 is reached in
// the second of four calls; paying in the later ones too would give 1500 coins instead of 500.
// Coins are not an item that can be owned, so hasItemUnlocked() stays false, and doneMission() is
// the one to ask whether such a mission is finished.
TEST_F(ProgressTest, CoinMissionPaysOnceAndIsNeverOwned) {
    emptyFlow();
    UnlockMission m = mission(MissionType::Score, 10, 2, SHOP_TYPE::COIN, 500);
    for (int i = 0; i < 4; ++i) m.Unlock();
    EXPECT_EQ(store()->Coin(), 500);
    EXPECT_FALSE(m.hasItemUnlocked());
    EXPECT_TRUE(m.doneMission());
}

TEST_F(ProgressTest, MissionFieldReadsFromTemplateJson) {
    UnlockMission m;
    std::string err;
    // Both enums are stored as numbers: missionType 2 is ScoreWithVehicle and unlockType 3 is
    // PROP. Renumbering either enum would change the meaning of existing templates.
    ASSERT_TRUE(unlockMissionFromJson(
        m, Json::parse(R"({"missionType":2,"amount":8000,"requireTime":3,"unlockType":3,"unlockSID":3})"), err));
    EXPECT_EQ(m, mission(MissionType::ScoreWithVehicle, 8000, 3, SHOP_TYPE::PROP, 3));
    EXPECT_EQ(unlockMissionToJson(m)["unlockSID"], 3);
    // Covers unknown enum numbers, a fraction, a list instead of an object, and whole numbers that
    // do not fit an int32_t. The last one is the largest unsigned 64-bit value, which a careless
    // narrowing would turn into -1.
    for (const char* bad : {R"({"missionType":7})", R"({"unlockType":9})", R"({"amount":1.5})", R"([1,2])",
                            R"({"amount":99999999999})",
                            R"({"unlockSID":18446744073709551615})"}) {
        // Reading is all or nothing: a failed call must leave the mission it was given as it was.
        UnlockMission keep = m;
        EXPECT_FALSE(unlockMissionFromJson(keep, Json::parse(bad), err)) << bad;
        EXPECT_EQ(keep, m) << bad;
    }
}

// ---- achievements ----

TEST_F(ProgressTest, AchievementProgressAndStates) {
    // The fields are id, target, reward and storage key. Progress is stored as one text,
    // amount:state, where state 0 is in progress, 1 is reached and 2 is collected.
    GameAchievement a{achievementId(ACHIEVEMENT::BONE_BREAKS), 5, 100, "Ach:test"};
    EXPECT_EQ(a.currentPlayingAmount(), 0);
    EXPECT_EQ(a.currentState(), 0);
    // 7 passes the target of 5, so the state moves to 1 in the same call. The amount is kept as 7,
    // not cut to 5.
    a.UpdateAchievement(7);
    EXPECT_EQ(Prefs::getString("Ach:test"), "7:1");
    a.UpdateAchievement(3);  // state 1 takes no more
    EXPECT_EQ(Prefs::getString("Ach:test"), "7:1");
    EXPECT_TRUE(a.TakeReward());
    EXPECT_EQ(Prefs::getString("Ach:test"), "7:2");
    EXPECT_FALSE(a.TakeReward());  // collected once only
    a.UpdateAchievement(3);
    EXPECT_EQ(Prefs::getString("Ach:test"), "7:2");
    EXPECT_EQ(store()->Coin(), 100);

    // A key of its own keeps this one apart from the collected achievement above, though both have
    // the same id.
    GameAchievement early{achievementId(ACHIEVEMENT::BONE_BREAKS), 50, 100, "Ach:early"};
    early.UpdateAchievement(3);
    EXPECT_FALSE(early.TakeReward());  // in progress: nothing to collect
    EXPECT_EQ(store()->Coin(), 100);
    EXPECT_EQ(Prefs::getString("Ach:early"), "3:0");
}

TEST_F(ProgressTest, MalformedAchievementTextsReadInPart) {
    struct Case {
        const char* stored;
        int64_t amount;
        int32_t state;
    };
    // The two halves are read separately, so one bad half does not spoil the other: 12:x keeps the
    // 12, and x:1 keeps the state. A state outside 0..2 reads as 0, as in 5:9. A second colon
    // spoils the state but not the amount. Blanks are ignored, and a negative amount is taken as
    // it stands.
    const Case cases[] = {
        {"12", 12, 0},        {"12:x", 12, 0},   {"x:1", 0, 1},     {"", 0, 0},
        {"5:9", 5, 0},        {"-3:2", -3, 2},   {":", 0, 0},       {"1:2:3", 1, 0},
        {" 40 : 1 ", 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::setString("Ach:bad", c.stored);
        GameAchievement a{achievementId(ACHIEVEMENT::FLIPS), 100, 10, "Ach:bad"};
        EXPECT_EQ(a.currentPlayingAmount(), c.amount);
        EXPECT_EQ(a.currentState(), c.state);
    }
    // The next write stores a well-formed text.
    Prefs::setString("Ach:bad", "oops");
    // oops reads as amount 0 and state 0, so adding 4 gives 4, short of the target of 100, and 4:0
    // is written.
    GameAchievement a{achievementId(ACHIEVEMENT::FLIPS), 100, 10, "Ach:bad"};
    a.UpdateAchievement(4);
    EXPECT_EQ(Prefs::getString("Ach:bad"), "4:0");
    Prefs::setInt("Ach:bad", 5);  // another kind reads as the default
    EXPECT_EQ(a.currentPlayingAmount(), 0);
}

TEST_F(ProgressTest, CollectingFeedsEarnedCoinsAndTiersStaySeparate) {
    GameFlowData* f = emptyFlow();
    // Two tiers of one achievement and one that counts earned coins. They share ids but not keys,
    // so each entry has its own progress.
    f->achievementPool = {
        GameAchievement{achievementId(ACHIEVEMENT::LAUNCHES), 1, 200, "Ach:l1"},
        GameAchievement{achievementId(ACHIEVEMENT::LAUNCHES), 10, 400, "Ach:l2"},
        GameAchievement{achievementId(ACHIEVEMENT::COINS_EARNED), 1000, 50, "Ach:c1"},
    };
    int updates = 0;
    Subscription s = f->OnAchievementUpdate.subscribe([&] { ++updates; });
    f->UpdateAchievement(ACHIEVEMENT::LAUNCHES, 1);
    EXPECT_EQ(f->achievementPool[0].currentState(), 1);
    EXPECT_EQ(f->achievementPool[1].currentState(), 0);
    // A lower bound on purpose: how many signals one update sends is not fixed here.
    EXPECT_GE(updates, 1);
    // Taking goes by id, so both launch tiers are asked, but the second stands at 1 of 10 and pays
    // nothing. The 200 coins paid by the first also count as earned, which moves the third entry
    // to 200 of 1000. CountComplete() then finds the one collected entry.
    f->TakeAchievement(achievementId(ACHIEVEMENT::LAUNCHES));
    EXPECT_EQ(store()->Coin(), 200);  // the tier still in progress pays nothing
    EXPECT_EQ(f->achievementPool[0].currentState(), 2);
    EXPECT_EQ(f->achievementPool[1].currentState(), 0);
    EXPECT_EQ(f->achievementPool[2].currentPlayingAmount(), 200);
    EXPECT_EQ(f->CountComplete(), 1);
    f->UpdateAchievement(ACHIEVEMENT::SCORE, 5);  // an id no entry has changes nothing
    EXPECT_EQ(Prefs::list().size(), 4u);  // Coin and three achievement texts
}

TEST_F(ProgressTest, AchievementDescriptions) {
    emptyFlow();
    struct Case {
        int32_t id;
        int32_t target;
        const char* detail;
    };
    // The id picks the sentence and the target fills in the number. Ids outside 0..8, here 9 and
    // -1, give the fixed test text instead of failing.
    const Case cases[] = {
        {0, 10, "Finish 10 launches"},       {2, 25, "Break 25 bones"},
        {4, 60, "Stay in the air for 60 seconds"}, {7, 5000, "Earn 5000 coins"},
        {8, 3, "Watch 3 videos"},           {9, 1, "Test Description"},
        {-1, 1, "Test Description"},
    };
    for (const Case& c : cases) {
        GameAchievement a{c.id, c.target, 0, "Ach:desc"};
        EXPECT_EQ(a.detailDesc(), c.detail) << c.id;
    }
}

// ---- UI rows ----

struct Row {
    // Keeps the parts of the row at hand, so a test can read back what the item wrote to them.
    AchievementItem* item;
    Label *desc, *button, *prize;
    UiSprite *icon, *buttonSprite, *bar;
    Button* col;
};

// Builds by hand the object tree the item expects and connects its fields. Sprite and Button sit
// on the same object, as the item changes the look and the touchability of one button.
Row makeRow() {
    GameObject* root = createObject("Row");
    auto child = [&](const char* name) {
        GameObject* g = createObject(name);
        g->transform()->setParent(root->transform(), false);
        g->addComponent<Widget>();
        return g;
    };
    Row r{};
    r.desc = child("Desc")->addComponent<Label>();
    r.button = child("ButtonLabel")->addComponent<Label>();
    r.prize = child("Prize")->addComponent<Label>();
    r.icon = child("Icon")->addComponent<UiSprite>();
    GameObject* btn = child("Button");
    r.buttonSprite = btn->addComponent<UiSprite>();
    r.col = btn->addComponent<Button>();
    r.bar = child("Bar")->addComponent<UiSprite>();
    r.item = root->addComponent<AchievementItem>();
    r.item->lbDesc = r.desc;
    r.item->lbButton = r.button;
    r.item->lbPrize = r.prize;
    r.item->sprIcon = r.icon;
    r.item->achiButton = r.buttonSprite;
    r.item->buttonCol = r.col;
    r.item->prog = r.bar;
    // A scale other than 1, so that the row test can see SetItem() set it back to 1.
    root->transform()->setLocalScale(Vec3(0.2f, 0.2f, 1));
    return r;
}

TEST_F(ProgressTest, AchievementRowShowsStateAndProgress) {
    emptyFlow();
    struct Case {
        const char* stored;
        int32_t target;
        const char* label;
        const char* sprite;
        bool touchable;
        float width;
    };
    // The full bar is 384 wide: 3 of 8 gives 384 * 3 / 8 = 144 and 1 of 3 gives 128. 12 of 10
    // stops at 384, and a target of 0 gives a full bar instead of a division by zero. The label
    // follows the stored state, not the amount: 12 of 10 reads Collect in state 1 and Completed in
    // state 2, and just state 1 can be touched.
    const Case cases[] = {
        {"0:0", 10, "0/10", "btn_xam", false, 0},
        {"3:0", 8, "3/8", "btn_xam", false, 144},
        {"1:0", 3, "1/3", "btn_xam", false, 128},
        {"12:1", 10, "Collect", "btn_xanh_duong", true, 384},
        {"12:2", 10, "Completed", "btn_xanh", false, 384},
        {"5:0", 0, "5/0", "btn_xam", false, 384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Stored before SetItem(), which takes amount and state from this text when it fills the
        // row.
        Prefs::setString("Ach:row", c.stored);
        Row r = makeRow();
        r.item->SetItem(GameAchievement{achievementId(ACHIEVEMENT::FLIPS), c.target, 150, "Ach:row"});
        EXPECT_EQ(r.item->id, achievementId(ACHIEVEMENT::FLIPS));
        EXPECT_EQ(r.button->text, c.label);
        EXPECT_EQ(r.buttonSprite->sprite, c.sprite);
        EXPECT_EQ(r.col->touchable, c.touchable);
        EXPECT_FLOAT_EQ(r.bar->width(), c.width);
        EXPECT_EQ(r.prize->text, "150");
        EXPECT_EQ(r.icon->sprite, "achie5");
        EXPECT_EQ(r.item->transform()->localScale(), Vec3(1, 1, 1));
    }
}

TEST_F(ProgressTest, TakingAPrizeCollectsThatRowOnly) {
    // Both tiers have the same id and both are reached by the 10 flips. The click must pay the 150
    // of the tier shown in the row and leave the other at state 1 with its 300 still to collect,
    // so the row has to work on its own entry and not on the id.
    GameFlowData* f = emptyFlow();
    f->achievementPool = {GameAchievement{achievementId(ACHIEVEMENT::FLIPS), 5, 150, "Ach:f1"},
                          GameAchievement{achievementId(ACHIEVEMENT::FLIPS), 6, 300, "Ach:f2"}};
    f->UpdateAchievement(ACHIEVEMENT::FLIPS, 10);  // both reached
    Row r = makeRow();
    r.item->SetItem(f->achievementPool[0]);
    r.col->click();
    EXPECT_EQ(store()->Coin(), 150);
    EXPECT_EQ(f->achievementPool[0].currentState(), 2);
    EXPECT_EQ(f->achievementPool[1].currentState(), 1);
    EXPECT_EQ(r.button->text, "Completed");
    EXPECT_EQ(r.buttonSprite->sprite, "btn_xanh");
    EXPECT_FALSE(r.col->touchable);
    r.col->click();  // untouchable now
    // This call goes past the button, so touchable cannot stop it; the stored state 2 has to.
    r.item->TakePrize();  // and a repeated take pays nothing
    EXPECT_EQ(store()->Coin(), 150);
}

// Sets up a panel with its parts, and a flow that knows exactly one doll, id 3, and one level, id
// 6, so the reward lines can be foretold.
class PanelTest : public ProgressTest {
protected:
    PanelMission* panel = nullptr;
    TweenPosition* tween = nullptr;
    Label *desc = nullptr, *reward = nullptr;
    GameObject* tick = nullptr;

    void SetUp() override {
        // The base fixture has to be ready first, as emptyFlow() and the objects below build on
        // it.
        ProgressTest::SetUp();
        GameFlowData* f = emptyFlow();
        CatalogueItem doll;
        doll.type = SHOP_TYPE::DOLL;
        doll.id = 3;
        doll.itemName = "Daredevil";
        f->dollPoolPrefab = {doll};
        CatalogueLevel lv;
        lv.levelID = 6;
        lv.levelName = "Mine Shaft";
        f->levelList = {lv};
        GameObject* g = createObject("PanelMission");
        // The panel waits at y 300 and slides to y 0 in half a second; the frame counts in the
        // tests rest on these numbers.
        tween = ui::addTweenPosition(g, Vec3(0, 300, 0), Vec3(0, 0, 0), 0.5f);
        desc = createObject("Desc")->addComponent<Label>();
        reward = createObject("Reward")->addComponent<Label>();
        tick = createObject("Tick");
        panel = g->addComponent<PanelMission>();
        // The fields are connected by hand before the first frame is run.
        panel->tweener = tween;
        panel->lbDesc = desc;
        panel->lbReward = reward;
        panel->tickicon = tick;
    }
    void frames(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame. Without it, a product that comes out just
        // below a whole number would lose a frame.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) World::get().frame(1.0 / 60);
    }
};

TEST_F(PanelTest, RewardLineByKind) {
    struct Case {
        SHOP_TYPE type;
        int32_t sid;
        const char* text;
    };
    // Doll names come from the item pool and level names from the level list. An id that is not
    // found, such as doll 9, leaves the name empty. For coins the number is the amount itself. The
    // level line has a blank after the colon and the others do not, so the texts must match to the
    // letter.
    const Case cases[] = {
        {SHOP_TYPE::DOLL, 3, "Reward:Daredevil"},
        {SHOP_TYPE::DOLL, 9, "Reward:"},
        {SHOP_TYPE::LEVEL, 6, "Reward: Mine Shaft"},
        {SHOP_TYPE::COIN, 2000, "Reward:2000 coins"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanelMission::rewardText(mission(MissionType::Score, 1, 1, c.type, c.sid)), c.text);
}

TEST_F(PanelTest, ShowsTheMissionSlidesInThenOut) {
    UnlockMission m = mission(MissionType::Score, 5000, 3, SHOP_TYPE::DOLL, 3);
    // Frames pass before the first mission is shown, to make sure the tween does not start by
    // itself.
    frames(0.1);
    EXPECT_FALSE(tween->isPlaying());
    panel->ShowMission(m);
    EXPECT_EQ(desc->text, "Score more than 5000 points 3 times (0/3)");
    EXPECT_EQ(reward->text, "Reward:Daredevil");
    EXPECT_FALSE(tick->activeSelf());
    // The colour parts are floats from 0 to 1, so they are scaled to 255 and compared with a
    // tolerance.
    EXPECT_NEAR(reward->color.r * 255, 50, 0.01);
    EXPECT_NEAR(reward->color.g * 255, 50, 0.01);
    // Counted from ShowMission(): the panel is in at 0.5 s, starts to leave at 3.0 s and is gone
    // at 3.5 s. The three position checks fall at 0.6, 2.6 and 3.8 s, clear of these moments.
    frames(0.6);  // slid in
    EXPECT_NEAR(panel->transform()->localPosition().y, 0, 1e-3);
    frames(2.0);  // still shown
    EXPECT_NEAR(panel->transform()->localPosition().y, 0, 1e-3);
    frames(1.2);  // 2.5 s after the slide-in ended, it slides out
    EXPECT_NEAR(panel->transform()->localPosition().y, 300, 1e-3);

    // Three counts reach the target, so showing the same mission again switches on the tick and
    // gives the reward line its other colour.
    for (int i = 0; i < 3; ++i) m.Unlock();
    panel->ShowMission(m);
    EXPECT_TRUE(tick->activeSelf());
    EXPECT_NEAR(reward->color.g * 255, 187, 0.01);
    EXPECT_NEAR(reward->color.b * 255, 143, 0.01);
}

TEST_F(PanelTest, ShowingAgainCancelsAPendingSlideOut) {
    UnlockMission m = mission(MissionType::Score, 5000, 3, SHOP_TYPE::DOLL, 3);
    panel->ShowMission(m);
    // Stops half a second before the first slide-out is due at 3.0 s.
    frames(2.5);  // in, and the slide-out pending
    panel->ShowMission(m);
    // Ends 3.5 s after the first call. Had the old slide-out stayed pending, the panel would be
    // back at y 300 by now instead of at 0.
    frames(1.0);  // the old slide-out would have started by now
    EXPECT_NEAR(panel->transform()->localPosition().y, 0, 1e-3);
    panel->ShowMission(UnlockMission{});  // a None mission shows nothing
    // The text of the earlier mission is still there, so the call returned without touching the
    // labels.
    EXPECT_EQ(desc->text, "Score more than 5000 points 3 times (0/3)");
}

}  // namespace
}  // namespace td::testing_progress
