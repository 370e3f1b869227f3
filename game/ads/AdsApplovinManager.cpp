/*
 * Connects the game to the advert network: it registers handlers for each format, starts the SDK
 * and loads adverts ahead of the requests that show them. A show request stores the caller's
 * actions, the network's answers raise flags, and processInterClosed and processRewardClosed take
 * the actions out, run them and load the next advert. A hidden interstitial waits for update,
 * while a rewarded close is settled inside the network's callback. The start, update and pause
 * handlers do nothing on a manager that is not the current instance. The small components after
 * the manager work through ApplovinBridge to ask for the start-up advert or switch the banner.
 */
#include "game/ads/AdsApplovinManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/platform/Web.h"
#include "game/ads/ApplovinBridge.h"
#include "game/ads/VelmaroBridge.h"
#include "game/progress/GameAchievement.h"
#include "game/progress/GameFlowData.h"

namespace td {

TD_REGISTER_COMPONENT(AdsApplovinManager)
TD_REGISTER_COMPONENT(CheckAOA)
TD_REGISTER_COMPONENT(HiddenBanner)
TD_REGISTER_COMPONENT(ShowBanner)

void AdsApplovinManager::reflect(TypeBuilder<AdsApplovinManager>& t) {
    // The SDK key is a secret: it goes to the SDK only, never into a dump, a log or a save,
    // so it is not among the reflected fields.
    t.field("adUnitIdInter", &AdsApplovinManager::adUnitIdInter)
        .field("adUnitIdReward", &AdsApplovinManager::adUnitIdReward)
        .field("bannerAdUnitID", &AdsApplovinManager::bannerAdUnitID)
        .field("appOpenId", &AdsApplovinManager::appOpenId)
        .field("retryAttemptInter", &AdsApplovinManager::retryAttemptInter)
        .field("retryAttemptReward", &AdsApplovinManager::retryAttemptReward)
        .field("retryAttemptBanner", &AdsApplovinManager::retryAttemptBanner)
        .field("isBannerLoaded", &AdsApplovinManager::isBannerLoaded)
        .field("interClosedFlag", &AdsApplovinManager::interClosedFlag)
        .field("rewardClosedFlag", &AdsApplovinManager::rewardClosedFlag)
        .field("rewardCompletedFlag", &AdsApplovinManager::rewardCompletedFlag)
        .field("isAppOpenAdsShowOnStartUp", &AdsApplovinManager::isAppOpenAdsShowOnStartUp)
        .field("isCanShowAOAWhenBackToGame", &AdsApplovinManager::isCanShowAOAWhenBackToGame)
        .field("timeStart", &AdsApplovinManager::timeStart)
        .field("sdkInitialized", &AdsApplovinManager::sdkInitialized);
}

float AdsApplovinManager::retryDelay(int32_t attempt) {
    // The clamp keeps the wait between 1 and 64 seconds: attempt 3 gives 8, attempt 6 and anything
    // above it give 64. Without it a long run of failures would take the power past what a float
    // can hold and make the delay infinite.
    return std::pow(2.0f, static_cast<float>(std::clamp(attempt, 0, 6)));
}

void AdsApplovinManager::awake() {
    claimInstance(this, instance, true);
    const AdNetworkSettings& s = Services::settings().ads;
    // Settings fill only the fields that are still empty, so a value put on the component
    // beforehand wins. This has to be done before start, which hands the key to the SDK and leads
    // to the first loads by unit id.
    if (maxSdkKey.empty()) maxSdkKey = s.sdkKey;
    if (adUnitIdInter.empty()) adUnitIdInter = s.interstitialUnit;
    if (adUnitIdReward.empty()) adUnitIdReward = s.rewardedUnit;
    if (bannerAdUnitID.empty()) bannerAdUnitID = s.bannerUnit;
    if (appOpenId.empty()) appOpenId = s.appOpenUnit;
}

void AdsApplovinManager::onDestroy() {
    // Only the current instance clears the handlers. A duplicate being destroyed must leave them
    // alone, because they belong to the manager that is still running.
    if (instance == this) {
        // The network must not call into a manager that is gone.
        if (AdNetwork* n = net())
            for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner, AdFormat::AppOpen,
                               AdFormat::MRec})
                n->setEvents(f, {});
    }
    releaseInstance(this, instance);
}

// A network set on the component takes precedence over the service. start registers the handlers
// on the one it finds, so a replacement has to be in place before then; one set later would
// receive loads and shows without these handlers.
AdNetwork* AdsApplovinManager::net() const { return network ? network : Services::ads(); }

