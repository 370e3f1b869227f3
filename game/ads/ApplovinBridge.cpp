/*
 * Decides when an interstitial may show and passes advert requests on to the AdsApplovinManager.
 * The gate compares real time with lastTimeShowAd, which moves forward only when the manager
 * reports that an interstitial or rewarded advert was shown. Without a manager, requests do
 * nothing or return false.
 */
#include "game/ads/ApplovinBridge.h"

#include "engine/base/Time.h"
#include "game/ads/AdsApplovinManager.h"

namespace td {

TD_REGISTER_COMPONENT(ApplovinBridge)

void ApplovinBridge::reflect(TypeBuilder<ApplovinBridge>& t) {
    t.field("adsApplovin", &ApplovinBridge::adsApplovin).field("lastTimeShowAd", &ApplovinBridge::lastTimeShowAd)
        .field("requests", &ApplovinBridge::requests);
}

using namespace adsprefs;

// The range starts at 0, which keeps the gate open at all times; the two intervals below need at
// least 1.
float ApplovinBridge::TimeShowAds() { return read(kTimeShowAds, kDefaultTimeShowAds, 0, kMaxSeconds); }
void ApplovinBridge::setTimeShowAds(float v) { write(kTimeShowAds, v); }
float ApplovinBridge::TimeShowAdsSpam() { return read(kTimeShowAdsSpam, kDefaultTimeShowAdsSpam, 1, kMaxSeconds); }
void ApplovinBridge::setTimeShowAdsSpam(float v) { write(kTimeShowAdsSpam, v); }
float ApplovinBridge::TimeShowAdsSpamEditor() {
    return read(kTimeShowAdsSpamEditor, kDefaultTimeShowAdsSpamEditor, 1, kMaxSeconds);
}
void ApplovinBridge::setTimeShowAdsSpamEditor(float v) { write(kTimeShowAdsSpamEditor, v); }

void ApplovinBridge::awake() {
    if (!claimInstance(this, instance, true)) return;
    // A manager that is already set is kept; otherwise the one on the same object is taken.
    if (!adsApplovin) adsApplovin.reset(getComponent<AdsApplovinManager>());
}

AdsApplovinManager* ApplovinBridge::manager() const {
    if (adsApplovin) return adsApplovin.get();
    return AdsApplovinManager::instance;
}

bool ApplovinBridge::timeGateOpen() const {
    // With a gap of 45 and the last advert at 100 s, the gate opens at 145 s. lastTimeShowAd
    // starts at 0, so the gap also runs from start-up.
    return Time::realtimeSinceStartup() - lastTimeShowAd >= TimeShowAds();
}

bool ApplovinBridge::ShowInterAdsApplovin(AdAction onClose) {
    ++requests;
    if (!timeGateOpen()) return false;
    AdsApplovinManager* m = manager();
    // A refusal leaves lastTimeShowAd alone, so a failed attempt does not delay the next one.
    if (!m || !m->ShowInterstitial(std::move(onClose))) return false;
    lastTimeShowAd = static_cast<float>(Time::realtimeSinceStartup());
    return true;
}

bool ApplovinBridge::CheckShowAds() {
    AdsApplovinManager* m = manager();
    return timeGateOpen() && m && m->isAvailableInter();
}

bool ApplovinBridge::ShowRewarAdsApplovin(AdAction onCompleted, AdAction onFailed) {
    // The gate is not asked here, yet a shown advert restarts it.
    AdsApplovinManager* m = manager();
    if (!m || !m->ShowReward(std::move(onCompleted), std::move(onFailed))) return false;
    // The player chose to watch this one: no interstitial follows it within the gap.
    lastTimeShowAd = static_cast<float>(Time::realtimeSinceStartup());
    return true;
}

void ApplovinBridge::ShowBannerAdsApplovin() {
    if (AdsApplovinManager* m = manager()) m->ShowBanner();
}

void ApplovinBridge::HidenBannerAdsApplovin() {
    if (AdsApplovinManager* m = manager()) m->HidenBanner();
}

bool ApplovinBridge::availableBanner() const {
    AdsApplovinManager* m = manager();
    return m && m->isAvailableBanner();
}

void ApplovinBridge::CheckOpenAds() {
    if (AdsApplovinManager* m = manager()) m->ShowAdsOnStartUp();
}

}  // namespace td
