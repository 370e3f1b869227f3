// The network wiring: start-up, back-off, close and reward actions, app-open adverts,
// the banner and paid impressions.
#include "ads/AdsTestKit.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Automation.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"

namespace td::test {
namespace {

using WiringTest = AdsTest;

TEST_F(WiringTest, StartingTheSdkLoadsEveryFormatAndCreatesTheBannerHalfASecondLater) {
    startAds(false);
    EXPECT_TRUE(net->onInit);
    // Passing false leaves the start unfinished until finishInit below, so the empty call list is
    // checked in between.
    EXPECT_TRUE(net->calls.empty());  // nothing before the SDK says it is ready
    net->finishInit();
    EXPECT_EQ(net->count("load", AdFormat::AppOpen), 1);
    EXPECT_EQ(net->count("load", AdFormat::Interstitial), 1);
    EXPECT_EQ(net->count("load", AdFormat::Rewarded), 1);
    // The zero here and the one after 0.6 s bracket the half-second delay, so creating the banner
    // together with the three loads would fail.
    EXPECT_EQ(net->count("createBanner", AdFormat::Banner), 0);
    run(0.6);
    EXPECT_EQ(net->count("createBanner", AdFormat::Banner), 1);
    EXPECT_EQ(net->bannerOptions.extraParameters["adaptive_banner"], "false");
    EXPECT_FLOAT_EQ(net->bannerOptions.width, 720);
    EXPECT_TRUE(net->bannerOptions.bottomCentre);
    // No built-in keys: the settings are empty unless the player's settings name them.
    EXPECT_TRUE(net->sdkKey.empty());
    EXPECT_TRUE(manager()->adUnitIdInter.empty());
}

TEST_F(WiringTest, TheSdkKeyReachesTheSdkAndNothingElse) {
    const std::string key = "Zq3v-secret-sdk-key_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234";
    ServiceSettings settings;
    settings.ads.sdkKey = key;
    Services::setSettings(settings);
    // The capture begins before startAds, so the lines logged during start-up are searched for the
    // key as well.
    LogCapture log;
    startAds();
    EXPECT_EQ(net->sdkKey, key);
    // Not a reflected field: no scenario dump, field condition or saved prefab can show it.
    EXPECT_EQ(AdsApplovinManager::staticType().findField("maxSdkKey"), nullptr);
    EXPECT_EQ(Automation::dumpWorld().dump().find(key), std::string::npos);
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
    // Services holds its settings beyond this test, so the defaults are put back. Otherwise the
    // key would still be there for later tests, and the start-up test expects an empty one.
    Services::setSettings({});
}

TEST_F(WiringTest, FailedLoadsRetryAfterTwoFourEightUpToSixtyFourSecondsWithoutLimit) {
    startAds();
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded}) {
        SCOPED_TRACE(adFormatName(f));
        // The load made at start-up is dropped from the record, so that the count equals the
        // number of retries.
        net->calls.clear();
        for (int failure = 0; failure < 10; ++failure) {
            net->loadFailed(f);
            // The next failure is reported only after the retry for the previous one has been
            // made, so the waits never overlap. The 70 s limit leaves room for the longest wait of
            // 64 s, and steps of 0.125 s keep the measured times close.
            ASSERT_TRUE(runUntil([&] { return net->count("load", f) == failure + 1; }, 70, 0.125));
        }
        std::vector<double> t = net->times("load", f);
        std::vector<double> waits;
        double last = t.front() - 2;  // the first retry follows the first failure, 2 s before it
        for (double x : t) {
            // A retry is seen on a frame, not at the exact moment, so each gap is rounded to whole
            // seconds.
            waits.push_back(std::round(x - last));
            last = x;
        }
        // With the first failure at 0 s the loads fall at about 2, 6, 14, 30, 62 and 126 s, and
        // from then on every 64 s. The last five equal entries show both the cap and that the
        // retries do not stop there.
        EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 32, 64, 64, 64, 64, 64}));
        net->loaded(f);  // success starts the count again
        net->loadFailed(f);
        const double at = Time::time();
        // The record still holds the ten retries, so this one is the eleventh. Had the success not
        // reset the count, the wait would be 64 s and the 10 s limit would fail the test. The
        // tolerance of 0.3 s covers one step of 0.25 s.
        ASSERT_TRUE(runUntil([&] { return net->count("load", f) == 11; }, 10, 0.25));
        EXPECT_NEAR(Time::time() - at, 2, 0.3);
    }
}