void AdsApplovinManager::start() {
    if (instance != this || started_) return;
    // Marked before the network is looked up, so start does not try again after finding none.
    // While net() stays null, loads do nothing and show requests return false.
    started_ = true;
    AdNetwork* n = net();
    if (!n) {
        log::info("No advert network");
        return;
    }
    // The network keeps these handlers and could call them after the component is destroyed, so
    // each holds a Ref and tests it before touching the manager.
    Ref<AdsApplovinManager> self(this);
    auto paid = [self](const std::string&, const AdInfo& info) {
        if (self) self->onPaid(info);
    };

    AdEvents inter;
    inter.loaded = [self](const std::string&, const AdInfo&) {
        if (self) self->retryAttemptInter = 0;
    };
    inter.loadFailed = [self](const std::string&, const AdErrorInfo&) {
        if (!self) return;
        // Counted before the delay is worked out, so the first failure waits 2 seconds and the
        // second 4. A successful load sets the count back to 0, so the wait grows only over
        // failures in a row.
        ++self->retryAttemptInter;
        AdsApplovinManager* m = self.get();
        m->invoke([m] { m->LoadInterstitial(); }, retryDelay(m->retryAttemptInter));
    };
    inter.displayFailed = [self](const std::string&, const AdErrorInfo& e, const AdInfo&) {
        if (!self) return;
        log::info("Interstitial failed to show: " + e.message);
        // The advert never showed, so it never closes: its close action runs now, or a
        // caller that froze the game for it would stay frozen.
        self->interShowing_ = false;
        // Taken out of the field before it is called, because the action may itself request
        // another interstitial and store a new action there. Clearing the field after the call
        // would wipe that one.
        AdAction close = std::move(self->onInterClose);
        self->onInterClose = nullptr;
        if (close) close();
        self->LoadInterstitial();
    };
    inter.hidden = [self](const std::string&, const AdInfo&) {
        if (!self) return;
        self->interShowing_ = false;
        // Only a flag is raised here. The close action runs from the next update, or from
        // ShowInterstitial if a new request comes first.
        self->interClosedFlag = true;
    };
    inter.revenuePaid = paid;
    n->setEvents(AdFormat::Interstitial, inter);

    AdEvents reward;
    reward.loaded = [self](const std::string&, const AdInfo&) {
        if (self) self->retryAttemptReward = 0;
    };
    reward.loadFailed = [self](const std::string&, const AdErrorInfo&) {
        if (!self) return;
        ++self->retryAttemptReward;
        AdsApplovinManager* m = self.get();
        m->invoke([m] { m->LoadRewardedAd(); }, retryDelay(m->retryAttemptReward));
    };
    reward.displayFailed = [self](const std::string&, const AdErrorInfo& e, const AdInfo&) {
        if (!self) return;
        log::info("Rewarded advert failed to show: " + e.message);
        // Not watched: the caller hears of the failure, the reward is not paid.
        self->rewardCompletedFlag = false;
        // A failed show takes the same path as a close: with the completed flag down,
        // processRewardClosed calls the failure action and loads the next advert.
        self->rewardClosedFlag = true;
        self->processRewardClosed();
    };
    reward.receivedReward = [self](const std::string&, const AdInfo&) {
        // The reward is only noted here. processRewardClosed reads the flag when the advert closes
        // and chooses the completed or the failed action by it.
        if (self) self->rewardCompletedFlag = true;
    };
    reward.hidden = [self](const std::string&, const AdInfo&) {
        if (!self) return;
        self->rewardClosedFlag = true;
        self->processRewardClosed();
    };
    reward.revenuePaid = paid;
    n->setEvents(AdFormat::Rewarded, reward);

    AdEvents banner;
    banner.loaded = [self](const std::string& unit, const AdInfo&) {
        if (!self) return;
        self->isBannerLoaded = true;
        self->retryAttemptBanner = 0;
        log::info("Banner Loaded:" + unit);
    };
    banner.loadFailed = [self](const std::string& unit, const AdErrorInfo& e) {
        if (!self) return;
        ++self->retryAttemptBanner;
        AdsApplovinManager* m = self.get();
        // The retry creates the banner again, since the manager has no separate load call for it.
        // Until a loaded event arrives, isAvailableBanner answers false.
        m->invoke([m] { m->DelayInitBanner(); }, retryDelay(m->retryAttemptBanner));
        m->isBannerLoaded = false;
        log::info("Banner failed to load with error code: " + e.message);
        log::info("Load Banner Fail:" + unit);
    };
    banner.revenuePaid = paid;
    n->setEvents(AdFormat::Banner, banner);

    AdEvents appOpen;
    appOpen.hidden = [self](const std::string&, const AdInfo&) {
        // The next app-open advert is requested as soon as this one closes. ShowAdIfReady also
        // requests one when it finds none ready.
        if (self) self->LoadAppOpen();
    };
    appOpen.revenuePaid = paid;
    n->setEvents(AdFormat::AppOpen, appOpen);
    AdEvents mrec;
    mrec.revenuePaid = paid;
    n->setEvents(AdFormat::MRec, mrec);

    // The SDK starts last, after the handlers are registered: its completion triggers the first
    // loads, and their answers need the handlers in place.
    n->setSdkKey(maxSdkKey);
    n->initialize([self] {
        if (self) self->onSdkInitialized();
    });
}

