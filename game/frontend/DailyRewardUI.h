#pragma once
// The daily login reward: on the first menu visit of a new local day a row of six day
// tiles offers that day's coins, single or doubled after a rewarded advert. Finding it due
// also adds a lucky spin and resets the day's rewarded level plays. The stored
// "DailyReward" record (year:month:day:order) holds the last collection.
#include <cstdint>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"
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

    static void reflect(TypeBuilder<LoginItem>& t);
    void setItem(int32_t coin, int32_t day, int32_t today);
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

    static void reflect(TypeBuilder<DailyRewardUI>& t);
    void uiActions(UiActionTable& table) override;

    void start() override;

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
    bool due_ = false;
};

}  // namespace td
