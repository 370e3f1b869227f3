/*
 * Draws a prize, stores it at once and then plays the wheel as a show of a result already settled.
 * The stored spin, the free spin and the advert reward all lead to StartSpin, which needs a table
 * that setTable has accepted, and from there to SpinWheel. After that, update drives stepSpin
 * through its phases until TakePrize opens the prize window from won_, the record that recordPrize
 * filled. Beside this, the countTime routine keeps calling ShowTime, which sets the look of the
 * free-spin button and the Spin button from lastTimeFreeSpin and the stored spin count.
 */
#include "game/frontend/LuckySpinUI.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Label.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UiSprite.h"
#include "game/ads/ApplovinBridge.h"
#include "game/frontend/FrontClock.h"
#include "game/progress/Catalogue.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/ShopCoinUI.h"
#include "game/progress/TextNumbers.h"
#include "game/shared/ItemPicture.h"

namespace td {

TD_REGISTER_COMPONENT(LuckySpinUI)
TD_REGISTER_COMPONENT(SpinSegment)

void SpinSegment::reflect(TypeBuilder<SpinSegment>& t) {
    t.field("amount", &SpinSegment::amount).required().field("icon", &SpinSegment::icon).required();
}

void LuckySpinUI::reflect(TypeBuilder<LuckySpinUI>& t) {
    t.field("Wheel", &LuckySpinUI::Wheel)
        .field("PrizePosition", &LuckySpinUI::PrizePosition)
        .field("PanelSpin", &LuckySpinUI::PanelSpin)
        .field("panelMenu", &LuckySpinUI::panelMenu)
        .field("spinSpeed", &LuckySpinUI::spinSpeed)
        .field("baseSpeed", &LuckySpinUI::baseSpeed)
        .field("phase", &LuckySpinUI::phase)
        .field("spinning", &LuckySpinUI::spinning)
        .field("toPointerDirection", &LuckySpinUI::toPointerDirection)
        .field("maxSeed", &LuckySpinUI::maxSeed)
        .field("prizeSeed", &LuckySpinUI::prizeSeed)
        .field("prizePosition", &LuckySpinUI::prizePosition)
        .field("prizeAmount", &LuckySpinUI::prizeAmount)
        .field("anhSang", &LuckySpinUI::anhSang)
        .field("lbSpinleft", &LuckySpinUI::lbSpinleft)
        .field("panelPrize", &LuckySpinUI::panelPrize)
        .field("groupItem", &LuckySpinUI::groupItem)
        .field("groupCoin", &LuckySpinUI::groupCoin)
        .field("groupNone", &LuckySpinUI::groupNone)
        .field("sprIcon", &LuckySpinUI::sprIcon)
        .field("lbName", &LuckySpinUI::lbName)
        .field("lbNumCoin", &LuckySpinUI::lbNumCoin)
        .field("lastTimeFreeSpin", &LuckySpinUI::lastTimeFreeSpin)
        .field("rewardDuration", &LuckySpinUI::rewardDuration)
        .field("lbReady", &LuckySpinUI::lbReady)
        .field("lbTime", &LuckySpinUI::lbTime)
        .field("lbTime2", &LuckySpinUI::lbTime2)
        .field("lbReadyTween", &LuckySpinUI::lbReadyTween)
        .field("lbTime2Tween", &LuckySpinUI::lbTime2Tween)
        .field("sprButton", &LuckySpinUI::sprButton)
        .field("FreeSpinButtonBox", &LuckySpinUI::FreeSpinButtonBox)
        .field("spinButton", &LuckySpinUI::spinButton)
        .field("sprSpinButton", &LuckySpinUI::sprSpinButton)
        .field("lbSpinCaption", &LuckySpinUI::lbSpinCaption)
        .field("readySprite", &LuckySpinUI::readySprite)
        .field("waitSprite", &LuckySpinUI::waitSprite)
        .field("isCounting", &LuckySpinUI::isCounting)
        .field("loadTable", &LuckySpinUI::loadTable)
        .field("segments", &LuckySpinUI::segments);
}

void LuckySpinUI::uiActions(UiActionTable& table) {
    table.add("ShowSpin", [this] { ShowPanel(); })
        .add("HideSpin", [this] { HidePanel(); })
        .add("SpinNormal", [this] { SpinNormal(); })
        .add("FreeSpinNow", [this] { FreeSpinNow(); })
        .add("WatchVideoFreeSpin", [this] { WatchVideoFreeSpin(); })
        .add("HidePrize", [this] { HidePanelPrize(); });
}

// A refused table leaves the seeds and amounts as they were but clears tableOk_, so the wheel
// cannot spin even if an earlier table had been accepted.
bool LuckySpinUI::setTable(const front::WheelTable& table) {
    std::string why;
    if (!table.valid(&why)) {
        log::error("Wheel table refused: " + why);
        tableOk_ = false;
        return false;
    }
    // The prize index also picks the marker in prizePosition, so both lists must have the same
    // length: 8 prizes on a wheel of 10 markers are refused. With no markers set the comparison is
    // skipped.
    if (!prizePosition.empty() && prizePosition.size() != table.prizeSeed.size()) {
        log::error("Wheel table refused: it has " + std::to_string(table.prizeSeed.size()) + " prizes, the wheel " +
                   std::to_string(prizePosition.size()) + " segments");
        tableOk_ = false;
        return false;
    }
    maxSeed = table.maxSeed;
    prizeSeed = table.prizeSeed;
    prizeAmount = table.prizeAmount;
    tableOk_ = true;
    layoutSegments();
    return true;
}

void LuckySpinUI::start() {
    if (loadTable) {
        if (auto table = front::WheelTable::load(Catalogue::defaultDir() / "wheel.json")) setTable(*table);
        else tableOk_ = false;
    } else {
        // The component's own fields go through the same check as a loaded table. With no seeds
        // setTable is not called and tableOk_ keeps its value.
        front::WheelTable t{maxSeed, prizeSeed, prizeAmount};
        if (!prizeSeed.empty()) setTable(t);
    }
    // Escape closes the wheel like its close button.
    if (GameObject* p = PanelSpin.get())
        if (auto* d = p->getComponent<Dialog>())
            d->onHidden.subscribe(gameObject(), [this] { ui::setShown(panelMenu.get(), true); });
    lights(-1);
    // The free spin's period runs in real time across visits and restarts: it counts from
    // the stored time of the last free spin (from the first visit when there was none).
    const int64_t now = FrontClock::wallSeconds();
    std::optional<int64_t> last = textnum::parse<int64_t>(Prefs::getString(kFreeSpinKey, ""));
    if (!last || *last > now) {
        // None yet, or after the clock was set back: the period starts now, once.
        last = now;
        Prefs::setString(kFreeSpinKey, std::to_string(now));
    }
    // The stored wall-clock time is moved onto the launch clock, which ShowTime and FreeSpinNow
    // measure with. At 12 s after launch with the last free spin 100 s ago this gives -88;
    // ShowTime then finds 12 - (-88) = 100 s gone, and 300 s left of a 400 s period.
    lastTimeFreeSpin = static_cast<float>(FrontClock::sinceLaunch() - static_cast<double>(now - *last));
    // Started last because ShowTime measures from lastTimeFreeSpin.
    startRoutine(countTime());
}

// A wheel disabled in mid-spin gets no more steps, so TakePrize would not come to end the hold on
// the coin display. The hold is dropped here as well; the coins themselves were stored when the
// prize was drawn.
void LuckySpinUI::onDisable() { releaseCoinDisplay(); }

void LuckySpinUI::releaseCoinDisplay() {
    if (ShopCoinUI* display = ShopCoinUI::instance) display->release();
}

// The segments' captions follow the table: coins as a number, items as a kind's icon.
void LuckySpinUI::layoutSegments() {
    // Stops at the shorter list, so a marker without an amount, or an amount without a marker, is
    // passed over.
    for (size_t i = 0; i < prizePosition.size() && i < prizeAmount.size(); ++i) {
        GameObject* seg = prizePosition[i].get();
        if (!seg) continue;
        const int32_t a = prizeAmount[i];
        auto* part = seg->getComponent<SpinSegment>();
        if (!part) continue;
        if (GameObject* amount = part->amount.get()) {
            amount->setActive(a > 0);
            if (Label* l = findLabel(amount)) l->setText(std::to_string(a));
        }
        if (UiSprite* s = part->icon.get()) {
            static const char* kIcons[] = {"prize_none", "prize_doll", "prize_vehicle", "prize_prop", "prize_kit"};
            // The negated amount is the index into kIcons: 0 gives prize_none, -1 prize_doll and
            // -4 prize_kit, the last entry.
            s->setSprite(a > 0 ? "coin" : kIcons[-a]);
        }
    }
}

void LuckySpinUI::ShowPanel() {
    refreshSpinsLabel();
    // TakePrize leaves the winning lamp lit, so it is put out when the wheel is opened again.
    if (!spinning) lights(-1);
    ui::setShown(PanelSpin.get(), true);
    ui::setShown(panelMenu.get(), false);
    ShowTime();
}

void LuckySpinUI::HidePanel() {
    ui::setShown(PanelSpin.get(), false);
    ui::setShown(panelMenu.get(), true);
}

void LuckySpinUI::refreshSpinsLabel() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (Label* l = lbSpinleft.get()) l->setText(langText(langkey::spinsleft) + std::to_string(data ? data->Spin() : 0));
}

