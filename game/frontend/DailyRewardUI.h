#pragma once
// The daily login reward: on the first menu visit of a new local day a row of six day
// tiles offers that day's coins, single or doubled after a rewarded advert. Finding it due
// also adds a lucky spin and resets the day's rewarded level plays, once a day however
// often the menu starts (the day of that grant is stored). The stored "DailyReward" record
// (year:month:day:order) holds the last collection; the coins and the record are stored in
// one transaction. Opened once collected, the panel shows the time until the next reward
// and no Collect buttons. It does not pop up over the level list (a return from a level).
#include <cstdint>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"
#include "game/frontend/FrontClock.h"
#include "game/progress/PlayerPersistentData.h"

namespace td {

class Label;
class UiSprite;
class DailyRewardUI;

class LoginItem : public Component {
    TD_COMPONENT(LoginItem, Component)
public:
    Ref<Label> lbDay, lbCoin;
    Ref<UiSprite> sprName;
    Ref<DailyRewardUI> menu;
    // The tick on the tile collected today.
    Ref<GameObject> done;
    // The tile's background on today's reward and on the other days.
    std::string todaySprite = "btn_honfg";
    std::string otherSprite = "btn_xam";

    static void reflect(TypeBuilder<LoginItem>& t);
    void setItem(int32_t coin, int32_t day, int32_t today);
    // Whether a tap on the tile collects (only while a reward is due).
    void setCollectable(bool on);
    void setDone(bool on);
    // Any tile collects today's reward.
    void ClickItem();
};

class DailyRewardUI : public Component, public UiScreenController {
    TD_COMPONENT(DailyRewardUI, Component)
public:
    Ref<GameObject> loginRewardPanel;
    // The tiles' parent; its LoginItem children are the tiles in day order.
    Ref<GameObject> tiles;
    std::vector<Ref<LoginItem>> listLoginItem;
    std::vector<int32_t> listReward{300, 500, 800, 1200, 1600, 3000};
    int32_t checkOrder = 0;
    int32_t checkCoin = 0;
    // Loads listReward from content/catalogue/daily.json when it starts (tests clear it).
    bool loadTable = true;
    // The Collect and Collect x2 buttons, shown only while a reward is due.
    std::vector<Ref<GameObject>> collectButtons;
    // Shown once today's reward is collected: "Next reward in 05:12:09".
    Ref<GameObject> nextReward;
    Ref<Label> lbNextReward;

    // The day the due reward's spin was last granted ("2026:12:24").
    static constexpr const char* kSpinGrantKey = "DailySpinDay";

    static void reflect(TypeBuilder<DailyRewardUI>& t);
    void uiActions(UiActionTable& table) override;

    void start() override;
    void update() override;

    // Whether a reward is due today; if so shows it, resets the rewarded plays and adds a spin.
    bool CheckDaily();
    void ShowDailyLoginReward();
    void OpenGift() { ShowDailyLoginReward(); }
    void CollectReward();
    void CollectX2Reward();
    void HideDailyPanel();
    // A reward was found due and not collected yet.
    bool due() const { return due_; }
    // Pays today's coins times `multiplier` and records the collection, once a day (the
    // doubled take calls it with 2 when its advert completes).
    void payReward(int32_t multiplier);

private:
    static DailyRewardRecord storedRecord(const PlayerPersistentData& data, bool report);
    // The spin and the reset of the rewarded plays that a due reward brings, once a day.
    void grantOncePerDay(PlayerPersistentData& data, const LocalDate& today);
    void showState();
    bool due_ = false;
    int64_t shownLeft_ = -1;
};

}  // namespace td