void AdsApplovinManager::onSdkInitialized() {
    // CheckAOA polls this flag before it asks for the start-up advert, so it must not be raised
    // before the SDK has reported that it is ready.
    sdkInitialized = true;
    timeStart = static_cast<float>(Time::realtimeSinceStartup());
    LoadAppOpen();
    invoke([this] { DelayInitBanner(); }, 0.5f);
    LoadInterstitial();
    LoadRewardedAd();
}

void AdsApplovinManager::LoadInterstitial() {
    if (AdNetwork* n = net()) n->load(AdFormat::Interstitial, adUnitIdInter);
}

void AdsApplovinManager::LoadRewardedAd() {
    if (AdNetwork* n = net()) n->load(AdFormat::Rewarded, adUnitIdReward);
}

void AdsApplovinManager::LoadAppOpen() {
    if (AdNetwork* n = net()) n->load(AdFormat::AppOpen, appOpenId);
}

// Serves both the first creation and the retries after a failed load, so a retried banner gets the
// same options: a fixed width, with adaptive sizing turned off.
void AdsApplovinManager::DelayInitBanner() {
    AdNetwork* n = net();
    if (!n) return;
    BannerOptions o;
    o.bottomCentre = true;
    o.extraParameters["adaptive_banner"] = "false";
    o.width = 720;
    n->createBanner(bannerAdUnitID, o);
}

// False without a network as well as without a loaded advert. The show methods rely on this: after
// a true answer they use net() without testing it again.
bool AdsApplovinManager::isAvailableInter() const {
    AdNetwork* n = net();
    return n && n->isReady(AdFormat::Interstitial, adUnitIdInter);
}

bool AdsApplovinManager::isAvailableVideo() const {
    AdNetwork* n = net();
    return n && n->isReady(AdFormat::Rewarded, adUnitIdReward);
}

bool AdsApplovinManager::isAvailableAppOpen() const {
    AdNetwork* n = net();
    return n && n->isReady(AdFormat::AppOpen, appOpenId);
}

// On true, the action runs when the advert closes or fails to display. On false, it is dropped
// without being run, so the caller has to undo whatever it prepared, as AdsCountdown does with its
// hold on game time.
bool AdsApplovinManager::ShowInterstitial(AdAction onClose) {
    // The close action of an advert that closed this frame runs first: a new request
    // must not drop it (a caller that froze the game for it would stay frozen).
    if (interClosedFlag) processInterClosed();
    // One interstitial at a time: while one is up, another request shows nothing and
    // leaves the close action of the one on screen in place.
    if (interShowing_) {
        log::info("Ad not ready");
        return false;
    }
    onInterClose = std::move(onClose);
    if (!isAvailableInter()) {
        onInterClose = nullptr;
        log::info("Ad not ready");
        return false;
    }
    log::info("Showing");
    isCanShowAOAWhenBackToGame = false;
    // Raised before the show call. If the network reported a display failure from inside that
    // call, raising the flag afterwards would leave it up with nothing on screen, and later
    // requests would be refused.
    interShowing_ = true;
    net()->show(AdFormat::Interstitial, adUnitIdInter);
    return true;
}

bool AdsApplovinManager::ShowReward(AdAction onCompleted, AdAction onFailed) {
    // Clears the outcome of an earlier advert first, so a leftover completed flag cannot pay the
    // reward of this one.
    rewardClosedFlag = false;
    rewardCompletedFlag = false;
    rvCompletetd = std::move(onCompleted);
    rvFailed = std::move(onFailed);
    if (!isAvailableVideo()) {
        // Neither action runs when no advert is ready; the false result is all the caller gets.
        rvCompletetd = nullptr;
        rvFailed = nullptr;
        log::info("Ad not ready");
        return false;
    }
    log::info("Showing");
    isCanShowAOAWhenBackToGame = false;
    net()->show(AdFormat::Rewarded, adUnitIdReward);
    return true;
}