void LuckySpinUI::SpinNormal() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    // Tested before the transaction opens, so a refused press takes no spin.
    if (!data || data->Spin() <= 0 || spinning || !tableOk_) return;
    // The spin used and its prize are stored together.
    Prefs::Transaction tx;
    data->addSpin(-1);
    // The commit is reached only after StartSpin has drawn and recorded a prize. recordPrize opens
    // and commits a transaction of its own inside this one, which is why both have to nest.
    if (!StartSpin()) return;
    tx.commit();
    refreshSpinsLabel();
    ShowTime();
}

void LuckySpinUI::FreeSpinNow() {
    if (spinning || !tableOk_) return;
    // The button's touch area is off during the count-down; a call from code is held to it too.
    if (static_cast<float>(FrontClock::sinceLaunch()) - lastTimeFreeSpin < rewardDuration) return;
    Prefs::Transaction tx;
    // The time is kept twice: here as wall-clock time for later launches, and below in
    // lastTimeFreeSpin on the launch clock for the running count-down. The second is set only once
    // the spin has started.
    Prefs::setString(kFreeSpinKey, std::to_string(FrontClock::wallSeconds()));
    if (!StartSpin()) return;
    tx.commit();
    lastTimeFreeSpin = static_cast<float>(FrontClock::sinceLaunch());
    ShowTime();
}

