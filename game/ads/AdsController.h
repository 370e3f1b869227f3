#pragma once
// The interstitial countdowns. While a launch is simulated (or the editor is in use) an
// interval counts down in game time; when it runs out and an interstitial may show, a
// five-step on-screen countdown ("Ads in 4 seconds" ... "Ads in 0 seconds") runs, the
// game freezes and the interstitial shows. `AdsController` is the gameplay one,
// `AdsControllerEditor` the map editor's, with its own interval.
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/Label.h"
#include "game/ads/ApplovinBridge.h"

namespace td {

class AdsCountdown : public Component {
public:
    Ref<Label> labelCount;    // the countdown text
    Ref<Label> labelWaiting;  // shown while the advert loads
    Ref<GameObject> bg;       // full-screen backdrop
    bool countTime = false;   // the interval runs while true
    // An interstitial is owed: the interval ran out, or a launch ended. In play it never
    // shows during a launch or over its results; it shows when the player leaves them.
    bool interstitialDue = false;

    void SetCountTime(bool flag) { countTime = flag; }
    void ContinueCountTime() { countTime = true; }
    // Stops counting, refills the interval, hides the backdrop and labels and stops a
    // running on-screen countdown. Every way off the screen goes through here.
    void ResetCountTime();
    // Freezes the game and shows an interstitial now (no countdown), if one may show.
    virtual void CheckShowAds();
    bool countdownRunning() const { return routine_ != 0; }
    void MarkDue() { interstitialDue = true; }
    // The player leaves a launch or its results: an owed interstitial shows now, the game
    // held while it shows, when the gap since the last advert allows and one is ready
    // (else it stays owed). True when one shows.
    bool ShowDue();
    // Whether an interval that runs out waits for the player to leave (play) or counts
    // down on screen and shows at once (the editor).
    virtual bool waitsForLeave() const { return false; }

    // The seconds left in the interval (its preference key) and the full interval.
    virtual const char* rangeKey() const = 0;
    virtual float interval() const = 0;
    // The interval left runs down every frame in memory; the store gets it when counting
    // starts or stops, when time stands still (pause, an advert), every few seconds of
    // counting (so a killed game loses at most those), when the app goes to the
    // background and when the countdown goes (scene change, exit).
    float timeRange() const { return range_; }
    void setTimeRange(float v);
    static constexpr float kStoreEverySeconds = 5;

    void awake() override;
    void start() override;
    void update() override;
    void onDisable() override { storeRange(); }
    void onApplicationPause(bool paused, double) override {
        if (paused) storeRange();
    }

protected:
    Routine countdown();
    void showWaiting(bool on);
    void storeRange();
    RoutineId routine_ = 0;

private:
    bool live_ = false;  // awakened as the countdown (a duplicate never is)
    float range_ = 0;
    float stored_ = 0;
    bool haveStored_ = false;
    float sinceStored_ = 0;
    bool wasCounting_ = false;
};

class AdsController : public AdsCountdown {
    TD_COMPONENT(AdsController, Component)
public:
    static inline AdsController* instance = nullptr;
    static void reflect(TypeBuilder<AdsController>& t);
    // "Applovin_TimeRange", refilled from "Applovin_TimeShowAdsSpam": the live countdown's
    // value, else the stored one.
    static float TimeRange();
    const char* rangeKey() const override;
    float interval() const override;
    bool waitsForLeave() const override { return true; }
    void awake() override {
        if (claimInstance(this, instance, false)) AdsCountdown::awake();
    }
    void onDestroy() override { releaseInstance(this, instance); }
    // The results screen asks here; the facade shows it (no gate): `onCompleted` runs only
    // when it is watched to its end, and with none ready neither action runs.
    bool ShowRewarAdsApplovin(AdAction onCompleted, AdAction onFailed = {});
};

class AdsControllerEditor : public AdsCountdown {
    TD_COMPONENT(AdsControllerEditor, Component)
public:
    static inline AdsControllerEditor* instance = nullptr;
    static void reflect(TypeBuilder<AdsControllerEditor>& t);
    // "Applovin_TimeRangeEditor", refilled from "TimeShowAdsSpamEditor" (live, else stored).
    static float TimeRangeEditor();
    const char* rangeKey() const override;
    float interval() const override;
    // The editor's immediate variant restores time on close or failure and leaves
    // `countTime` alone.
    void CheckShowAds() override;
    void awake() override {
        if (claimInstance(this, instance, false)) AdsCountdown::awake();
    }
    void onDestroy() override { releaseInstance(this, instance); }
};

// The countdown's own overlay in the active scene: a canvas above the HUD with the
// backdrop and the two labels, and the countdown component on it.
AdsController* buildAdsCountdown();
AdsControllerEditor* buildAdsCountdownEditor();

}  // namespace td
