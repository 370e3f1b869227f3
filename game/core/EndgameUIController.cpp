/*
 * Settles a launch's results first and animates them afterwards. show() records the score, stores
 * the coins, fills targets_ and starts countUp(), which runs the labels up to those targets and
 * ends in showNextButtons(). After a replay reopen() takes the place of show(): it fills the
 * labels at once and goes straight to the same buttons. coinEarnedAmount, bestScore and doubled_
 * carry the outcome between these steps, and the doubling advert's callback pays from the first of
 * them.
 */
#include "game/core/EndgameUIController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Tween.h"
#include "game/ads/ApplovinBridge.h"
#include "game/core/CoinFlight.h"
#include "game/core/GameController.h"
#include "game/progress/LangKeys.h"
#include "game/progress/LangText.h"
#include "game/core/LaunchRecorder.h"
#include "game/core/ReplayShelf.h"
#include "game/core/SceneNavigator.h"
#include "game/objects/Level.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/progress/PanelMission.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/ShopCoinUI.h"
#include "game/progress/UiSounds.h"
#include "game/objects/LevelSource.h"

namespace td {

void EndgameUIController::reflect(TypeBuilder<EndgameUIController>& t) {
    t.field("damage", &EndgameUIController::damage)
        .field("air", &EndgameUIController::air)
        .field("flip", &EndgameUIController::flip)
        .field("bone", &EndgameUIController::bone)
        .field("vehicle", &EndgameUIController::vehicle)
        .field("dismember", &EndgameUIController::dismember)
        .field("coin", &EndgameUIController::coin)
        .field("moreCoin", &EndgameUIController::moreCoin)
        .field("lbLevelPrice", &EndgameUIController::lbLevelPrice)
        .field("coinExchangeRate", &EndgameUIController::coinExchangeRate)
        .field("highScoreExchangeRate", &EndgameUIController::highScoreExchangeRate)
        .field("scoreCeilValue", &EndgameUIController::scoreCeilValue)
        .field("timeRun", &EndgameUIController::timeRun)
        .field("x2Group", &EndgameUIController::x2Group)
        .field("x2Button", &EndgameUIController::x2Button)
        .field("highScoreBonus", &EndgameUIController::highScoreBonus)
        .field("bestLine", &EndgameUIController::bestLine)
        .field("buttonAgain", &EndgameUIController::buttonAgain)
        .field("buttonUnlock", &EndgameUIController::buttonUnlock)
        .field("buttonAdsTryMore", &EndgameUIController::buttonAdsTryMore)
        .field("replayButton", &EndgameUIController::replayButton)
        .field("tomenuButton", &EndgameUIController::tomenuButton)
        .field("toEditroButton", &EndgameUIController::toEditroButton)
        .field("grdButton", &EndgameUIController::grdButton)
        .field("total", &EndgameUIController::total)
        .field("replayButtons", &EndgameUIController::replayButtons)
        .field("clipNote", &EndgameUIController::clipNote)
        .field("clipNotePath", &EndgameUIController::clipNotePath)
        .field("clipNoteCaption", &EndgameUIController::clipNoteCaption);
}
TD_REGISTER_COMPONENT(EndgameUIController)

namespace {

// A launch that earns more coins than this may double them with a rewarded advert.
constexpr int32_t kDoublingAbove = 100;

void showObj(const Ref<GameObject>& g, bool on) {
    if (g) g->setActive(on);
}

Level* level() {
    GameController* gc = GameController::instance;
    return gc ? gc->currentLevel.get() : nullptr;
}

void setNumber(const Ref<Label>& l, int64_t v) {
    if (Label* label = l.get()) label->setText(std::to_string(v));
}

}  // namespace

// Divides, caps, then adds the best-score bonus, in that order, so the bonus is a share of the
// capped amount. With rate 30 and share 0.05, a total of 4567 gives 152 coins, and 159 as a new
// best.
int32_t EndgameUIController::coinsFor(int64_t total, bool best, float rate, float bonusShare, int32_t ceil,
                                      int32_t capBonus) {
    // The total as a 32-bit integer, as the coin arithmetic has always taken it.
    const int64_t clamped = std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max());
    // A rate that is zero, negative or not finite becomes 30, since dividing by zero or NaN leaves
    // nothing an integer can hold.
    const double r = std::isfinite(rate) && rate > 0 ? rate : 30.0;
    int64_t c = static_cast<int64_t>(std::trunc(static_cast<double>(clamped) / r));
    if (c < 0) c = 0;
    // Only an amount above the cap gets the extra: with a cap of 15000, exactly 15000 stays as it
    // is, while 15001 becomes 15000 plus capBonus.
    if (c > ceil) c = static_cast<int64_t>(ceil) + capBonus;
    if (best) {
        const double share = std::isfinite(bonusShare) ? bonusShare : 0.0;
        // At a share of 0.05 a capped 15500 earns 775 more, so a new best can pay beyond the cap.
        // A negative share still ends at one coin.
        int64_t bonus = static_cast<int64_t>(std::trunc(share * static_cast<double>(c)));
        // At least one coin for a new best (also when the launch earned none), else at most
        // doubling: the lower bound is tested first.
        if (bonus < 1) bonus = 1;
        else if (bonus > c) bonus = c;
        c += bonus;
    }
    return static_cast<int32_t>(std::min<int64_t>(c, std::numeric_limits<int32_t>::max()));
}

