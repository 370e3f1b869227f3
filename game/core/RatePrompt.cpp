/*
 * Counts ended launches and decides when the rating dialog may open. CheckShowRate only marks that
 * it is the dialog's turn; update then waits until the results stop counting and opens it, or
 * gives the turn up when the game leaves POSTGAME. Storing an answer makes later calls to
 * CheckShowRate return at once.
 */
#include "game/core/RatePrompt.h"

#include "engine/platform/Prefs.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/ads/VelmaroBridge.h"
#include "game/core/EndgameUIController.h"
#include "game/core/GameController.h"
#include "game/core/UiLink.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/shared/ProgressLink.h"

namespace td {

TD_REGISTER_COMPONENT(RatePrompt)

void RatePrompt::reflect(TypeBuilder<RatePrompt>& t) {
    t.field("rateDialog", &RatePrompt::rateDialog).required().field("rateText", &RatePrompt::rateText).required();
}

int32_t RatePrompt::RateTheGame() { return progress_link::rateTheGame(); }
void RatePrompt::setRateTheGame(int32_t v) { progress_link::setRateTheGame(v); }

void RatePrompt::CheckShowRate() {
    if (RateTheGame() != 0) return;
    ++playCount;
    // Never straight after an advert (nor under one): the question waits for the next end.
    if (playCount >= 5 && HouseAdPresenter::secondsSinceFullScreen() < kQuietAfterAdvert) {
        // With 4 kept, the next end counts to 5 and tries again.
        playCount = 4;
        return;
    }
    if (playCount >= 5) {
        playCount = 0;
        waiting_ = true;
    }
}

void RatePrompt::update() {
    if (!waiting_) return;
    GameController* gc = GameController::instance;
    if (!gc || gc->State() != GAMESTATE::POSTGAME) {
        // The results closed before they finished: the question waits for the next end.
        waiting_ = false;
        // CheckShowRate had already set the count to 0, which would cost five more ends; 4 makes
        // it one.
        playCount = 4;
        return;
    }
    auto* results = findObjectOfType<EndgameUIController>();
    // If no results screen is found, the dialog opens without waiting.
    if (results && results->counting) return;
    waiting_ = false;
    open();
}

void RatePrompt::open() {
    ui_link::show(rateDialog.get(), true);
    ui_link::setText(rateText.get(),
                     langText(AnalyticsManager::RateType() == 0 ? langkey::ratequestion : langkey::rateforcoins));
}

void RatePrompt::RateNow() {
    // The answer and the coins it brings are stored together.
    Prefs::Transaction tx;
    setRateTheGame(1);
    const bool forCoins = AnalyticsManager::RateType() == 1;
    if (forCoins) progress_link::addCoin(20000);
    tx.commit();
    // Comes after the commit, so the answer and the coins are already stored whatever the bridge
    // call does.
    if (forCoins) {
        if (VelmaroBridge::instance) VelmaroBridge::instance->RateGame();
    }
    ui_link::show(rateDialog.get(), false);
}

void RatePrompt::uiActions(UiActionTable& t) {
    t.add("RateNow", [this] { RateNow(); }).add("RateLater", [this] { RateLater(); }).add("NeverRate", [this] {
        NeverRate();
    });
}

void RatePrompt::RateLater() { ui_link::show(rateDialog.get(), false); }

void RatePrompt::NeverRate() {
    // The same 1 as in RateNow: the value says that the question is settled, not how.
    setRateTheGame(1);
    ui_link::show(rateDialog.get(), false);
}

}  // namespace td
