#pragma once
// The advert facade: one instance for the whole run. It holds the pacing settings, keeps
// interstitials apart by the time gate and forwards rewarded, banner and app-open
// requests to the network wiring (AdsApplovinManager).
#include <cstdint>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/ads/AdsPrefs.h"

namespace td {

class AdsApplovinManager;

class ApplovinBridge : public Component {
    TD_COMPONENT(ApplovinBridge, Component)
public:
    static inline ApplovinBridge* instance = nullptr;
    Ref<AdsApplovinManager> adsApplovin;
    // Seconds since start-up (real) at which the last interstitial was shown.
    float lastTimeShowAd = 0;
    // Interstitial requests made this run (shown or not).
    int32_t requests = 0;

    static void reflect(TypeBuilder<ApplovinBridge>& t);

    // Minimum seconds between two interstitials ("Applovin_TimeShowAds", 45).
    static float TimeShowAds();
    static void setTimeShowAds(float v);
    // The gameplay countdown interval ("Applovin_TimeShowAdsSpam", 30).
    static float TimeShowAdsSpam();
    static void setTimeShowAdsSpam(float v);
    // The editor countdown interval ("TimeShowAdsSpamEditor", 60).
    static float TimeShowAdsSpamEditor();
    static void setTimeShowAdsSpamEditor(float v);

    // Shows an interstitial when the gate is open and one is ready; `onClose` (may be
    // empty) runs once it closes. False, with nothing shown, otherwise.
    bool ShowInterAdsApplovin(AdAction onClose);
    // The gate is open and an interstitial is ready; shows nothing.
    bool CheckShowAds();
    // A rewarded advert, with no gate. The reward is paid only in `onCompleted`.
    bool ShowRewarAdsApplovin(AdAction onCompleted, AdAction onFailed = {});
    void ShowBannerAdsApplovin();
    void HidenBannerAdsApplovin();
    bool availableBanner() const;
    // The start-up app-open advert.
    void CheckOpenAds();

    bool timeGateOpen() const;

    void awake() override;
    void onDestroy() override { releaseInstance(this, instance); }

private:
    AdsApplovinManager* manager() const;
};

}  // namespace td