// Only totalscore decides the best score and the coins; the six part scores are just counted up on
// screen.
void EndgameUIController::show(int64_t totalscore, int64_t damagescore, int64_t airscore, int64_t flipscore,
                               int64_t bonescore, int64_t vehiclescore, int64_t dismemberscore) {
    Level* lv = level();
    showObj(replayButton, false);
    showObj(buttonAgain, false);
    showObj(tomenuButton, false);
    showObj(toEditroButton, false);
    showObj(buttonUnlock, false);
    showObj(buttonAdsTryMore, false);
    showObj(replayButtons, false);
    showObj(clipNote, false);
    if (Label* l = lbLevelPrice.get()) l->setText(std::to_string(lv ? lv->price : 0));
    showObj(x2Group, false);
    if (TweenAlpha* banner = highScoreBonus.get()) banner->gameObject()->setActive(false);
    showObj(bestLine, false);
    doubled_ = false;

    LevelSource* source = sceneLink<LevelSource>(*this);
    const LevelSource::Rules rules = source ? source->rules() : LevelSource::Rules{};
    int32_t c = 0;
    {
        // The best score and the launch's coins are stored together, now: the count-up
        // below only shows them.
        Prefs::Transaction tx;
        // Recorded before the coins are worked out, because whether this is a new best decides the
        // bonus.
        bestScore = source && source->recordScore(totalscore);
        // A new best keeps the launch's replay, to watch from the level list.
        if (bestScore)
            if (GameController* gc = GameController::instance)
                if (LaunchRecorder* rec = gc->recorder())
                    if (const ReplayRecord* r = rec->endedLaunch()) replay_shelf::keepBest(*r);
        // The random extra is drawn even when the cap is not reached, so the score does not change
        // how many numbers are taken from the random source here.
        c = coinsFor(totalscore, bestScore, coinExchangeRate, highScoreExchangeRate, scoreCeilValue,
                     Random::range(11, 1000));
        // Comes after coinsFor(), whose bonus would otherwise leave one coin for a new best on a
        // map that pays nothing. The best score itself stays recorded.
        if (!rules.paysCoins) c = 0;
        if (c > 0) PlayerPersistentData::ensure()->addCoin(c);
        tx.commit();
    }
    coinEarnedAmount = c;
    log::info("Results: " + std::to_string(c) + " coins paid" + (bestScore ? ", a new best score" : ""));
    // The balance already includes the coins, so the display is told to leave them out until
    // releaseCoinDisplay().
    if (ShopCoinUI* display = ShopCoinUI::instance) display->holdBack(c);

    setNumber(total, totalscore);
    // The doubling offer's amount reads right while the count-up runs too.
    if (Label* l = moreCoin.get()) l->setText("+" + std::to_string(c));
    // The order must match the label arrays in countUp() and reopen(): the six part scores first,
    // which reopen() compares as a block, then the coins at index 6.
    targets_ = {damagescore, airscore, flipscore, bonescore, vehiclescore, dismemberscore, c};
    for (const Ref<Label>* l : {&damage, &air, &flip, &bone, &vehicle, &dismember, &coin}) setNumber(*l, 0);
    if (cRunAnimated) stopRoutine(cRunAnimated);
    cRunAnimated = 0;
    if (lv && lv->specialUnlock.amount > 0 && !lv->specialUnlock.doneFromStart)
        if (GameController* gc = GameController::instance; gc && gc->pMission) gc->pMission->ShowMission(lv->specialUnlock);
    counting = true;
    cRunAnimated = startRoutine(countUp());
    // Only an amount the offer will stand for is offered while the lines count up: a smaller
    // one would be doubled by a quick tap before the offer is taken back.
    showObj(x2Group, c > kDoublingAbove);
}