void LuckySpinUI::WatchVideoFreeSpin() {
    if (spinning || !tableOk_ || !ApplovinBridge::instance) return;
    // The callback holds a Ref and tests it, because the wheel may be gone by the time the advert
    // pays out. StartSpin checks spinning and tableOk_ again for the same reason: both may have
    // changed since the button was pressed.
    Ref<LuckySpinUI> self(this);
    ApplovinBridge::instance->ShowRewarAdsApplovin([self] {
        if (LuckySpinUI* s = self.get()) s->StartSpin();
    });
}

bool LuckySpinUI::StartSpin() {
    if (spinning) return false;
    if (!tableOk_) {
        log::error("The wheel has no usable prize table; no spin");
        return false;
    }
    front::WheelTable t{maxSeed, prizeSeed, prizeAmount};
    // The upper end of an integer range is left out, so with maxSeed 100 the draw is 0 to 99;
    // prizeFor turns it into a prize index.
    const int32_t prize = t.prizeFor(Random::range(0, maxSeed));
    log::info("Spin prize " + std::to_string(prize));
    SpinWheel(prize);
    return true;
}

void LuckySpinUI::SpinWheel(int32_t prize) {
    // Recorded now: the wheel only shows it.
    won_ = recordPrize(prize);
    // recordPrize has already added the coins to the balance. Holding the same amount back keeps
    // the coin display from giving the result away before the wheel stops; releaseCoinDisplay ends
    // the hold.
    if (won_.coins > 0)
        if (ShopCoinUI* display = ShopCoinUI::instance) display->holdBack(won_.coins);
    spinning = true;
    prize_ = prize;
    // Arms TakePrize for exactly one run.
    prizePaid_ = false;
    // A prize without a marker leaves this empty. angleToPointer then returns 0 and stepSpin makes
    // it a full turn, so the wheel still comes to a stop.
    PrizePosition = prize >= 0 && static_cast<size_t>(prize) < prizePosition.size() ? prizePosition[static_cast<size_t>(prize)] : Ref<GameObject>();
    // In degrees per second. baseSpeed keeps this value as the reference for the slowdown, while
    // spinSpeed falls.
    spinSpeed = baseSpeed = Random::range(700.0f, 1000.0f);
    // 6 or 7 whole turns, as 8 is left out: 2160 or 2520 degrees. At 720 degrees per second the
    // shorter run takes 3 s.
    remaining_ = 360.0f * static_cast<float>(Random::range(6, 8));
    phase = 0;
    lights(-1);
}

