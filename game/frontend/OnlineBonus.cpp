/*
 * Pays a coin bonus each time a waiting period has run out. OnlineBonusController holds the start
 * of the period and the amount already drawn for it; OnlineBonusUI polls it ten times a second to
 * show the time left or the ready text. The panel opens only when the period is over, and taking
 * the bonus, single or doubled after an advert, pays the drawn amount and starts the next period.
 */
#include "game/frontend/OnlineBonus.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Label.h"
#include "engine/ui/Tween.h"
#include "game/ads/ApplovinBridge.h"
#include "game/frontend/FrontClock.h"
#include "game/frontend/FrontendRules.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/UiSounds.h"

namespace td {

TD_REGISTER_COMPONENT(OnlineBonusController)
TD_REGISTER_COMPONENT(OnlineBonusUI)

void OnlineBonusController::reflect(TypeBuilder<OnlineBonusController>& t) {
    t.field("lastTimeGetReward", &OnlineBonusController::lastTimeGetReward)
        .field("rewardDuration", &OnlineBonusController::rewardDuration)
        .field("nextReward", &OnlineBonusController::nextReward);
}

OnlineBonusController* OnlineBonusController::ensure() {
    if (instance) return instance;
    return createObject("OnlineBonusController")->addComponent<OnlineBonusController>();
}

void OnlineBonusController::awake() {
    // If another controller already holds the instance, this one stops before drawing a reward.
    if (!claimInstance(this, instance, true)) return;
    CreateNewReward();
}

float OnlineBonusController::GetTimeLeft() const {
    const double left = rewardDuration - (static_cast<float>(FrontClock::sinceLaunch()) - lastTimeGetReward);
    // With a 600 s period begun at 100, a clock of 250 gives 450 left, and 900 gives -200, held at
    // 0. The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return static_cast<float>(std::clamp(left, 0.0, static_cast<double>(std::max(0.0f, rewardDuration))));
}

// "Now" is taken in the field's own precision, so a period that has just ended reads as ended.
bool OnlineBonusController::canGetReward() const {
    return static_cast<float>(FrontClock::sinceLaunch()) - lastTimeGetReward >= rewardDuration;
}

// Restarts the period and draws its amount in advance, so the panel can show exactly what will be
// paid.
void OnlineBonusController::CreateNewReward() {
    lastTimeGetReward = static_cast<float>(FrontClock::sinceLaunch());
    nextReward = Random::range(1000, 5000);
}

// ---------------- OnlineBonusUI ----------------

void OnlineBonusUI::reflect(TypeBuilder<OnlineBonusUI>& t) {
    t.field("panelOnlineBonus", &OnlineBonusUI::panelOnlineBonus)
        .field("panelMenu", &OnlineBonusUI::panelMenu)
        .field("lbTime", &OnlineBonusUI::lbTime)
        .field("lbTimeTween", &OnlineBonusUI::lbTimeTween)
        .field("lbAmount", &OnlineBonusUI::lbAmount)
        .field("isCounting", &OnlineBonusUI::isCounting);
}

void OnlineBonusUI::uiActions(UiActionTable& table) {
    table.add("OpenOnlineBonus", [this] { OpenPanelOnlineBonus(); })
        .add("TakeBonus", [this] { TakeReward(); })
        .add("TakeBonusX2", [this] { TakeRewardx2(); })
        .add("CloseBonus", [this] { HidePanel(); });
}

void OnlineBonusUI::start() {
    OnlineBonusController::ensure();
    // A panel hidden by its own dialog also brings the menu back, not just one closed through
    // HidePanel.
    if (GameObject* p = panelOnlineBonus.get())
        if (auto* d = p->getComponent<Dialog>())
            d->onHidden.subscribe(gameObject(), [this] { ui::setShown(panelMenu.get(), true); });
    startRoutine(countDown());
}

Routine OnlineBonusUI::countDown() {
    for (;;) {
        ShowTime();
        co_await realSeconds(0.1);
    }
}

void OnlineBonusUI::ShowTime() {
    OnlineBonusController* c = OnlineBonusController::instance;
    if (!c) return;
    // Fractions are cut, not rounded: 61.9 s left counts as 61.
    const int64_t s = static_cast<int64_t>(std::trunc(c->GetTimeLeft()));
    Label* l = lbTime.get();
    if (s <= 0) {
        if (l) l->setText(langText(langkey::bonusready));
        // isCounting makes the tween start once, on the change from counting to ready, and not at
        // each poll.
        if (isCounting) {
            isCounting = false;
            if (Tween* tw = lbTimeTween.get()) {
                tw->resetToBeginning();
                tw->playForward();
            }
        }
    } else {
        if (l) l->setText(front::minutesSeconds(s));
        isCounting = true;
    }
}

void OnlineBonusUI::OpenPanelOnlineBonus() {
    OnlineBonusController* c = OnlineBonusController::instance;
    if (!c || !c->canGetReward()) return;
    ui::setShown(panelMenu.get(), false);
    ui::setShown(panelOnlineBonus.get(), true);
    if (Label* l = lbAmount.get()) l->setText(langText(langkey::youreceive) + std::to_string(c->nextReward));
}

void OnlineBonusUI::take(int32_t multiplier) {
    OnlineBonusController* c = OnlineBonusController::instance;
    // A second tap, or an advert finishing after the bonus was taken, pays nothing.
    if (!c || !c->canGetReward()) {
        log::info("Online bonus not ready; nothing paid");
        return;
    }
    // Multiplied in 64 bits, and before CreateNewReward, which overwrites nextReward.
    if (PlayerPersistentData* data = PlayerPersistentData::ensure()) data->addCoin(static_cast<int64_t>(c->nextReward) * multiplier);
    UiSounds::play("coin");
    // Starting the new period is what makes canGetReward refuse a repeated claim.
    c->CreateNewReward();
    HidePanel();
    // Ends the ready animation, and ShowTime then puts the countdown back without waiting for the
    // next poll.
    if (Tween* tw = lbTimeTween.get()) {
        tw->resetToBeginning();
        tw->stop();
    }
    ShowTime();
}

void OnlineBonusUI::TakeReward() {
    take(1);
}

void OnlineBonusUI::TakeRewardx2() {
    if (!ApplovinBridge::instance) return;
    // The screen may be gone when the advert ends; then nothing is paid.
    Ref<OnlineBonusUI> self(this);
    ApplovinBridge::instance->ShowRewarAdsApplovin([self] {
        if (OnlineBonusUI* ui = self.get()) ui->take(2);
    });
}

void OnlineBonusUI::HidePanel() {
    ui::setShown(panelOnlineBonus.get(), false);
    ui::setShown(panelMenu.get(), true);
}

}  // namespace td