void AdsApplovinManager::ShowBanner() {
    if (AdNetwork* n = net()) n->showBanner(bannerAdUnitID);
}

void AdsApplovinManager::HidenBanner() {
    if (AdNetwork* n = net()) n->hideBanner(bannerAdUnitID);
}

void AdsApplovinManager::ShowAdsOnStartUp() {
    if (isAvailableAppOpen() && !isAppOpenAdsShowOnStartUp) {
        net()->show(AdFormat::AppOpen, appOpenId);
        isAppOpenAdsShowOnStartUp = true;
    } else {
        LoadAppOpen();
        isAppOpenAdsShowOnStartUp = false;
    }
}

// A request that finds nothing ready is not remembered: it only starts a load, and the advert can
// show on a later call.
void AdsApplovinManager::ShowAdIfReady() {
    if (isAvailableAppOpen())
        net()->show(AdFormat::AppOpen, appOpenId);
    else
        LoadAppOpen();
}

void AdsApplovinManager::onApplicationPause(bool paused, double secondsAway) {
    if (instance != this) return;
    if (paused) {
        timeStartPause = std::chrono::system_clock::now();
        return;
    }
    // The engine's monotonic seconds away, not a difference of wall-clock times, which a
    // clock change or daylight saving would throw off by an hour.
    if (secondsAway > VelmaroBridge::TimeShowAOA() && isCanShowAOAWhenBackToGame) {
        ShowAdIfReady();
        isCanShowAOAWhenBackToGame = true;
    }
}

// The usual place where an interstitial's close action runs. The rewarded call returns at once
// unless a close is still unsettled, since the network callbacks settle theirs directly.
void AdsApplovinManager::update() {
    if (instance != this) return;
    if (interClosedFlag) processInterClosed();
    processRewardClosed();
}

void AdsApplovinManager::processInterClosed() {
    // Lowered before the action runs, because the action may call ShowInterstitial, which comes
    // back here while the flag is up. The action leaves its field first too, so that a new one
    // stored by that request survives.
    interClosedFlag = false;
    AdAction close = std::move(onInterClose);
    onInterClose = nullptr;
    if (close) close();
    if (VelmaroBridge::instance) VelmaroBridge::instance->LogAdsSpam();
    LoadInterstitial();
}

void AdsApplovinManager::processRewardClosed() {
    // Hidden, displayFailed and update all lead here; the flag makes sure that one close is
    // settled once.
    if (!rewardClosedFlag) return;
    rewardClosedFlag = false;
    // Both actions and the outcome move into locals, and the fields are reset, before anything is
    // called. An action that calls ShowReward can then store its own pair without this call wiping
    // it.
    AdAction done = std::move(rvCompletetd), failed = std::move(rvFailed);
    rvCompletetd = rvFailed = nullptr;
    const bool completed = rewardCompletedFlag;
    rewardCompletedFlag = false;
    if (completed) {
        // A rewarded advert watched to its end counts toward "videos watched"; the count and
        // what the reward stores (coins doubled, a spin, a bonus) are committed together.
        Prefs::Transaction tx;
        if (GameFlowData* flow = GameFlowData::instance()) flow->UpdateAchievement(ACHIEVEMENT::VIDEOS, 1);
        if (done) done();
        tx.commit();
    } else if (failed) {
        failed();
    }
    // Reached for either outcome, so a failed show is also followed by a new load.
    LoadRewardedAd();
}

// Handles paid impressions for every format registered in start. The two services are tested
// separately, so either one still gets its report when the other is absent.
void AdsApplovinManager::onPaid(const AdInfo& info) {
    if (AnalyticsService* a = Services::analytics())
        a->logEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                      {"ad_source", info.networkName},
                                      {"ad_unit_name", info.adUnitIdentifier},
                                      {"ad_format", info.adFormat},
                                      {"value", info.revenue},
                                      {"currency", std::string("USD")}});
    if (AttributionTracker* t = Services::attribution())
        t->trackAdRevenue({"applovin_max_sdk", info.revenue, "USD", info.networkName, info.adUnitIdentifier,
                           info.placement});
}

// ---- CheckAOA ----

