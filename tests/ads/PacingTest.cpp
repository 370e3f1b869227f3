// Interstitial pacing: the time gate, the gameplay and editor countdowns, the facade.
#include "ads/AdsTestKit.h"
#include "engine/platform/Prefs.h"
#include "game/ads/AdsPrefs.h"

namespace td::test {
namespace {

class PacingTest : public AdsTest {
protected:
    AdsController* ads = nullptr;
    void SetUp() override {
        AdsTest::SetUp();
        startAds();
        ads = buildAdsCountdown();
        cd = ads;
        frame();
    }
    // The countdown under test: the editor's counts down on screen and shows at once (in
    // play an interval that runs out waits for the player to leave the launch).
    AdsCountdown* cd = nullptr;
    void countdownInTheEditor() {
        Prefs::setFloat(adsprefs::kTimeShowAdsSpamEditor, 30);
        cd = buildAdsCountdownEditor();
        frame();
    }
    bool counting() const { return cd->labelCount->gameObject()->activeSelf(); }
    std::string countText() const { return cd->labelCount->text; }
    bool waiting() const { return cd->labelWaiting->gameObject()->activeSelf() && cd->bg->activeSelf(); }
};

TEST_F(PacingTest, TheTimeGateKeepsInterstitialsApart) {
    net->ready[AdFormat::Interstitial] = true;
    struct Step {
        double at;  // seconds since start-up
        bool shows;
    } steps[] = {{1, false}, {44.5, false}, {45.2, true}, {60, false}, {90, false}, {90.3, true}};
    for (const Step& s : steps) {
        run(s.at - Time::realtimeSinceStartup(), 0.1);
        net->ready[AdFormat::Interstitial] = true;
        EXPECT_EQ(bridge()->CheckShowAds(), s.shows) << s.at;
        EXPECT_EQ(bridge()->ShowInterAdsApplovin(nullptr), s.shows) << s.at;
        if (s.shows) {
            EXPECT_NEAR(bridge()->lastTimeShowAd, s.at, 0.11);
            net->hidden(AdFormat::Interstitial);  // closed: one interstitial is up at a time
        }
    }
    EXPECT_EQ(net->count("show", AdFormat::Interstitial), 2);
}

TEST_F(PacingTest, NoAdvertReadyMeansNothingShownAndAFreshInterval) {
    LogCapture log;
    run(50, 0.1);  // the gate is open
    ads->countTime = true;
    run(29.8, 0.1);
    EXPECT_FALSE(counting());
    run(0.4, 0.1);  // the interval runs out with no interstitial loaded
    EXPECT_FALSE(counting());
    EXPECT_TRUE(ads->countTime);
    EXPECT_NEAR(AdsController::TimeRange(), 30 - 0.2, 0.25);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(bridge()->ShowRewarAdsApplovin([] { FAIL(); }, [] { FAIL(); }));
    EXPECT_TRUE(log.contains("Ad not ready"));
}

TEST_F(PacingTest, AFreshInstallShowsNoCountdownBeforeThirtySecondsOfPlayNorAnAdvertBeforeFortyFive) {
    countdownInTheEditor();
    net->ready[AdFormat::Interstitial] = true;
    cd->countTime = true;
    run(29.9, 0.1);
    EXPECT_FALSE(counting());
    run(0.2, 0.1);  // 30 s of play, but only 30 s since start-up: the gate is shut
    EXPECT_FALSE(counting());
    EXPECT_EQ(net->count("show", AdFormat::Interstitial), 0);
    run(29.9, 0.1);  // the second interval ends at 60 s: the gate is open
    ASSERT_TRUE(counting());
    EXPECT_EQ(countText(), "Ads in 4 seconds");
    // The on-screen countdown, one label a second, while the game still runs.
    std::vector<std::string> seen{countText()};
    while (counting() && seen.size() < 10) {
        frame(0.05);
        if (counting() && countText() != seen.back()) seen.push_back(countText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Ads in 4 seconds", "Ads in 3 seconds", "Ads in 2 seconds",
                                              "Ads in 1 seconds", "Ads in 0 seconds"}));
    // Frozen, waiting for the advert, which is on its way.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(waiting());
    EXPECT_EQ(net->count("show", AdFormat::Interstitial), 1);
    EXPECT_FALSE(cd->countTime);
    run(3);  // however long it shows
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    net->hidden(AdFormat::Interstitial);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);  // the close is acted upon in the frame loop
    frame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(cd->countTime);
    EXPECT_EQ(net->count("load", AdFormat::Interstitial), 2);  // the next one loads
}

