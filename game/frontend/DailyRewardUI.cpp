/*
 * Offers one login reward per local day and pays it into the player's data. start() loads the
 * amounts, links the tiles and runs CheckDaily(), which compares the stored record with
 * FrontClock's date, sets due_ and checkOrder and opens the panel. Tile taps and the panel's
 * buttons end in payReward(), directly or after an advert for the double take. It tests due_ and
 * the date again before paying, then stores the record from which the next day's order follows.
 */
#include "game/frontend/DailyRewardUI.h"

#include "engine/base/Log.h"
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
    t.field("lbDay", &LoginItem::lbDay).field("lbCoin", &LoginItem::lbCoin).field("sprName", &LoginItem::sprName).field("menu", &LoginItem::menu);
}

// Here day and today are zero-based places in the reward row, not dates: place 2 is shown as day
// 3, and the tile whose place equals today gets the other text and sprite.
void LoginItem::setItem(int32_t coin, int32_t day, int32_t today) {
    if (Label* l = lbDay.get())
        l->setText(day == today ? langText(langkey::today) : langText(langkey::day) + " " + std::to_string(day + 1));
    if (Label* l = lbCoin.get()) l->setText("+" + std::to_string(coin));
    if (UiSprite* s = sprName.get()) s->setSprite(day == today ? "btn_honfg" : "btn_xam");
}

void LoginItem::ClickItem() {
    if (DailyRewardUI* m = menu.get()) m->CollectReward();
}

// ---------------- DailyRewardUI ----------------

void DailyRewardUI::reflect(TypeBuilder<DailyRewardUI>& t) {
    t.field("loginRewardPanel", &DailyRewardUI::loginRewardPanel)
        .field("tiles", &DailyRewardUI::tiles)
        .field("listReward", &DailyRewardUI::listReward)
        .field("checkOrder", &DailyRewardUI::checkOrder)
        .field("checkCoin", &DailyRewardUI::checkCoin)
        .field("loadTable", &DailyRewardUI::loadTable);
}

void DailyRewardUI::uiActions(UiActionTable& table) {
    table.add("CollectDaily", [this] { CollectReward(); })
        .add("CollectDailyX2", [this] { CollectX2Reward(); })
        .add("CloseDaily", [this] { HideDailyPanel(); })
        .add("OpenGift", [this] { OpenGift(); });
}

void DailyRewardUI::start() {
    if (loadTable) {
        // When the file is unreadable or refused the optional is empty, and the amounts already in
        // listReward stay in use.
        if (auto amounts = front::loadDailyAmounts(Catalogue::defaultDir() / "daily.json")) listReward = *amounts;
    }
    if (GameObject* parent = tiles.get()) {
        // Emptied first so that a second start() does not list the tiles twice. A tile's place in
        // this list is also its index into listReward.
        listLoginItem.clear();
        for (Transform* c : parent->transform()->children())
            if (auto* item = c->gameObject()->getComponent<LoginItem>()) {
                // The tiles' buttons name "CollectDaily": any tile collects today's reward.
                item->menu.reset(this);
                listLoginItem.emplace_back(item);
            }
    }
    CheckDaily();
}

// The stored record; one that does not parse cannot say when the last reward was taken,
// so it counts as a fresh installation.
DailyRewardRecord DailyRewardUI::storedRecord(const PlayerPersistentData& data, bool report) {
    bool malformed = false;
    DailyRewardRecord stored = DailyRewardRecord::parse(data.DailyReward(), &malformed);
    if (!malformed) return stored;
    if (report) log::error("DailyReward record \"" + data.DailyReward() + "\" is malformed; treated as a fresh installation");
    return DailyRewardRecord{};
}

bool DailyRewardUI::CheckDaily() {
    due_ = false;
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    // The order due runs from 0 to kDailyDays - 1, so a list of another length could leave a day
    // without an amount; nothing is offered then.
    if (!data || listReward.size() != static_cast<size_t>(front::kDailyDays)) return false;
    std::optional<int32_t> order = front::dailyOrderDue(storedRecord(*data, true), FrontClock::today());
    if (!order) return false;
    due_ = true;
    // Must be set before the panel is shown, because ShowDailyLoginReward() takes checkCoin and
    // the marked tile from it.
    checkOrder = *order;
    ShowDailyLoginReward();
    data->setRewardedLevelPlayToday(0);
    data->setSpin(data->Spin() + 1);
    return true;
}

void DailyRewardUI::ShowDailyLoginReward() {
    if (checkOrder < 0 || checkOrder >= static_cast<int32_t>(listReward.size())) return;
    checkCoin = listReward[static_cast<size_t>(checkOrder)];
    for (size_t d = 0; d < listLoginItem.size() && d < listReward.size(); ++d)
        if (LoginItem* item = listLoginItem[d].get()) item->setItem(listReward[d], static_cast<int32_t>(d), checkOrder);
    ui::setShown(loginRewardPanel.get(), true);
}

void DailyRewardUI::payReward(int32_t multiplier) {
    // Widened before multiplying, so doubling a large amount cannot overflow 32 bits.
    const int64_t coins = static_cast<int64_t>(checkCoin) * multiplier;
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (!data) return;
    const LocalDate today = FrontClock::today();
    // Collected once a day: a second tap or a late advert finds today's record and pays nothing.
    if (!due_ || !front::dailyOrderDue(storedRecord(*data, false), today)) {
        if (due_) log::info("Daily reward already collected today; nothing paid");
        due_ = false;
        HideDailyPanel();
        return;
    }
    // Dropped before the coins are added, so a further call from here on pays nothing.
    due_ = false;
    data->addCoin(coins);
    UiSounds::play("coin");
    // The order is stored with the date: after order 2 the next offer is order 3, which is 1200
    // coins in the built-in list.
    data->setDailyRewardRecord(DailyRewardRecord{today.year, today.month, today.day, checkOrder});
    HideDailyPanel();
}

void DailyRewardUI::CollectReward() { payReward(1); }

void DailyRewardUI::CollectX2Reward() {
    if (!due_ || !ApplovinBridge::instance) return;
    // The advert finishes later, so the callback holds a Ref and tests it instead of relying on a
    // raw this.
    Ref<DailyRewardUI> self(this);
    ApplovinBridge::instance->ShowRewarAdsApplovin([self] {
        if (DailyRewardUI* d = self.get()) d->payReward(2);
    });
}

void DailyRewardUI::HideDailyPanel() { ui::setShown(loginRewardPanel.get(), false); }

}  // namespace td