namespace {
// Ignores case, so "startup" matches "Startup". The sizes are compared first because this form of
// std::equal reads as many characters from b as a has. The unsigned char casts matter because
// tolower is undefined for most negative values.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

void CheckAOA::reflect(TypeBuilder<CheckAOA>& t) {
    t.field("waitSeconds", &CheckAOA::waitSeconds)
        .field("destroyWhenDone", &CheckAOA::destroyWhenDone)
        .field("splashScene", &CheckAOA::splashScene);
}

void CheckAOA::start() {
    // The installation's first start shows none: the player has not even seen the game
    // yet. Nor does it ever show over the splash: it waits for the screen after it.
    const int32_t starts = Prefs::getInt(adsprefs::kAppStarts, 0);
    // A stored 3 becomes 4, while a negative count or INT32_MAX goes to 1 instead of overflowing.
    // The test below uses the value read before this write, so 0 or less means a first start.
    Prefs::setInt(adsprefs::kAppStarts, starts < 0 || starts == INT32_MAX ? 1 : starts + 1);
    if (starts <= 0) {
        if (destroyWhenDone) destroy(gameObject());
        return;
    }
    // The component is passed as a parameter rather than captured: parameters are copied into the
    // coroutine's frame, while captures would live in a temporary lambda that is gone while the
    // routine still waits.
    startRoutine([](CheckAOA* self) -> Routine {
        co_await until([self] {
            Scene* s = World::get().activeScene();
            // A screen of the game's own (not the start's empty scene) that is not the splash.
            return s && World::hasScene(s->name()) && !sameName(s->name(), self->splashScene);
        });
        // The limit starts once the splash is over, so time spent there does not use it up. The
        // manager is looked up again on each poll, as it may appear later than this routine.
        const double deadline = Time::realtimeSinceStartup() + self->waitSeconds;
        co_await until([deadline] {
            AdsApplovinManager* m = AdsApplovinManager::instance;
            return Time::realtimeSinceStartup() >= deadline || (m && m->sdkInitialized && m->isAvailableAppOpen());
        });
        // Also reached when the time runs out, so the bridge is asked even if no advert has
        // loaded.
        if (ApplovinBridge::instance) ApplovinBridge::instance->CheckOpenAds();
        if (self->destroyWhenDone) destroy(self->gameObject());
    }(this));
}

// ---- HiddenBanner ----

void HiddenBanner::reflect(TypeBuilder<HiddenBanner>& t) { t.field("backdrop", &HiddenBanner::backdrop); }

void HiddenBanner::onEnable() {
    if (backdrop) backdrop->setActive(false);
    if (ApplovinBridge::instance) ApplovinBridge::instance->HidenBannerAdsApplovin();
}

// ---- ShowBanner ----

void ShowBanner::reflect(TypeBuilder<ShowBanner>& t) {
    t.field("strip", &ShowBanner::strip).field("online", &ShowBanner::online).field("checked", &ShowBanner::checked);
}

void ShowBanner::onEnable() {
    // Both flags go down before apply, so a page shown again hides its strip and banner until a
    // new answer arrives instead of trusting the previous one.
    online = false;
    checked = false;
    apply();
    const std::string probe = Services::settings().connectivityProbeUrl;
    if (probe.empty()) {
        // With no probe page configured the device counts as online, and the banner's own
        // availability decides.
        online = checked = true;
        apply();
        return;
    }
    // Numbers each check so that a late answer can be told apart: if the page is enabled twice,
    // the answer to check 1 is dropped because the counter already stands at 2.
    const uint64_t serial = ++probeSerial_;
    Ref<ShowBanner> self(this);
    web::fetchAsync({probe, 64 * 1024, 5, false}, [self, serial](web::Response r) {
        if (!self || serial != self->probeSerial_ || !self->isActiveAndEnabled()) return;
        // A successful reply with an empty body still counts as offline.
        self->online = r.ok && !r.body.empty();
        self->checked = true;
        self->apply();
    });
}

// Switches strip and banner together, so the strip is never turned on without a banner to cover
// it. Without a bridge the strip goes off and there is no banner to switch.
void ShowBanner::apply() {
    ApplovinBridge* bridge = ApplovinBridge::instance;
    const bool show = online && bridge && bridge->availableBanner();
    if (strip) strip->setActive(show);
    if (!bridge) return;
    if (show)
        bridge->ShowBannerAdsApplovin();
    else
        bridge->HidenBannerAdsApplovin();
}

// Calls apply only while the strip is off; once it is on, the bridge is not asked to show the
// banner again every frame.
void ShowBanner::update() {
    // A banner that loads after the check still shows while the page stays up.
    if (online && strip && !strip->activeSelf() && ApplovinBridge::instance &&
        ApplovinBridge::instance->availableBanner())
        apply();
}

void ShowBanner::onDestroy() {
    if (strip) strip->setActive(false);
    if (ApplovinBridge::instance) ApplovinBridge::instance->HidenBannerAdsApplovin();
    // Cleared only if it still points here, since the awake of a newer page may already have
    // replaced it.
    if (instance == this) instance = nullptr;
}

}  // namespace td