TEST_F(WiringTest, TheBannerRetriesAndLogsItsLoads) {
    startAds();
    // The banner is created only after the start-up delay, so the failure has to be reported after
    // that.
    run(0.6);
    LogCapture log;
    net->loadFailed(AdFormat::Banner, "no fill");
    EXPECT_FALSE(manager()->isAvailableBanner());
    EXPECT_TRUE(log.contains("Banner failed to load with error code: no fill"));
    EXPECT_TRUE(log.contains("Load Banner Fail:unit-BANNER"));
    // This is just past the first back-off step of 2 s. The banner's retry shows up as a second
    // createBanner, where the other formats record a load.
    run(2.1);
    EXPECT_EQ(net->count("createBanner", AdFormat::Banner), 2);
    net->loaded(AdFormat::Banner);
    EXPECT_TRUE(manager()->isAvailableBanner());
    EXPECT_TRUE(bridge()->availableBanner());
    EXPECT_TRUE(log.contains("Banner Loaded:unit-BANNER"));
    EXPECT_EQ(manager()->retryAttemptBanner, 0);
}

TEST_F(WiringTest, AnInterstitialCloseRunsItsActionOnceInTheNextFrame) {
    startAds();
    // Interstitials asked for through the bridge come after at least 46 s of game time in these
    // tests. Requests made on the manager directly, as in the close action test further down,
    // succeed without that wait.
    run(46, 0.5);
    LogCapture log;
    net->ready[AdFormat::Interstitial] = true;
    int closes = 0;
    ASSERT_TRUE(bridge()->ShowInterAdsApplovin([&] { ++closes; }));
    EXPECT_TRUE(log.contains("Showing"));
    // Showing an interstitial clears this flag. The background test has a row for the effect: a
    // return after an interstitial brings up no app-open advert.
    EXPECT_FALSE(manager()->isCanShowAOAWhenBackToGame);
    net->hidden(AdFormat::Interstitial);
    // The close callback only raises a flag, and the action waits for the next frame. That gap is
    // what the test of overlapping requests below relies on.
    EXPECT_TRUE(manager()->interClosedFlag);
    EXPECT_EQ(closes, 0);
    frame();
    EXPECT_EQ(closes, 1);
    frame();
    net->hidden(AdFormat::Interstitial);  // a stray second close runs nothing again
    frame();
    EXPECT_EQ(closes, 1);
    // None ready: "Ad not ready", false, no action.
    run(46, 0.5);
    // The 46 s have passed again, so the refusal comes from the missing advert and not from the
    // time since the last one.
    EXPECT_FALSE(bridge()->ShowInterAdsApplovin([&] { ++closes; }));
    frame();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(log.contains("Ad not ready"));
}