// Runs the seven lines one after another, each for about timeRun seconds whatever its target, so a
// large score takes no longer than a small one.
Routine EndgameUIController::countUp() {
    const Ref<Label>* labels[] = {&damage, &air, &flip, &bone, &vehicle, &dismember, &coin};
    for (size_t i = 0; i < 7; ++i) {
        const double target = static_cast<double>(targets_[i]);
        double v = 0;
        const double run = timeRun > 0 && std::isfinite(timeRun) ? timeRun : 0.18;
        // One tick a line: the count-up's sound.
        UiSounds::play("count_tick", 0.6f);
        do {
            // With timeRun 0.5 and a physics step of 0.125 s, a target of 800 shows 200, 400, 600
            // and 800.
            const double step = Time::fixedDeltaTime() * target / run;
            // The bounds work for negative targets too and stop the value exactly on the target,
            // which the loop's equality test needs in order to end.
            v = std::clamp(v + step, std::min(v, target), std::max(v, target));
            setNumber(*labels[i], static_cast<int64_t>(std::trunc(v)));
            co_await nextPhysicsStep();
        } while (v != target);
    }
    // The launch's coins (paid when the results opened) fly into the coin display.
    releaseCoinDisplay();
    if (coinEarnedAmount > 0) {
        UiSounds::play("coin");
        // More coins fly for a bigger reward, up to 12: 159 coins send 4, and 900 or more send 12.
        if (Label* from = coin.get()) CoinFlight::launch(*from, std::min(12, 3 + coinEarnedAmount / 100));
    }
    co_await seconds(0.15f);
    if (coinEarnedAmount > kDoublingAbove) {
        if (Label* l = moreCoin.get()) l->setText("+" + std::to_string(coinEarnedAmount));
        showObj(x2Group, true);
        if (TweenScale* tw = x2Button.get()) {
            tw->resetToBeginning();
            tw->playForward();
        }
    } else {
        showObj(x2Group, false);
    }
    if (TweenAlpha* banner = highScoreBonus.get()) {
        if (bestScore) {
            banner->gameObject()->setActive(true);
            banner->setEnabled(true);
            banner->resetToBeginning();
            banner->playForward();
        } else {
            banner->setEnabled(false);
            banner->gameObject()->setActive(false);
        }
    }
    if (GameObject* line = bestLine.get()) {
        const LevelSource* from = sceneLink<LevelSource>(*this);
        // In this case the launch did not raise the stored best, so the source still gives the
        // score to beat. Without a source neither the banner nor this line appears.
        if (!bestScore && from) {
            if (Label* l = findLabel(line)) l->setText(langText(langkey::best) + ": " + std::to_string(from->bestScore()));
            line->setActive(true);
        } else {
            line->setActive(false);
        }
    }
    co_await seconds(0.1f);
    showNextButtons();
}

// Shared by the count-up and reopen(). Ownership is asked afresh, so a level bought since the
// results first opened gets the right buttons after a replay.
void EndgameUIController::showNextButtons() {
    const LevelSource* source = sceneLink<LevelSource>(*this);
    const LevelSource::Rules rules = source ? source->rules() : LevelSource::Rules{};
    showObj(tomenuButton, !rules.backToEditor);
    showObj(toEditroButton, rules.backToEditor);
    Level* lv = level();
    // Owned means that the rules allow no lock, there is no level, the item was bought or the
    // price is not above zero. The null test must stand before the uses of lv.
    const bool owned = !rules.mayBeLocked || !lv ||
                       PlayerPersistentData::ensure()->hasShopItem(itemString(SHOP_TYPE::LEVEL, lv->levelID), lv->levelID) ||
                       lv->price <= 0;
    showObj(buttonUnlock, !owned);
    showObj(buttonAdsTryMore, !owned);
    showObj(replayButton, owned);
    showObj(buttonAgain, owned);
    // The grid is laid out after the buttons are switched, so that it works from the final set.
    if (grdButton)
        if (auto* g = grdButton->getComponent<Grid>()) g->relayout();
    // The launch can be watched again or saved as a clip once its replay is at hand.
    GameController* gc = GameController::instance;
    LaunchRecorder* rec = gc ? gc->recorder() : nullptr;
    showObj(replayButtons, rec && rec->lastRecord());
    counting = false;
    // Clears the id while its own routine is finishing, so that a later show() or reopen() does
    // not try to stop it.
    cRunAnimated = 0;
}

