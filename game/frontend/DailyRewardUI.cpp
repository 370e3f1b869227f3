/*
 * Offers one login reward per calendar day and pays it once, either plain or doubled after an
 * advert. start() gathers the amounts and tiles and then calls CheckDaily(), which compares the
 * stored record with today and sets due_ and checkOrder. Those two fields steer the rest: the
 * panel shows either collect buttons or a countdown, and payReward() refuses to pay unless due_
 * holds. Paying writes today's date and the order into the record, from which the next due day and
 * the countdown are worked out.
 */
#include "game/frontend/DailyRewardUI.h"

#include "engine/base/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiSprite.h"
#include "game/ads/ApplovinBridge.h"
#include "game/frontend/FrontClock.h"
#include "game/frontend/FrontendRules.h"
#include "game/progress/Catalogue.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/UiSounds.h"

namespace td {

TD_REGISTER_COMPONENT(LoginItem)
TD_REGISTER_COMPONENT(DailyRewardUI)

void LoginItem::reflect(TypeBuilder<LoginItem>& t) {
    t.field("lbDay", &LoginItem::lbDay).field("lbCoin", &LoginItem::lbCoin).field("sprName", &LoginItem::sprName).field("menu", &LoginItem::menu)
        .field("done", &LoginItem::done)
        .field("todaySprite", &LoginItem::todaySprite)
        .field("otherSprite", &LoginItem::otherSprite);
}

void LoginItem::setItem(int32_t coin, int32_t day, int32_t today) {
    // Days count from 0 but are shown from 1, so day 2 is labelled with 3, while today's tile
    // shows the word for today. A today value of -1 matches no tile, so they all get the ordinary
    // look.
    if (Label* l = lbDay.get())
        l->setText(day == today ? langText(langkey::today) : langText(langkey::day) + " " + std::to_string(day + 1));
    if (Label* l = lbCoin.get()) l->setText("+" + std::to_string(coin));
    if (UiSprite* s = sprName.get()) s->setSprite(day == today ? todaySprite : otherSprite);
}

void LoginItem::setCollectable(bool on) {
    if (auto* b = getComponent<Button>()) b->setTouchable(on);
}

void LoginItem::setDone(bool on) {
    if (GameObject* g = done.get()) g->setActive(on);
}

void LoginItem::ClickItem() {
    // The tile passes no day of its own: the menu pays the order it has worked out, whichever tile
    // was tapped.
    if (DailyRewardUI* m = menu.get()) m->CollectReward();
}

// ---------------- DailyRewardUI ----------------

void DailyRewardUI::reflect(TypeBuilder<DailyRewardUI>& t) {
    t.field("loginRewardPanel", &DailyRewardUI::loginRewardPanel)
        .field("tiles", &DailyRewardUI::tiles)
        .field("listReward", &DailyRewardUI::listReward)
        .field("checkOrder", &DailyRewardUI::checkOrder)
        .field("checkCoin", &DailyRewardUI::checkCoin)
        .field("loadTable", &DailyRewardUI::loadTable)
        .field("collectButtons", &DailyRewardUI::collectButtons)
        .field("nextReward", &DailyRewardUI::nextReward)
        .field("lbNextReward", &DailyRewardUI::lbNextReward);
}

void DailyRewardUI::uiActions(UiActionTable& table) {
    table.add("CollectDaily", [this] { CollectReward(); })
        .add("CollectDailyX2", [this] { CollectX2Reward(); })
        .add("CloseDaily", [this] { HideDailyPanel(); })
        .add("OpenGift", [this] { OpenGift(); });
}

void DailyRewardUI::start() {
    if (loadTable) {
        // If the file cannot be loaded, the amounts set in the scene stay in use.
        if (auto amounts = front::loadDailyAmounts(Catalogue::defaultDir() / "daily.json")) listReward = *amounts;
    }
    if (GameObject* parent = tiles.get()) {
        // Cleared so that a repeated start does not list tiles twice. Child order matters: the
        // tile at position d shows listReward[d].
        listLoginItem.clear();
        for (Transform* c : parent->transform()->children())
            if (auto* item = c->gameObject()->getComponent<LoginItem>()) {
                // The tiles' buttons name "CollectDaily": any tile collects today's reward.
                item->menu.reset(this);
                listLoginItem.emplace_back(item);
            }
    }
    // This comes last because it may open the panel straight away, which needs both the amounts
    // and the tiles.
    CheckDaily();
}

// The stored record; one that does not parse cannot say when the last reward was taken,
// so it counts as a fresh installation.
DailyRewardRecord DailyRewardUI::storedRecord(const PlayerPersistentData& data, bool report) {
    bool malformed = false;
    DailyRewardRecord stored = DailyRewardRecord::parse(data.DailyReward(), &malformed);
    if (!malformed) return stored;
    // Logging is optional because showState() reads the record on each frame of the countdown and
    // would repeat the message each time.
    if (report) log::error("DailyReward record \"" + data.DailyReward() + "\" is malformed; treated as a fresh installation");
    return DailyRewardRecord{};
}

bool DailyRewardUI::CheckDaily() {
    // Cleared first, so each early return below leaves nothing due.
    due_ = false;
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    // The table must hold exactly kDailyDays amounts; with any other length no reward is offered.
    if (!data || listReward.size() != static_cast<size_t>(front::kDailyDays)) return false;
    const LocalDate today = FrontClock::today();
    std::optional<int32_t> order = front::dailyOrderDue(storedRecord(*data, true), today);
    if (!order) return false;
    due_ = true;
    // Set before the panel is shown, since ShowDailyLoginReward() uses it to pick the amount.
    checkOrder = *order;
    // The spin is granted when the reward is found to be due, not when it is collected, so closing
    // the panel does not lose it.
    grantOncePerDay(*data, today);
    // A return from a level opens the level list: the reward waits for the menu's own
    // panel or the daily button, instead of covering the list.
    GameFlowData* flow = GameFlowData::instance();
    if (!(flow && flow->loadLevelsList)) ShowDailyLoginReward();
    return true;
}

void DailyRewardUI::grantOncePerDay(PlayerPersistentData& data, const LocalDate& today) {
    // The parts are not padded with zeros. That is enough because the key is only compared for
    // equality, never sorted.
    const std::string day = std::to_string(today.year) + ":" + std::to_string(today.month) + ":" + std::to_string(today.day);
    if (Prefs::getString(kSpinGrantKey, "") == day) return;
    // The counter reset, the spin and the day key are committed together, so the spin is not
    // stored without the key that stops a second grant.
    Prefs::Transaction tx;
    data.setRewardedLevelPlayToday(0);
    data.addSpin(1);
    Prefs::setString(kSpinGrantKey, day);
    tx.commit();
}

void DailyRewardUI::ShowDailyLoginReward() {
    if (!due_) {
        // Collected (or not yet due): the tiles as they stand, the time until the next one.
        if (PlayerPersistentData* data = PlayerPersistentData::ensure()) {
            const DailyRewardRecord r = storedRecord(*data, false);
            // If the last collection was today its tile is the one to mark; otherwise -1 marks
            // none.
            const bool today = LocalDate{r.year, r.month, r.day} == FrontClock::today();
            checkOrder = today ? r.order : -1;
        }
    }
    // Guards the index on the next line. An order outside the table leaves the panel as it was.
    if (due_ && (checkOrder < 0 || checkOrder >= static_cast<int32_t>(listReward.size()))) return;
    checkCoin = due_ ? listReward[static_cast<size_t>(checkOrder)] : 0;
    // Stops at the shorter of the two lists, so a surplus tile or amount is ignored.
    for (size_t d = 0; d < listLoginItem.size() && d < listReward.size(); ++d)
        if (LoginItem* item = listLoginItem[d].get()) {
            item->setItem(listReward[d], static_cast<int32_t>(d), checkOrder);
            item->setCollectable(due_);
            // The mark appears only after collecting: with order 2 collected today, the third tile
            // alone carries it. While a reward is due no tile does.
            item->setDone(!due_ && static_cast<int32_t>(d) == checkOrder);
        }
    // A value no countdown shows, so showState() is sure to write the label anew.
    shownLeft_ = -1;
    showState();
    ui::setShown(loginRewardPanel.get(), true);
}

void DailyRewardUI::showState() {
    // The collect buttons and the countdown exclude each other, both following due_.
    for (const auto& b : collectButtons)
        if (GameObject* g = b.get()) g->setActive(due_);
    if (GameObject* g = nextReward.get()) g->setActive(!due_);
    if (due_) return;
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    const DailyRewardRecord r = storedRecord(*data, false);
    // 0 once the day after the last collection has begun (the next reward is due).
    const LocalDate last{r.year, r.month, r.day};
    const int64_t left = FrontClock::secondsUntil(FrontClock::nextDay(last));
    // Called on each frame, but the text is rebuilt only when the number of seconds has changed.
    if (left == shownLeft_) return;
    shownLeft_ = left;
    if (Label* l = lbNextReward.get()) l->setText(langText(langkey::nextrewardin) + " " + front::hoursMinutesSeconds(left));
}

void DailyRewardUI::update() {
    if (!loginRewardPanel || !loginRewardPanel->activeInHierarchy() || due_) return;
    showState();
    // Midnight came while the panel was open: the next reward is due now.
    if (shownLeft_ == 0) {
        // Reset so that, if the check finds nothing due yet, the next frame reads 0 again and
        // repeats it.
        shownLeft_ = -1;
        // CheckDaily() does not open the panel while the level list is requested, but here it is
        // already open and must be redrawn with its collect buttons.
        if (CheckDaily()) ShowDailyLoginReward();
    }
}

void DailyRewardUI::payReward(int32_t multiplier) {
    // Widened to 64 bits before multiplying, so doubling a large amount cannot overflow.
    const int64_t coins = static_cast<int64_t>(checkCoin) * multiplier;
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (!data) return;
    const LocalDate today = FrontClock::today();
    // Nothing is due: the panel shows the time until the next reward and stays.
    if (!due_) return;
    // Collected once a day: a late advert finds today's record and pays nothing.
    if (!front::dailyOrderDue(storedRecord(*data, false), today)) {
        log::info("Daily reward already collected today; nothing paid");
        due_ = false;
        HideDailyPanel();
        return;
    }
    // Cleared before paying, so a second tap or a late advert returns at the check above.
    due_ = false;
    {
        // The coins and the record of their collection together.
        Prefs::Transaction tx;
        data->addCoin(coins);
        // The order is stored with the date because the next order and the done mark are both
        // derived from it.
        data->setDailyRewardRecord(DailyRewardRecord{today.year, today.month, today.day, checkOrder});
        tx.commit();
    }
    UiSounds::play("coin");
    HideDailyPanel();
}

void DailyRewardUI::CollectReward() { payReward(1); }

void DailyRewardUI::CollectX2Reward() {
    // Tested here so no advert starts for nothing, and again in payReward(), because the plain
    // reward may be collected before the advert ends. An amount of 50 pays 100 this way.
    if (!due_ || !ApplovinBridge::instance) return;
    Ref<DailyRewardUI> self(this);
    ApplovinBridge::instance->ShowRewarAdsApplovin([self] {
        if (DailyRewardUI* d = self.get()) d->payReward(2);
    });
}

// Closing leaves due_ as it is, so an uncollected reward is still offered when the panel is opened
// again.
void DailyRewardUI::HideDailyPanel() { ui::setShown(loginRewardPanel.get(), false); }

}  // namespace td