TEST_F(WiringTest, ARewardedAdvertPaysOnlyWhenWatchedToItsEnd) {
    GameFlowData* flow = createObject("Flow")->addComponent<GameFlowData>();
    // The entry is pushed last, so back() finds it below. It counts watched videos, which lets the
    // test see progress beside the coins.
    flow->achievementPool.push_back({achievementId(ACHIEVEMENT::VIDEOS), 3, 100, "achieVideosTest"});
    startAds();
    struct Case {
        const char* name;
        bool rewarded;
        bool withFailed;
        int completed, failed;
    } cases[] = {
        {"watched to the end", true, true, 1, 0},
        {"closed early", false, true, 0, 1},
        {"closed early, no failure action", false, false, 0, 0},
    };
    int videos = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net->ready[AdFormat::Rewarded] = true;
        int completed = 0, failed = 0;
        AdAction onFailed;
        // In the last row onFailed stays empty, and an early close has to cope with having no
        // action to call.
        if (c.withFailed) onFailed = [&] { ++failed; };
        // The reward pays coins; it is stored with the count of videos watched, in one commit.
        ASSERT_TRUE(bridge()->ShowRewarAdsApplovin(
            [&] {
                ++completed;
                PlayerPersistentData::ensure()->addCoin(50);
            },
            onFailed));
        // Counted after the show and before the close, so the one extra load expected below is the
        // one that prepares the next advert.
        const int loads = net->count("load", AdFormat::Rewarded);
        // The reward callback comes before the close and pays nothing by itself. It only decides
        // which of the two actions the close will run.
        if (c.rewarded) net->reward();
        EXPECT_EQ(completed, 0);
        // The counter is read just before the close. A full watch changes both the coins and the
        // video count yet may write the file only once, and an early close writes nothing.
        const uint64_t writes = Prefs::fileWrites();
        net->hidden(AdFormat::Rewarded);  // acted upon at once
        EXPECT_EQ(Prefs::fileWrites() - writes, c.completed ? 1u : 0u);
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(failed, c.failed);
        frame();
        // Checked again after a frame, because a rewarded close acts at once and the frame must
        // not run the action a second time.
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(net->count("load", AdFormat::Rewarded), loads + 1);
        // The total goes 1, 1, 1 over the three rows, since only the first one is watched to its
        // end.
        videos += c.completed;
        EXPECT_EQ(flow->achievementPool.back().currentPlayingAmount(), videos);
    }
    // Not ready: false, and neither action runs.
    int ran = 0;
    // Both actions raise the same counter, so a zero at the end rules out either of them.
    EXPECT_FALSE(bridge()->ShowRewarAdsApplovin([&] { ++ran; }, [&] { ++ran; }));
    // A close with no advert up must not run actions left over from the refused request or from an
    // earlier row.
    net->hidden(AdFormat::Rewarded);
    frame();
    EXPECT_EQ(ran, 0);
    // Shown, then failing to display: the failure action, never the reward.
    net->ready[AdFormat::Rewarded] = true;
    int completed = 0, failed = 0;
    ASSERT_TRUE(bridge()->ShowRewarAdsApplovin([&] { ++completed; }, [&] { ++failed; }));
    // The request has already returned true here, so the failure can reach the caller only through
    // its action.
    net->displayFailed(AdFormat::Rewarded);
    frame();
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(failed, 1);
}