TEST_F(PacingTest, ResettingDuringTheOnScreenCountdownStopsIt) {
    countdownInTheEditor();
    run(50, 0.1);
    net->ready[AdFormat::Interstitial] = true;
    cd->countTime = true;
    run(30.2, 0.1);
    ASSERT_TRUE(counting());
    run(1.5, 0.1);
    EXPECT_EQ(countText(), "Ads in 3 seconds");
    cd->ResetCountTime();
    EXPECT_FALSE(counting());
    EXPECT_FALSE(cd->countdownRunning());
    run(6, 0.1);
    EXPECT_FALSE(counting());
    EXPECT_FALSE(waiting());
    EXPECT_EQ(net->count("show", AdFormat::Interstitial), 0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(AdsControllerEditor::TimeRangeEditor(), 30);
}

TEST_F(PacingTest, SlowMotionStretchesTheIntervalAndTheCountdownAndSurvivesTheAdvert) {
    countdownInTheEditor();
    run(50, 0.1);
    net->ready[AdFormat::Interstitial] = true;
    Time::setTimeScale(0.5f);
    cd->countTime = true;
    run(59.5, 0.1);  // 29.75 s of game time
    EXPECT_FALSE(counting());
    ASSERT_TRUE(runUntil([&] { return counting(); }, 1, 0.05));
    const double started = Time::realtimeSinceStartup();
    ASSERT_TRUE(runUntil([&] { return waiting(); }, 20, 0.05));
    EXPECT_NEAR(Time::realtimeSinceStartup() - started, 2 * 4.2, 0.2);  // 4.2 game seconds
    net->hidden(AdFormat::Interstitial);
    frame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(PacingTest, AnAdvertThatDoesNotShowNeverLeavesTheGameFrozen) {
    countdownInTheEditor();
    run(50, 0.1);
    // Ready when the interval ends, gone when the countdown asks for it.
    net->ready[AdFormat::Interstitial] = true;
    cd->countTime = true;
    run(30.2, 0.1);
    ASSERT_TRUE(counting());
    net->ready[AdFormat::Interstitial] = false;
    run(5, 0.1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(cd->countTime);
    // Shown, then failing to display: the close action still unfreezes.
    net->ready[AdFormat::Interstitial] = true;
    ads->CheckShowAds();  // the immediate variant in play
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    net->displayFailed(AdFormat::Interstitial);
    frame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(PacingTest, InPlayTheOwedAdvertWaitsForThePlayerToLeaveTheLaunch) {
    run(50, 0.1);
    net->ready[AdFormat::Interstitial] = true;
    ads->countTime = true;
    run(30.2, 0.1);  // the interval runs out in flight: nothing interrupts it
    EXPECT_FALSE(counting());
    EXPECT_FALSE(waiting());
    EXPECT_EQ(net->count("show", AdFormat::Interstitial), 0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(ads->interstitialDue);
    EXPECT_TRUE(ads->countTime);  // the next interval counts on
    // The player leaves: it shows now and holds the game until it closes.
    EXPECT_TRUE(ads->ShowDue());
    EXPECT_FALSE(ads->interstitialDue);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    net->hidden(AdFormat::Interstitial);
    frame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(ads->ShowDue());  // nothing owed
    // Owed while the gap since the last advert is shut: it stays owed.
    ads->MarkDue();
    net->ready[AdFormat::Interstitial] = true;
    EXPECT_FALSE(ads->ShowDue());
    EXPECT_TRUE(ads->interstitialDue);
    run(46, 0.1);
    EXPECT_TRUE(ads->ShowDue());
}

TEST_F(PacingTest, AnAdvertNeverChangesThePauseNorTheSlowMotion) {
    struct Case {
        const char* name;
        float before;         // the scale when the advert shows (0.5: slow motion)
        int pauseAt;          // 0: no pause, 1: while it shows, 2: after it closed, before its close runs
        float expected;
    } cases[] = {{"slow motion", 0.5f, 0, 0.5f},
                 {"paused while it shows", 1, 1, 0},
                 {"paused as it closes", 1, 2, 0},
                 {"paused in slow motion", 0.5f, 1, 0}};
    run(50, 0.1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Time::setTimeScale(c.before);
        net->ready[AdFormat::Interstitial] = true;
        ads->MarkDue();
        ASSERT_TRUE(ads->ShowDue());
        EXPECT_FLOAT_EQ(Time::timeScale(), 0);
        if (c.pauseAt == 1) Time::setTimeScale(0);
        frame();
        net->hidden(AdFormat::Interstitial);
        if (c.pauseAt == 2) Time::setTimeScale(0);
        frame();
        EXPECT_FLOAT_EQ(Time::timeScale(), c.expected);
        EXPECT_EQ(Time::holds(), 0);
        Time::setTimeScale(1);
        run(46, 0.1);
    }
}

TEST_F(PacingTest, StoredValuesThatAreNotSaneReadAsTheDefaults) {
    struct Case {
        float stored;
        float expected;
    } cases[] = {{12, 12}, {-5, 30}, {0, 30}, {1e30f, 30}, {86400, 86400}};
    for (const Case& c : cases) {
        Prefs::setFloat(adsprefs::kTimeShowAdsSpam, c.stored);
        EXPECT_FLOAT_EQ(ApplovinBridge::TimeShowAdsSpam(), c.expected) << c.stored;
    }
    Prefs::setString(adsprefs::kTimeShowAds, "garbage");
    EXPECT_FLOAT_EQ(ApplovinBridge::TimeShowAds(), 45);
    EXPECT_FLOAT_EQ(ApplovinBridge::TimeShowAdsSpamEditor(), 60);
    EXPECT_FLOAT_EQ(VelmaroBridge::SettingCheckSpam(), 2);
    EXPECT_FLOAT_EQ(VelmaroBridge::TimeShowAOA(), 10);
}

TEST_F(PacingTest, TheCountdownsStartWithAFullIntervalUnderTheirOwnKeys) {
    // The interval survives in the store, and every start refills it.
    Prefs::setFloat("Applovin_TimeShowAdsSpam", 20);
    Prefs::setFloat("TimeShowAdsSpamEditor", 40);
    Prefs::setFloat("Applovin_TimeRange", 3);
    LogCapture log;
    destroy(ads->gameObject());
    frame();
    ads = buildAdsCountdown();
    AdsControllerEditor* editor = buildAdsCountdownEditor();
    frame();
    EXPECT_FLOAT_EQ(Prefs::getFloat("Applovin_TimeRange"), 20);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Applovin_TimeRangeEditor"), 40);
    EXPECT_TRUE(log.contains("Time range 20"));
    EXPECT_TRUE(log.contains("Time range 40"));
    editor->countTime = true;
    run(10, 0.1);
    EXPECT_NEAR(editor->timeRange(), 30, 0.11);
    EXPECT_NEAR(AdsControllerEditor::TimeRangeEditor(), 30, 0.11);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Applovin_TimeRange"), 20);  // the gameplay one is idle
    editor->ResetCountTime();
    EXPECT_FLOAT_EQ(Prefs::getFloat("Applovin_TimeRangeEditor"), 40);
    // The editor's immediate variant unfreezes and leaves its flag alone.
    run(50, 0.1);
    net->ready[AdFormat::Interstitial] = true;
    editor->CheckShowAds();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    net->hidden(AdFormat::Interstitial);
    frame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(editor->countTime);
}

TEST_F(PacingTest, TheIntervalRunsDownInMemoryAndReachesTheStoreOnChangesPausesAndExit) {
    // A frame costs no write; the store is never more than a few seconds behind.
    ads->countTime = true;
    frame();  // counting starts: stored
    const uint64_t before = Prefs::fileWrites();
    run(4.5, 0.1);
    EXPECT_EQ(Prefs::fileWrites(), before);
    EXPECT_NEAR(ads->timeRange(), 30 - 4.6, 0.11);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Applovin_TimeRange"), 30);
    run(12, 0.1);
    EXPECT_LE(Prefs::fileWrites() - before, 3u);  // one every five seconds of counting
    EXPECT_LE(Prefs::getFloat("Applovin_TimeRange") - ads->timeRange(), AdsCountdown::kStoreEverySeconds + 0.11f);
    // Time standing still (the pause) stores the value once, not every frame.
    Time::setTimeScale(0);
    frame();
    EXPECT_FLOAT_EQ(Prefs::getFloat("Applovin_TimeRange"), ads->timeRange());
    const uint64_t paused = Prefs::fileWrites();
    run(3, 0.1);
    EXPECT_EQ(Prefs::fileWrites(), paused);
    Time::setTimeScale(1);
    run(1, 0.1);
    // Going to the background and leaving the scene store it too.
    World::get().notifyApplicationPause(true, 0);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Applovin_TimeRange"), ads->timeRange());
    run(1, 0.1);
    const float left = ads->timeRange();
    destroy(ads->gameObject());
    frame(0.1);  // counts down once more, then goes
    EXPECT_NEAR(Prefs::getFloat("Applovin_TimeRange"), left - 0.1f, 1e-4);
}

TEST_F(PacingTest, TheBridgesKeepTheFirstInstance) {
    ApplovinBridge* first = bridge();
    GameObject* copy = createObject("Copy");
    copy->addComponent<ApplovinBridge>();
    copy->addComponent<VelmaroBridge>();
    frame();
    EXPECT_EQ(bridge(), first);
    EXPECT_EQ(findObject("Copy"), nullptr);
    World::get().newScene("Other");
    frame();
    EXPECT_EQ(bridge(), first);
    EXPECT_NE(VelmaroBridge::instance, nullptr);
    EXPECT_EQ(Time::targetFrameRate(), 60);
}

}  // namespace
}  // namespace td::test
