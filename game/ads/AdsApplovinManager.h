#pragma once
// The advert network wiring: starts the SDK, keeps one interstitial, one rewarded, one
// banner and one app-open advert loaded, retries failed loads with a growing wait, turns
// the SDK's answers into the game's close and reward actions in the frame loop, and
// reports every paid impression to analytics and attribution. Beside it: CheckAOA (the
// start-up app-open advert), HiddenBanner (no banner behind a full-screen panel) and
// ShowBanner (the banner and its black strip while online).
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/platform/Ads.h"
#include "game/ads/AdsPrefs.h"

namespace td {

class AdsApplovinManager : public Component {
    TD_COMPONENT(AdsApplovinManager, Component)
public:
    static inline AdsApplovinManager* instance = nullptr;

    // Settings (from ServiceSettings when the scene object starts; empty by default).
    std::string maxSdkKey;  // from the settings; a secret, so not reflected (never dumped or saved)
    std::string adUnitIdInter, adUnitIdReward, bannerAdUnitID, appOpenId;

    int32_t retryAttemptInter = 0, retryAttemptReward = 0, retryAttemptBanner = 0;
    bool isBannerLoaded = false;

    AdAction onInterClose;
    bool interClosedFlag = false;
    AdAction rvCompletetd, rvFailed;
    bool rewardClosedFlag = false, rewardCompletedFlag = false;

    bool isAppOpenAdsShowOnStartUp = false;
    bool isCanShowAOAWhenBackToGame = true;
    float timeStart = 0;
    std::chrono::system_clock::time_point timeStartPause = std::chrono::system_clock::now();

    // The network in use; null means Services::ads().
    AdNetwork* network = nullptr;
    bool sdkInitialized = false;

    static void reflect(TypeBuilder<AdsApplovinManager>& t);

    bool ShowInterstitial(AdAction onClose);
    bool ShowReward(AdAction onCompleted, AdAction onFailed);
    void ShowBanner();
    void HidenBanner();
    bool isAvailableBanner() const { return isBannerLoaded; }
    bool isAvailableVideo() const;
    bool isAvailableInter() const;
    bool isAvailableAppOpen() const;
    bool interstitialShowing() const { return interShowing_; }
    void ShowAdsOnStartUp();
    void ShowAdIfReady();
    void LoadInterstitial();
    void LoadRewardedAd();
    void LoadAppOpen();
    void DelayInitBanner();

    // 2, 4, 8, 16, 32, 64, 64, ... seconds for the n-th failure in a row (n from 1).
    static float retryDelay(int32_t attempt);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void onApplicationPause(bool paused, double secondsAway) override;

private:
    AdNetwork* net() const;
    void onSdkInitialized();
    void processInterClosed();
    void processRewardClosed();
    void onPaid(const AdInfo& info);
    bool started_ = false;
    bool interShowing_ = false;  // an interstitial is on screen (shown, not yet hidden)
};

// Asks for the start-up app-open advert when its scene starts, except on the
// installation's first start (counted in "AppStarts"). It never shows over the splash:
// it waits for the next screen, then (real seconds, up to `waitSeconds`) for the SDK to
// start and the advert to load before asking.
class CheckAOA : public Component {
    TD_COMPONENT(CheckAOA, Component)
public:
    float waitSeconds = 8;
    std::string splashScene = "Startup";
    // Destroys its own object once it has asked (a run object made only for start-up).
    bool destroyWhenDone = false;
    static void reflect(TypeBuilder<CheckAOA>& t);
    void start() override;
};

// Whenever its object becomes active: its backdrop goes and the banner hides.
class HiddenBanner : public Component {
    TD_COMPONENT(HiddenBanner, Component)
public:
    Ref<GameObject> backdrop;
    static void reflect(TypeBuilder<HiddenBanner>& t);
    void onEnable() override;
};

// Shows the banner and a black strip behind it while the device is online. The
// connectivity check fetches the probe page on a worker (a blocking fetch would freeze
// the frame); until it answers the strip stays off.
class ShowBanner : public Component {
    TD_COMPONENT(ShowBanner, Component)
public:
    static inline ShowBanner* instance = nullptr;
    Ref<GameObject> strip;
    bool online = false;
    bool checked = false;
    static void reflect(TypeBuilder<ShowBanner>& t);
    void awake() override { instance = this; }
    void onEnable() override;
    void update() override;
    void onDestroy() override;

private:
    void apply();
    uint64_t probeSerial_ = 0;
};

}  // namespace td