TEST_F(WiringTest, ReturningFromTheBackgroundShowsAnAppOpenAdvertAfterTimeShowAOA) {
    struct Case {
        const char* name;
        double away;
        bool interstitialFirst;
        bool ready;
        int shows, loads;
    } cases[] = {
        {"11 s away", 11, false, true, 1, 0},
        {"9 s away", 9, false, true, 0, 0},
        {"11 s away, none ready", 11, false, false, 0, 1},
        {"11 s away after an interstitial", 11, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new world and a new network and goes through SetUp again, so neither
        // flags nor recorded calls pass from one row to the next. This is why the shows can be
        // compared outright.
        World::get().reset();
        net = std::make_shared<ScriptedAdNetwork>();
        SetUp();
        startAds();
        if (c.interstitialFirst) {
            run(46, 0.5);
            net->ready[AdFormat::Interstitial] = true;
            ASSERT_TRUE(bridge()->ShowInterAdsApplovin(nullptr));
            // The interstitial is closed and its frame has run before the game goes to the
            // background, and the return is still kept free of an app-open advert.
            net->hidden(AdFormat::Interstitial);
            frame();
        }
        net->ready[AdFormat::AppOpen] = c.ready;
        // Start-up has already loaded an app-open advert, so only the difference is compared. A
        // return with none ready asks for a load in place of a show.
        const int loads = net->count("load", AdFormat::AppOpen);
        World::get().notifyApplicationPause(true, 0);
        // The time away is handed over as a number, so no game time has to run. The 9 s and 11 s
        // rows lie on either side of the limit.
        World::get().notifyApplicationPause(false, c.away);
        EXPECT_EQ(net->count("show", AdFormat::AppOpen), c.shows);
        EXPECT_EQ(net->count("load", AdFormat::AppOpen) - loads, c.loads);
    }
}

TEST_F(WiringTest, TheStartUpAppOpenAdvertWaitsForTheSdkAndShowsOnce) {
    Prefs::setInt("AppStarts", 1);  // not the installation's first start
    World::registerScene("AdsTest", [](Scene&) {});  // a screen of the game's, not the splash
    startAds(false);
    GameObject* g = createObject("CheckAOA");
    auto* check = g->addComponent<CheckAOA>();
    check->destroyWhenDone = true;
    // CheckAOA is already running while the SDK is not ready, so it has to keep waiting and not
    // give up or show too early.
    run(1);
    EXPECT_EQ(net->count("show", AdFormat::AppOpen), 0);
    net->finishInit();
    run(0.5);
    net->loaded(AdFormat::AppOpen);
    run(0.1);
    EXPECT_EQ(net->count("show", AdFormat::AppOpen), 1);
    EXPECT_TRUE(manager()->isAppOpenAdsShowOnStartUp);
    // The object removes itself after the show because destroyWhenDone was set, so it cannot ask
    // again.
    EXPECT_EQ(findObject("CheckAOA"), nullptr);
    // Asked again while one is shown: it loads the next instead.
    net->ready[AdFormat::AppOpen] = true;
    // No close was reported for the first advert, so it still counts as shown. Although another
    // one is ready, the request shows nothing and clears the start-up flag.
    bridge()->CheckOpenAds();
    EXPECT_EQ(net->count("show", AdFormat::AppOpen), 1);
    EXPECT_FALSE(manager()->isAppOpenAdsShowOnStartUp);
}

TEST_F(WiringTest, NoAppOpenAdvertOnTheFirstStartNorOverTheSplash) {
    World::registerScene("Startup", [](Scene&) {});
    World::registerScene("Menu", [](Scene&) {});
    // AppStarts lives in Prefs and outlasts the world reset at the end of the round, so the second
    // round counts as the second start.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        World::get().newScene("Startup");
        startAds();
        net->loaded(AdFormat::AppOpen);
        GameObject* aoa = createObject("CheckAOA");
        dontDestroyOnLoad(aoa);  // a run object, as the app makes it
        aoa->addComponent<CheckAOA>();
        run(3);
        EXPECT_EQ(net->count("show", AdFormat::AppOpen), 0);  // never over the splash
        // CheckAOA was kept across scenes and has been held back by the splash. In the second
        // round leaving the splash is what lets it show, while in the first the start count still
        // forbids it.
        World::get().loadScene("Menu");
        run(0.5);
        EXPECT_EQ(net->count("show", AdFormat::AppOpen), start == 0 ? 0 : 1);
        EXPECT_EQ(Prefs::getInt("AppStarts"), start + 1);
        World::get().reset();
        // Both rounds share one network, so its calls are cleared to let the second count from
        // zero.
        net->calls.clear();
    }
}

TEST_F(WiringTest, AnInterstitialRequestNeverDropsTheCloseActionOfAnother) {
    startAds();
    int closedA = 0, closedB = 0, closedC = 0;
    net->ready[AdFormat::Interstitial] = true;
    // The request goes to the manager itself, so no waiting time is needed before it.
    ASSERT_TRUE(manager()->ShowInterstitial([&] { ++closedA; }));
    // While it is up another request shows nothing and leaves its close action alone.
    net->ready[AdFormat::Interstitial] = true;
    EXPECT_FALSE(manager()->ShowInterstitial([&] { ++closedC; }));
    // It closes, and before the frame acts on that a new request comes.
    net->hidden(AdFormat::Interstitial);
    // At this point the action of A is still pending. The manager runs it before it takes the new
    // one, as otherwise B would overwrite it and A would never be told of its close.
    EXPECT_TRUE(manager()->ShowInterstitial([&] { ++closedB; }));
    // No frame has run since the close, so the new request itself must have run this action.
    EXPECT_EQ(closedA, 1);
    net->hidden(AdFormat::Interstitial);
    frame();
    EXPECT_EQ(closedB, 1);
    EXPECT_EQ(closedC, 0);
    // Two shows for three requests: A and B were shown, and C was refused while A was up.
    EXPECT_EQ(net->count("show", AdFormat::Interstitial), 2);
}