void LuckySpinUI::update() {
    if (spinning) stepSpin(Time::unscaledDeltaTime());
}

// Phase 0 turns at constant speed until remaining_ is used up, phase 1 slows down towards the
// marker, and phase 2 ends the spin. The end is handled on the call after the last turn, so the
// wheel's final position is set one step before the prize window opens.
void LuckySpinUI::stepSpin(float dt) {
    if (!spinning) return;
    if (phase > 1) {
        spinning = false;
        TakePrize(prize_);
        return;
    }
    // A bad frame time counts as no time. A NaN would otherwise stay in angle_ and remaining_ for
    // good, and a negative value would turn the wheel back.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const float turn = spinSpeed * dt;
    setWheelAngle(angle_ + turn);
    remaining_ -= turn;
    if (phase == 1) {
        // Speed falls in proportion to the angle left: with baseSpeed 900 and 360 degrees in all,
        // it is 450 at 180 degrees. Such a slowdown never quite reaches zero, so it is cut off
        // below 2 degrees per second, here with 0.8 degrees left. A long frame that overshoots
        // ends it through remaining_.
        spinSpeed = remaining_ * baseSpeed / phase2Total_;
        if (spinSpeed < 2 || remaining_ <= 0) phase = 2;
    } else if (phase == 0 && remaining_ <= 0) {
        phase = 1;
        // Measured only now, from the angle the wheel really has, so whatever phase 0 overshot
        // does not shift the stop.
        float a = angleToPointer(PrizePosition.get());
        // Gives the slowdown enough room: 90 degrees becomes 450, while 200 stays 200.
        if (a < 180) a += 360;
        // Adds -5 to 4 degrees so the wheel does not always stop on the marker's exact centre. The
        // sum stays at 175 or more, so phase2Total_ is never zero when the speed is divided by it.
        a += static_cast<float>(Random::range(-5, 5));
        remaining_ = phase2Total_ = a;
    }
}

float LuckySpinUI::angleToPointer(const GameObject* marker) const {
    if (!marker) return 0;
    // The marker's local position does not change as the wheel turns, so it is rotated by angle_
    // to get its present direction.
    const Vec3 local = marker->transform()->localPosition();
    const float r = angle_ * kDeg2Rad;
    const Vec2 v{local.x * std::cos(r) - local.y * std::sin(r), local.x * std::sin(r) + local.y * std::cos(r)};
    const Vec2 p{toPointerDirection.x, toPointerDirection.y};
    const float lv = std::sqrt(v.x * v.x + v.y * v.y), lp = std::sqrt(p.x * p.x + p.y * p.y);
    // A marker at the centre or a zero pointer direction has no angle; without this the division
    // below would be by zero.
    if (lv < 1e-6f || lp < 1e-6f) return 0;
    // Rounding can push the cosine just past 1, where acos returns NaN.
    const float c = std::fmax(-1.0f, std::fmin(1.0f, (v.x * p.x + v.y * p.y) / (lv * lp)));
    float a = std::acos(c) * kRad2Deg;
    // acos knows only 0 to 180, so the sign of the cross product tells which way round the pointer
    // lies. With the pointer at (0, 1), a marker at (1, 0) needs 90 degrees counter-clockwise, and
    // one at (-1, 0) gives a negative product and 360 - 90 = 270.
    if (v.x * p.y - v.y * p.x < 0) a = 360 - a;
    return a;
}

