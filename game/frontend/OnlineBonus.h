#pragma once
// The online bonus: every five minutes of real time a coin bonus (1000 to 4999) ripens;
// the menu counts down, then offers it single or doubled after a rewarded advert. The
// controller keeps the period for the whole run (across scenes, never stored); the menu's
// OnlineBonusUI is its display and panel.
#include <cstdint>

#include "engine/base/Reflect.h"
#include "engine/base/Routine.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"

namespace td {

class Label;
class Tween;

class OnlineBonusController : public Component {
    TD_COMPONENT(OnlineBonusController, Component)
public:
    static inline OnlineBonusController* instance = nullptr;
    float lastTimeGetReward = 0;
    float rewardDuration = 300;
    int32_t nextReward = 1000;

    static void reflect(TypeBuilder<OnlineBonusController>& t);
    // The live controller, made (kept across loads) when there is none.
    static OnlineBonusController* ensure();

    void awake() override;
    void onDestroy() override { releaseInstance(this, instance); }

    float GetTimeLeft() const;
    bool canGetReward() const;
    void CreateNewReward();
};

class OnlineBonusUI : public Component, public UiScreenController {
    TD_COMPONENT(OnlineBonusUI, Component)
public:
    Ref<GameObject> panelOnlineBonus;
    Ref<GameObject> panelMenu;
    Ref<Label> lbTime;
    Ref<Tween> lbTimeTween;
    Ref<Label> lbAmount;
    bool isCounting = false;

    static void reflect(TypeBuilder<OnlineBonusUI>& t);
    void uiActions(UiActionTable& table) override;

    void start() override;

    void ShowTime();
    void OpenPanelOnlineBonus();
    void TakeReward();
    void TakeRewardx2();
    void HidePanel();

    // Pays the period's bonus times `multiplier` and starts the next period; nothing while
    // the period runs (so a second tap or a late advert never pays twice).
    void take(int32_t multiplier);

private:
    Routine countDown();
};

}  // namespace td