TEST_F(WiringTest, EveryPaidImpressionIsAnAnalyticsEventAndAnAttributionRecord) {
    startAds();
    for (AdFormat f : {AdFormat::AppOpen, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner, AdFormat::MRec})
        net->paid(f, 0.0125);
    // An ASSERT, because back() below needs at least one event. Five events for five formats means
    // one each.
    ASSERT_EQ(analytics->count("ad_impression"), 5);
    const auto& e = analytics->events.back();
    std::vector<std::string> names;
    for (const auto& p : e.parameters) names.push_back(p.name);
    // The order is checked as well as the names, since the values below are read by position.
    EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"}));
    EXPECT_EQ(std::get<std::string>(e.parameters[0].value), "AppLovin");
    EXPECT_EQ(std::get<std::string>(e.parameters[1].value), "TestNet");
    EXPECT_EQ(std::get<std::string>(e.parameters[2].value), "unit-MREC");
    EXPECT_EQ(std::get<std::string>(e.parameters[3].value), "MREC");
    // The value has to be stored as a number: std::get throws if the parameter holds another type,
    // such as text.
    EXPECT_DOUBLE_EQ(std::get<double>(e.parameters[4].value), 0.0125);
    EXPECT_EQ(std::get<std::string>(e.parameters[5].value), "USD");
    ASSERT_EQ(attribution->records.size(), 5u);
    EXPECT_EQ(attribution->records[0].source, "applovin_max_sdk");
    EXPECT_EQ(attribution->records[0].currency, "USD");
    EXPECT_EQ(attribution->records[0].network, "TestNet");
    // The first record belongs to AppOpen, the first format paid, while the event examined above
    // is the last one, MREC.
    EXPECT_EQ(attribution->records[0].unit, "unit-APPOPEN");
}

TEST_F(WiringTest, TheBannerShowsWithItsStripOnlyOnceLoadedAndHidesBehindPanels) {
    Services::setSettings([] {
        ServiceSettings s;
        // With the probe cleared the result does not depend on the machine's network.
        s.connectivityProbeUrl.clear();  // no probe: counted as online
        return s;
    }());
    startAds();
    GameObject* strip = createObject("Strip");
    GameObject* holder = createObject("BannerHolder");
    // The object is inactive while the component is added, so strip is already set when activation
    // starts it. The panel below is built the same way.
    holder->setActive(false);
    auto* show = holder->addComponent<ShowBanner>();
    show->strip.reset(strip);
    holder->setActive(true);
    frame();
    EXPECT_FALSE(strip->activeSelf());  // not loaded yet
    run(0.6);
    net->loaded(AdFormat::Banner);
    frame();
    EXPECT_TRUE(strip->activeSelf());
    // At least one call and not exactly one, so showing the banner repeatedly is allowed.
    EXPECT_GE(net->count("showBanner", AdFormat::Banner), 1);
    // A full-screen panel hides it and its backdrop.
    GameObject* panel = createObject("Panel");
    panel->setActive(false);
    auto* hidden = panel->addComponent<HiddenBanner>();
    hidden->backdrop.reset(strip);
    const int hides = net->count("hideBanner", AdFormat::Banner);
    panel->setActive(true);
    // Activating the panel hides both at once, with no frame in between.
    EXPECT_FALSE(strip->activeSelf());
    EXPECT_EQ(net->count("hideBanner", AdFormat::Banner), hides + 1);
    destroy(holder);
    frame();
    // The second hide comes from destroying the holder: a banner must not outlive the object that
    // showed it.
    EXPECT_EQ(net->count("hideBanner", AdFormat::Banner), hides + 2);
}

TEST_F(WiringTest, WithNoNetworkNothingShowsAndNothingBreaks) {
    Services::setAds(nullptr);
    LogCapture log;
    startAds(false);
    // Longer than the 46 s used elsewhere, so the refusals below cannot be put down to an
    // interstitial coming too early.
    run(50, 0.5);
    // Any action that runs calls FAIL, so the test covers the actions as well as the returned
    // values.
    EXPECT_FALSE(bridge()->ShowInterAdsApplovin([] { FAIL(); }));
    EXPECT_FALSE(bridge()->ShowRewarAdsApplovin([] { FAIL(); }));
    EXPECT_FALSE(bridge()->CheckShowAds());
    EXPECT_FALSE(bridge()->availableBanner());
    // This call and the next return nothing to check. The test passes if they, and the return
    // after 30 s away, get through without a network.
    bridge()->ShowBannerAdsApplovin();
    bridge()->CheckOpenAds();
    World::get().notifyApplicationPause(true, 0);
    World::get().notifyApplicationPause(false, 30);
    EXPECT_TRUE(log.contains("No advert network"));
}

}  // namespace
}  // namespace td::test