float LuckySpinUI::wheelAngle() const { return angle_; }

void LuckySpinUI::setWheelAngle(float a) {
    // fmod keeps the sign, hence the correction below: 750 becomes 30, and -30 becomes 330.
    angle_ = std::fmod(a, 360.0f);
    if (angle_ < 0) angle_ += 360;
    if (GameObject* w = Wheel.get()) w->transform()->setLocalEulerZ(angle_);
}

// Lights the lamp at index `on` and puts out the others; -1 matches no index and so puts out all
// of them.
void LuckySpinUI::lights(int32_t on) {
    for (size_t i = 0; i < anhSang.size(); ++i)
        if (GameObject* g = anhSang[i].get()) g->setActive(static_cast<int32_t>(i) == on);
}

// The table's amount decides the prize: above zero it is coins, zero is nothing, below zero it
// names an item kind. An id outside the table records nothing and returns an empty result.
LuckySpinUI::Won LuckySpinUI::recordPrize(int32_t id) {
    Won w;
    if (id < 0 || static_cast<size_t>(id) >= prizeAmount.size()) return w;
    int32_t amount = prizeAmount[static_cast<size_t>(id)];
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    GameFlowData* flow = GameFlowData::instance();
    Prefs::Transaction tx;
    if (amount < 0) {
        static const SHOP_TYPE kKinds[] = {SHOP_TYPE::DOLL, SHOP_TYPE::VEHICLE, SHOP_TYPE::PROP, SHOP_TYPE::KIT};
        // -1 maps to DOLL and -4 to KIT; anything lower is held at KIT, as -9 gives 8, clamped to
        // 3.
        const SHOP_TYPE kind = kKinds[std::clamp(-amount - 1, 0, 3)];
        // Pointers into the flow's own pool, used only within this call. Entries with id -1 and
        // items the player already has are left out.
        std::vector<const CatalogueItem*> candidates;
        if (flow)
            if (const auto* pool = flow->pool(kind))
                for (const CatalogueItem& item : *pool)
                    if (item.id != -1 && !data->hasShopItem(item.itemString(), item.id)) candidates.push_back(&item);
        // A candidate can only have come from flow's pool, so flow needs no further test in this
        // block.
        if (!candidates.empty()) {
            const CatalogueItem* won = candidates[static_cast<size_t>(Random::range(0, static_cast<int>(candidates.size())))];
            // The picture is made from the item's own prefab; the name is in the player's language.
            ensureItemPicture(*won);
            w.item = true;
            w.name = flow->itemName(*won);
            w.picture = itemPictureName(kind, won->id);
            data->unlockItem(won->itemString());
            tx.commit();
            log::info("Spin won " + won->itemString());
            return w;
        }
        // An absent flow or pool also ends here, since either leaves the candidate list empty.
        amount = 5000;  // every item of the kind is owned already
    }
    if (amount > 0) data->addCoin(amount);
    tx.commit();
    // For an amount of 0 both coins and item stay unset, which is what makes TakePrize show
    // groupNone.
    w.coins = std::max(0, amount);
    return w;
}

void LuckySpinUI::TakePrize(int32_t id) {
    // One window per spin, whatever calls this; the prize was recorded when it was drawn.
    if (prizePaid_) return;
    prizePaid_ = true;
    // Comes before the range check so that held coins are let go even when no window follows.
    releaseCoinDisplay();
    if (id < 0 || static_cast<size_t>(id) >= prizeAmount.size()) return;
    lights(id);
    if (won_.item) {
        if (Label* l = lbName.get()) l->setText(won_.name);
        if (UiSprite* s = sprIcon.get()) {
            s->setSprite(won_.picture);
            // At its own size, made smaller when it would not fit the window's picture box.
            const Vec2 n = s->naturalSize();
            // A picture of unknown size would lead to a division by zero in the scale.
            if (n.x > 0 && n.y > 0) {
                s->setNativeSize();
                // The tighter side wins: 600 by 200 gives 0.5 from the width and 0.9 from the
                // height, so 0.5. The 1.0 keeps small pictures from being enlarged.
                const float k = std::min({1.0f, 300.0f / n.x, 180.0f / n.y});
                s->transform()->setLocalScale({k, k, 1});
            }
        }
    }
    if (GameObject* g = groupItem.get()) g->setActive(won_.item);
    if (GameObject* g = groupCoin.get()) g->setActive(!won_.item && won_.coins > 0);
    if (GameObject* g = groupNone.get()) g->setActive(!won_.item && won_.coins == 0);
    if (Label* l = lbNumCoin.get()) l->setText(won_.coins > 0 ? "+" + std::to_string(won_.coins) : "");
    ui::setShown(panelPrize.get(), true);
}