void EndgameUIController::reopen(const Score& replayed) {
    // A count-up still under way would overwrite the values set below.
    if (cRunAnimated) stopRoutine(cRunAnimated);
    cRunAnimated = 0;
    const std::array<int64_t, 6> parts = {replayed.damageScore, replayed.airScore, replayed.flipScore,
                                          replayed.boneBreakScore, replayed.vehicleScore, replayed.dismemberScore};
    // Only the first six targets are compared, as the seventh holds coins. Launches with six equal
    // parts count as the same one, whatever their totals.
    const bool same = std::equal(parts.begin(), parts.end(), targets_.begin());
    if (!same) {
        // Another launch than the one these results were for: its score, and no offer.
        std::copy(parts.begin(), parts.end(), targets_.begin());
        targets_[6] = 0;
        coinEarnedAmount = 0;
        bestScore = false;
    }
    const Ref<Label>* labels[] = {&damage, &air, &flip, &bone, &vehicle, &dismember, &coin};
    for (size_t i = 0; i < 7; ++i) setNumber(*labels[i], targets_[i]);
    setNumber(total, replayed.totalScore);
    // The same threshold as in the count-up: 100 coins bring no offer, 101 do, unless they were
    // already doubled.
    showObj(x2Group, coinEarnedAmount > 100 && !doubled_);
    if (TweenAlpha* banner = highScoreBonus.get()) banner->gameObject()->setActive(bestScore);
    showNextButtons();
}

// On failure the caption changes and the path label is left blank, whatever path was passed in.
void EndgameUIController::showClipNote(const std::string& path, bool saved) {
    showObj(clipNote, true);
    if (LangText* text = clipNoteCaption.get()) {
        text->key = std::string(saved ? langkey::clipsaved : langkey::clipfailed);
        text->refresh();
    }
    if (Label* l = clipNotePath.get()) l->setText(saved ? path : std::string());
}

void EndgameUIController::releaseCoinDisplay() {
    if (ShopCoinUI* display = ShopCoinUI::instance) display->release();
}

// Leaving the results (or the scene) during the count-up: the display shows the real balance.
void EndgameUIController::onDisable() { releaseCoinDisplay(); }

void EndgameUIController::X2Coin() {
    ApplovinBridge* ads = ApplovinBridge::instance;
    if (!ads || doubled_) return;
    ads->ShowRewarAdsApplovin(
        [this, self = Ref<EndgameUIController>(this)] {
            // The advert may report after the panel is gone, so self is tested before any member
            // is touched.
            if (!self || doubled_) return;
            // Set before paying. The amount is what coinEarnedAmount holds at this moment: a
            // launch that earned 159 gets 159 again, 318 in all.
            doubled_ = true;
            PlayerPersistentData::ensure()->addCoin(coinEarnedAmount);
            showObj(x2Group, false);
        },
        nullptr);
}

void EndgameUIController::UnlockLevel() {
    Level* lv = level();
    if (!lv) return;
    ShopCoinUI* coins = ShopCoinUI::instance;
    // The coin display makes the check when there is one. Without it the stored balance is
    // compared, and a balance equal to the price is enough.
    const bool enough = coins ? coins->CheckEnoughCoin(lv->price) : PlayerPersistentData::ensure()->Coin() >= lv->price;
    if (!enough) return;
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    const std::string item = itemString(SHOP_TYPE::LEVEL, lv->levelID);
    // buyItem() has the last word: with any result but Bought the unlock and advert buttons stay
    // as they are.
    if (data->buyItem(item, lv->levelID, lv->price) != PlayerPersistentData::Purchase::Bought) return;
    UiSounds::play("coin");
    showObj(buttonUnlock, false);
    showObj(buttonAdsTryMore, false);
    showObj(replayButton, true);
    showObj(buttonAgain, true);
    if (grdButton)
        if (auto* g = grdButton->getComponent<Grid>()) g->relayout();
}

// Grants another launch without storing a purchase, so a level still not owned shows the unlock
// offer again at the next results.
void EndgameUIController::WatchAdTryOnceMore() {
    ApplovinBridge* ads = ApplovinBridge::instance;
    if (!ads) return;
    ads->ShowRewarAdsApplovin(
        [] {
            if (GameController* gc = GameController::instance) gc->resetSimulate();
        },
        nullptr);
}

void EndgameUIController::uiActions(UiActionTable& t) {
    // Wraps a SceneNavigator method as an action. Controller and navigator are looked up at each
    // tap, and nothing happens when either is missing.
    auto nav = [](void (SceneNavigator::*op)()) {
        return [op] {
            if (GameController* gc = GameController::instance)
                if (auto* n = gc->getComponent<SceneNavigator>()) (n->*op)();
        };
    };
    t.add("Again",
          [] {
              if (GameController* gc = GameController::instance) gc->ClickResetSimulate();
          })
        .add("ToLevels", nav(&SceneNavigator::toLevels))
        .add("ToEditor", nav(&SceneNavigator::toEditor))
        .add("UnlockLevel", [this] { UnlockLevel(); })
        .add("X2Coin", [this] { X2Coin(); })
        .add("TryOnceMore", [this] { WatchAdTryOnceMore(); });
}

}  // namespace td
