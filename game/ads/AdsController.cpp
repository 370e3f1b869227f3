/*
 * Counts game time down to the next interstitial and shows it with the game frozen. AdsCountdown
 * holds the shared logic, while AdsController and AdsControllerEditor supply their own interval
 * and preference key. While countTime is set, update lowers the remaining time; at zero it refills
 * the interval and then records an owed advert, starts the on-screen count, or simply counts
 * again. Each path that shows an advert takes a hold on time first and releases it when the advert
 * closes or cannot be shown.
 */
#include "game/ads/AdsController.h"

#include <cmath>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/ui/UiBuilder.h"
#include "game/ads/AdsPrefs.h"
#include "game/ads/AdsTexts.h"
#include "game/ads/ApplovinBridge.h"

namespace td {

TD_REGISTER_COMPONENT(AdsController)
TD_REGISTER_COMPONENT(AdsControllerEditor)

namespace {

// A pointer to an inherited member has the base class's type, so each one is cast to a member
// pointer of T before it is registered.
template <class T>
void reflectCountdown(TypeBuilder<T>& t) {
    // Fields of the shared base, declared as the derived type's own.
    t.field("labelCount", static_cast<Ref<Label> T::*>(&T::labelCount))
        .field("labelWaiting", static_cast<Ref<Label> T::*>(&T::labelWaiting))
        .field("bg", static_cast<Ref<GameObject> T::*>(&T::bg))
        .field("countTime", static_cast<bool T::*>(&T::countTime))
        .field("interstitialDue", static_cast<bool T::*>(&T::interstitialDue));
}

void setShown(const Ref<Label>& l, bool on) {
    if (l) l->gameObject()->setActive(on);
}

// Stops game time for an interstitial through a hold of its own, never by writing the time
// scale: a pause or slow motion set while the advert shows is still there when it closes.
// The hold is let go once, however many ways the advert ends.
struct Freeze {
    // Shared by every copy of one Freeze. The close action and the code that requested the advert
    // each have a copy, and whichever releases first ends the hold for both; a second release does
    // nothing.
    std::shared_ptr<bool> held = std::make_shared<bool>(false);
    static Freeze now() {
        Freeze f;
        *f.held = true;
        Time::hold();
        return f;
    }
    void release() const {
        if (!*held) return;
        *held = false;
        Time::release();
    }
};

}  // namespace

void AdsCountdown::awake() {
    // A damaged stored value refills the interval rather than stalling or firing at once.
    range_ = adsprefs::read(rangeKey(), interval(), -adsprefs::kMaxSeconds, adsprefs::kMaxSeconds);
    // storeRange writes nothing until this is set, so an earlier setTimeRange cannot overwrite the
    // saved value before it has been read.
    live_ = true;
}

void AdsCountdown::setTimeRange(float v) {
    // A value that is not finite leaves the old one in place: NaN would fail the "above zero" test
    // in update and fire at once, and infinity would never run out.
    if (!std::isfinite(v)) return;
    range_ = v;
    storeRange();
}

void AdsCountdown::storeRange() {
    sinceStored_ = 0;
    // An unchanged value is not written again, which matters because update calls this every frame
    // while time stands still. haveStored_ lets the first write through even if stored_ happens to
    // match.
    if (!live_ || (haveStored_ && stored_ == range_)) return;
    adsprefs::write(rangeKey(), range_);
    stored_ = range_;
    haveStored_ = true;
}

void AdsCountdown::start() {
    // Counting begins from a full interval, which replaces the value awake read.
    setTimeRange(interval());
    log::info("Time range " + adsprefs::text(interval()));
}

void AdsCountdown::ResetCountTime() {
    countTime = false;
    // Lowered together with countTime, so that a caller setting countTime straight afterwards is
    // seen by update as a new start of counting.
    wasCounting_ = false;
    setTimeRange(interval());
    if (bg) bg->setActive(false);
    setShown(labelCount, false);
    setShown(labelWaiting, false);
    if (routine_) {
        // Stopping the count here leaves no hold on time behind, because countdown takes its hold
        // only after its last wait.
        stopRoutine(routine_);
        routine_ = 0;
    }
}

void AdsCountdown::showWaiting(bool on) {
    if (bg) bg->setActive(on);
    setShown(labelWaiting, on);
}

void AdsCountdown::update() {
    if (countTime != wasCounting_) {
        wasCounting_ = countTime;
        storeRange();  // counting started or stopped
    }
    if (!countTime) return;
    const float dt = Time::deltaTime();
    if (!(dt > 0)) {
        storeRange();  // time stands still: paused, or an advert shows
        return;
    }
    range_ -= dt;
    sinceStored_ += dt;
    if (range_ > 0) {
        if (sinceStored_ >= kStoreEverySeconds) storeRange();
        return;
    }
    // Refills the interval and leaves counting off. The branches below turn it on again at once,
    // except when the on-screen count starts: then it stays off until the advert closes or fails
    // to show.
    ResetCountTime();
    if (waitsForLeave()) {
        // Never in the middle of a launch: the advert is owed until the player leaves it.
        interstitialDue = true;
        countTime = true;
        return;
    }
    ApplovinBridge* bridge = ApplovinBridge::instance;
    if (bridge && bridge->CheckShowAds()) {
        routine_ = startRoutine(countdown());
    } else {
        countTime = true;  // nothing to show: a fresh interval, silently
    }
}

Routine AdsCountdown::countdown() {
    // Shows 4, 3, 2 and 1 for a second each and 0 for a fifth of a second, 4.2 seconds in all.
    for (int n = 4; n >= 0; --n) {
        if (labelCount) {
            labelCount->setText(adtext::get(adtext::adsin, std::to_string(n)));
            labelCount->gameObject()->setActive(true);
        }
        co_await seconds(n > 0 ? 1.0f : 0.2f);
    }
    setShown(labelCount, false);
    showWaiting(true);
    const Freeze freeze = Freeze::now();
    Ref<AdsCountdown> self(this);
    ApplovinBridge* bridge = ApplovinBridge::instance;
    const bool shown = bridge && bridge->ShowInterAdsApplovin([self, freeze] {
        if (self) {
            self->countTime = true;
            self->showWaiting(false);
        }
        freeze.release();
    });
    // The routine is about to end, so its handle is forgotten; otherwise a later ResetCountTime
    // would try to stop a finished routine.
    routine_ = 0;
    // A refused request does not run the close action, so its work is done here: counting resumes,
    // time is released and the waiting label goes.
    if (!shown) {
        countTime = true;
        freeze.release();
        showWaiting(false);
    }
}

bool AdsCountdown::ShowDue() {
    ApplovinBridge* bridge = ApplovinBridge::instance;
    if (!interstitialDue || !bridge || !bridge->CheckShowAds()) return false;
    // Until the bridge allows adverts the debt stays. It is cleared before the show call, so a
    // request that is then refused is not owed again.
    interstitialDue = false;
    const Freeze freeze = Freeze::now();
    const bool shown = bridge->ShowInterAdsApplovin([freeze] { freeze.release(); });
    if (!shown) freeze.release();
    return shown;
}

// Requests the advert at once, without the on-screen count. Counting resumes when it closes, or
// immediately if it could not be shown.
void AdsCountdown::CheckShowAds() {
    const Freeze freeze = Freeze::now();
    Ref<AdsCountdown> self(this);
    ApplovinBridge* bridge = ApplovinBridge::instance;
    const bool shown = bridge && bridge->ShowInterAdsApplovin([self, freeze] {
        if (self) self->countTime = true;
        freeze.release();
    });
    if (!shown) {
        countTime = true;
        freeze.release();
    }
}

void AdsController::reflect(TypeBuilder<AdsController>& t) { reflectCountdown(t); }
float AdsController::TimeRange() {
    // The live countdown is preferred because the saved value lags behind it between writes.
    // Without an instance the preference is read, within the same limits awake uses.
    if (instance) return instance->timeRange();
    return adsprefs::read(adsprefs::kTimeRange, ApplovinBridge::TimeShowAdsSpam(), -adsprefs::kMaxSeconds,
                          adsprefs::kMaxSeconds);
}
const char* AdsController::rangeKey() const { return adsprefs::kTimeRange; }
bool AdsController::ShowRewarAdsApplovin(AdAction onCompleted, AdAction onFailed) {
    ApplovinBridge* bridge = ApplovinBridge::instance;
    return bridge && bridge->ShowRewarAdsApplovin(std::move(onCompleted), std::move(onFailed));
}
float AdsController::interval() const { return ApplovinBridge::TimeShowAdsSpam(); }

void AdsControllerEditor::reflect(TypeBuilder<AdsControllerEditor>& t) { reflectCountdown(t); }
float AdsControllerEditor::TimeRangeEditor() {
    if (instance) return instance->timeRange();
    return adsprefs::read(adsprefs::kTimeRangeEditor, ApplovinBridge::TimeShowAdsSpamEditor(), -adsprefs::kMaxSeconds,
                          adsprefs::kMaxSeconds);
}
const char* AdsControllerEditor::rangeKey() const { return adsprefs::kTimeRangeEditor; }
float AdsControllerEditor::interval() const { return ApplovinBridge::TimeShowAdsSpamEditor(); }

// Unlike the base version this leaves countTime alone, so showing an advert this way does not
// start the countdown.
void AdsControllerEditor::CheckShowAds() {
    const Freeze freeze = Freeze::now();
    ApplovinBridge* bridge = ApplovinBridge::instance;
    const bool shown = bridge && bridge->ShowInterAdsApplovin([freeze] { freeze.release(); });
    if (!shown) freeze.release();
}

namespace {
template <class T>
T* buildOverlay(const char* name) {
    Canvas* canvas = ui::makeCanvas(name, 80);
    GameObject* root = canvas->gameObject();
    auto* c = root->addComponent<T>();
    // Wide enough for any aspect: the canvas is 1080 units high and as wide as the screen.
    UiRect* bg = ui::makeRect(root, "AdsBackdrop", {0, 0}, {6000, 1200}, Color{0, 0, 0, 0.55f});
    // Up under the top bar, clear of the end-of-launch count in the middle.
    Label* count = ui::makeLabel(root, "AdsCountLabel", "", {0, 400}, {1400, 120}, 72, Color{1, 0.85f, 0.2f, 1});
    count->outline = 5;
    count->outlineColor = Color{0.11f, 0.15f, 0.19f, 1};
    Label* waiting = ui::makeLabel(root, "AdsWaitingLabel", adtext::get(adtext::adloading), {0, 0}, {1400, 140}, 72);
    waiting->outline = 4;
    waiting->outlineColor = Color{0.11f, 0.15f, 0.19f, 1};
    c->bg.reset(bg->gameObject());
    c->labelCount.reset(count);
    c->labelWaiting.reset(waiting);
    // The backdrop and both labels start hidden; the countdown shows them when an advert is near.
    bg->gameObject()->setActive(false);
    count->gameObject()->setActive(false);
    waiting->gameObject()->setActive(false);
    return c;
}
}  // namespace

AdsController* buildAdsCountdown() { return buildOverlay<AdsController>("AdsCountdown"); }
AdsControllerEditor* buildAdsCountdownEditor() { return buildOverlay<AdsControllerEditor>("AdsCountdownEditor"); }

}  // namespace td