void LuckySpinUI::HidePanelPrize() {
    ui::setShown(panelPrize.get(), false);
    refreshSpinsLabel();
}

// Runs without end; the wait is what hands control back to the frame. Polling every tenth of a
// second keeps the shown seconds close to the clock.
Routine LuckySpinUI::countTime() {
    for (;;) {
        ShowTime();
        co_await realSeconds(0.1);
    }
}

void LuckySpinUI::ShowTime() {
    // std::clamp needs its upper bound to be no less than its lower one, so a negative
    // rewardDuration is raised to 0 first.
    const double left = std::clamp(static_cast<double>(rewardDuration - (static_cast<float>(FrontClock::sinceLaunch()) - lastTimeFreeSpin)), 0.0,
                                   static_cast<double>(std::fmax(0.0f, rewardDuration)));
    const int64_t s = static_cast<int64_t>(left);
    if (s > 0) {
        if (Tween* t = lbReadyTween.get()) t->stop();
        if (Label* l = lbReady.get()) {
            l->setText(langText(langkey::freespin));
            l->color = Color(46 / 255.0f, 58 / 255.0f, 82 / 255.0f, 1);
        }
        if (Label* l = lbTime.get()) l->setText(front::minutesSeconds(s));
        if (Label* l = lbTime2.get()) {
            l->color = Color::white();
            l->setText("");
        }
        if (UiSprite* b = sprButton.get()) b->setSprite(waitSprite);
        if (Button* b = FreeSpinButtonBox.get()) b->setTouchable(false);
        isCounting = true;
        // Arms the ready branch, so that its look is set again when this count-down ends.
        readyShown_ = false;
        refreshSpinButton(s);
    } else if (isCounting || !readyShown_) {
        // Also when the screen opens after the period: the ready look must show once.
        const std::string ready = langText(langkey::freespinready);
        if (Label* l = lbReady.get()) l->setText(ready);
        if (Tween* t = lbReadyTween.get()) {
            // This branch runs once per change to ready. Restarting the tween on each countTime
            // tick would hold it near its beginning.
            t->resetToBeginning();
            t->playForward();
        }
        if (Label* l = lbTime.get()) l->setText(langText(langkey::now));
        // The free-spin button already says it (and pulses): the line under it stays empty.
        if (Label* l = lbTime2.get()) l->setText("");
        if (UiSprite* b = sprButton.get()) b->setSprite(readySprite);
        if (Button* b = FreeSpinButtonBox.get()) b->setTouchable(true);
        isCounting = false;
        readyShown_ = true;
    }
    // Kept outside the ready branch, which runs only once, because the stored spin count can
    // change while the free spin stands ready.
    if (s <= 0) refreshSpinButton(0);
}

// No player data counts as no stored spins. Passing 0 seconds leaves the plain caption.
void LuckySpinUI::refreshSpinButton(int64_t secondsToFree) {
    PlayerPersistentData* data = PlayerPersistentData::instance();
    const bool spins = data && data->Spin() > 0;
    if (UiSprite* b = sprSpinButton.get()) b->setSprite(spins ? readySprite : waitSprite);
    if (Button* b = spinButton.get()) b->setTouchable(spins);
    if (Label* l = lbSpinCaption.get()) {
        // No stored spins: the button tells when the free one comes ("Spin 06:30"), short
        // enough for its full size in every language.
        if (!spins && secondsToFree > 0) l->setText(langText(langkey::spin) + " " + front::minutesSeconds(secondsToFree));
        else l->setText(langText(langkey::spin));
    }
}

}  // namespace td
