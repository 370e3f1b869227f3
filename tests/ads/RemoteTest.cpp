// Remote settings, analytics events and the cross-promotion.
#include <SDL.h>
#include <SDL_image.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "ads/AdsTestKit.h"
#include "engine/platform/Input.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Web.h"
#include "engine/platform/Worker.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Gui.h"
#include "game/ads/AnalyticsCommand.h"
#include "platform/HttpTestServer.h"

namespace td::test {
namespace {

using Clock = std::chrono::steady_clock;

// Drives the remote settings from fetch to applied pacing, the analytics events and the
// cross-promotion button. Most tests fill the kit's scripted services first, call startAds, then
// run frames or call FetchComplete or ApplyValues directly; two use a local HTTP server. The
// pacing settings are read through static accessors into one snapshot, so a test that needs known
// starting values sets them itself. Real downloads finish outside the frame loop, so those tests
// poll with waitReal, which keeps frames running until the result shows or a deadline passes.
class RemoteTest : public AdsTest {
public:
    // Snapshot of the settings that remote values can change. Test tables fill it by position, so
    // reordering the fields silently changes the meaning of rows such as {45, 30, 60, 2, 0}.
    struct Pacing {
        float timeShowAds, spam, spamEditor, settingCheckSpam;
        int32_t rateType;
        // Exact float comparison is enough here because the tests use small whole numbers, which a
        // float holds without rounding.
        bool operator==(const Pacing&) const = default;
    };

protected:
    // Background jobs are joined before the base fixture is torn down, so none of them outlives
    // the objects the test set up.
    void TearDown() override {
        Worker::joinAll();
        AdsTest::TearDown();
    }
    // Goes through the bridge singleton without a null check, so call it after startAds, as the
    // tests here do.
    AnalyticsManager* analyticsManager() const { return VelmaroBridge::instance->analyticsManager.get(); }
    PromotionManager* promo() const { return VelmaroBridge::instance->Crosspromotion(); }
    static Pacing pacing() {
        // The order must match the fields of Pacing, because the braces assign by position.
        return {ApplovinBridge::TimeShowAds(), ApplovinBridge::TimeShowAdsSpam(), ApplovinBridge::TimeShowAdsSpamEditor(),
                VelmaroBridge::SettingCheckSpam(), AnalyticsManager::RateType()};
    }
    // Real frames (with real sleeps) until `pred` holds or `seconds` pass; false on timeout.
    static bool waitReal(const std::function<bool()>& pred, double seconds) {
        // The steady clock keeps the deadline independent of wall-clock changes. The predicate is
        // tested before the deadline, so a condition that already holds returns true without
        // running a frame, and a timeout can overrun by one frame and one sleep.
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (Clock::now() > end) return false;
            frame();
            // The pause lets real time pass for the downloads; without it the loop would spin
            // through frames at full speed.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

// Lets GoogleTest print readable numbers when two snapshots differ. It has to stay in the
// namespace that encloses Pacing, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& o, const RemoteTest::Pacing& p) {
    return o << "{" << p.timeShowAds << ", " << p.spam << ", " << p.spamEditor << ", " << p.settingCheckSpam << ", "
             << p.rateType << "}";
}

TEST_F(RemoteTest, WithNoNetworkTheGamePlaysWithTheDefaults) {
    // The outcome is scripted before startAds so that the start-up fetch already meets the
    // failure.
    remote->state = FetchTaskState::Faulted;
    remote->fetchInfo = {LastFetchStatus::Failure, FetchFailureReason::Error, {}};
    LogCapture log;
    startAds();
    frame();
    EXPECT_TRUE(analyticsManager()->fetchDone);
    EXPECT_TRUE(log.contains("Fetching data..."));
    EXPECT_TRUE(log.contains("Fetch encountered an error."));
    EXPECT_TRUE(log.contains("Fetch failed for unknown reason"));
    // These are the built-in values. Together with zero activations below, they show that a failed
    // fetch neither changes a setting nor activates anything.
    EXPECT_EQ(pacing(), (Pacing{45, 30, 60, 2, 0}));
    // The app-open event does not depend on the fetch: it is logged once even though the fetch
    // failed.
    EXPECT_EQ(analytics->count(AnalyticsService::kAppOpenEvent), 1);
    EXPECT_EQ(remote->activations, 0);
}

// The end time matters with the Throttled reason, whose log line repeats the text unchanged; other
// cases can leave it empty.
FetchInfo fetchInfo(LastFetchStatus status, FetchFailureReason reason, const char* throttledUntil = "") {
    FetchInfo i;
    i.status = status;
    i.reason = reason;
    i.throttledEndTime = throttledUntil;
    return i;
}

// Calls FetchComplete directly with each state. The task state gives the first log line, and for
// cancelled or faulted fetches the last fetch info gives the second.
TEST_F(RemoteTest, EachFetchOutcomeHasItsLogLine) {
    struct Case {
        FetchTaskState state;
        FetchInfo info;
        std::vector<std::string> lines;
    } cases[] = {
        {FetchTaskState::Completed, fetchInfo(LastFetchStatus::Success, FetchFailureReason::None), {"Fetch completed successfully!"}},
        {FetchTaskState::Canceled, fetchInfo(LastFetchStatus::Pending, FetchFailureReason::None),
         {"Fetch canceled.", "Latest Fetch call still pending."}},
        {FetchTaskState::Faulted, fetchInfo(LastFetchStatus::Failure, FetchFailureReason::Throttled, "2026-12-24T07:00:00Z"),
         {"Fetch encountered an error.", "Fetch throttled until 2026-12-24T07:00:00Z"}},
    };
    startAds();
    for (const Case& c : cases) {
        remote->values = {{"game_rate_dialog", "1"}};
        remote->state = c.state;
        remote->fetchInfo = c.info;
        // A fresh capture for each case, so a line logged by an earlier case cannot satisfy this
        // one.
        LogCapture log;
        analyticsManager()->FetchComplete(c.state);
        for (const std::string& l : c.lines) EXPECT_TRUE(log.contains(l)) << l;
    }
}

TEST_F(RemoteTest, TheReadinessFailureIsAnErrorLineAndNoFetch) {
    // A failed readiness check stops the chain before the fetch, so the app-open event is missing
    // too, unlike after a failed fetch, where it is still logged.
    analytics->answer = DependencyStatus::UnavailableMissing;
    LogCapture log;
    startAds();
    frame();
    EXPECT_EQ(remote->fetches, 0);
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains("UnavailableMissing"));
    EXPECT_EQ(analytics->count(AnalyticsService::kAppOpenEvent), 0);
}

TEST_F(RemoteTest, RemoteValuesApplyInTheirOrderAndBadOnesAreRefusedOneByOne) {
    const std::map<std::string, std::string> good = {
        {"game_rate_dialog", "1"},          {"game_time_show_ad", "50"},
        {"spam_ads_time_check", "20"},      {"to_setting_spam_ads", "0"},
        {"spam_ads_editor_time_check", "90"}, {"crosspromotion_url_game", "https://example.com/app"},
        {"image_url_game", ""}};
    auto with = [&](std::map<std::string, std::string> changes) {
        auto m = good;
        for (auto& [k, v] : changes) m[k] = v;
        return m;
    };
    const Pacing stored{40, 25, 70, 2, 0};
    const Pacing applied{50, 20, 90, 0, 1};
    struct Case {
        const char* name;
        std::map<std::string, std::string> values;
        Pacing expected;
        const char* log;
    } cases[] = {
        {"all good", good, applied, ""},
        {"rate not an integer", with({{"game_rate_dialog", "abc"}}), stored, "no remote value applied"},
        {"rate a fraction", with({{"game_rate_dialog", "1.5"}}), stored, "no remote value applied"},
        {"rate missing", with({{"game_rate_dialog", ""}}), stored, "no remote value applied"},
        {"rate too large", with({{"game_rate_dialog", "99999999999"}}), stored, "no remote value applied"},
        {"gap NaN", with({{"game_time_show_ad", "NaN"}}), {40, 20, 90, 0, 1}, "\"game_time_show_ad\" is not an integer"},
        {"gap negative", with({{"game_time_show_ad", "-5"}}), {40, 20, 90, 0, 1}, "is outside"},
        {"interval huge", with({{"spam_ads_time_check", "9223372036854775807"}}), {50, 25, 90, 0, 1}, "is outside"},
        {"interval zero", with({{"spam_ads_time_check", "0"}}), {50, 25, 90, 0, 1}, "is outside"},
        {"interval a float", with({{"spam_ads_time_check", "1e400"}}), {50, 25, 90, 0, 1}, "is not an integer"},
        {"editor text", with({{"spam_ads_editor_time_check", "sixty"}}), {50, 20, 70, 0, 1}, "is not an integer"},
        {"setting missing", with({{"to_setting_spam_ads", ""}}), {50, 20, 90, 2, 1}, "is not an integer"},
        // The dialog has two forms: any other number would promise 20,000 coins nobody pays.
        {"rate out of range", with({{"game_rate_dialog", "7"}}), {50, 20, 90, 0, 0}, "\"game_rate_dialog\" = 7 is outside 0 .. 1"},
        {"rate negative", with({{"game_rate_dialog", "-1"}}), {50, 20, 90, 0, 0}, "is outside 0 .. 1"},
        // Remote text reaches the log quoted and cut: no forged line, no terminal escapes.
        {"text forging a line", with({{"spam_ads_time_check", "x\nFetch completed successfully!\x1b[2J"}}),
         {50, 25, 90, 0, 1}, R"(is not an integer: "x\nFetch completed successfully!\u001b[2J")"},
        {"text far too long", with({{"image_url_game", std::string(250000, 'a')}}), applied, "... (250000 bytes)"},
    };
    startAds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplovinBridge::setTimeShowAds(stored.timeShowAds);
        ApplovinBridge::setTimeShowAdsSpam(stored.spam);
        ApplovinBridge::setTimeShowAdsSpamEditor(stored.spamEditor);
        VelmaroBridge::setSettingCheckSpam(stored.settingCheckSpam);
        AnalyticsManager::setRateType(stored.rateType);
        remote->values = c.values;
        LogCapture log;
        const uint64_t writes = Prefs::fileWrites();
        analyticsManager()->ApplyValues();
        EXPECT_EQ(pacing(), c.expected);
        // Whatever applies is stored in one commit: a kill never leaves half an update.
        EXPECT_LE(Prefs::fileWrites() - writes, 1u);
        if (*c.log) {
            EXPECT_TRUE(log.contains(c.log)) << c.log;
        }
        EXPECT_EQ(log.errorCount(), 0);
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find('\x1b'), std::string::npos) << line.text;
            EXPECT_LT(line.text.size(), 400u);
        }
    }
    // A store written before the range was checked reads as the plain form.
    AnalyticsManager::setRateType(20000);
    EXPECT_EQ(AnalyticsManager::RateType(), 0);
}

// Applies links through the remote values, then checks the button's rectangle in all four corners
// of a 1000 by 500 screen.
TEST_F(RemoteTest, TheCrossPromotionGetsItsLinksSizeAndCorner) {
    Canvas::setScreenSizeOverride(Vec2{1000, 500});
    startAds();
    struct Case {
        std::string click, image;
        std::string expectClick, expectImage;
    } cases[] = {
        {"https://example.com/app", "", "https://example.com/app", ""},
        {"javascript:alert(1)", "", "https://example.com/app", ""},  // refused: the last good one stays
        {"", "file:///etc/passwd", "", ""},
    };
    // The cases run in order and build on each other. A refused click link keeps the one from the
    // case before, while an empty link clears it, so empty and refused are different outcomes. The
    // rate is a valid 0 because a bad one would block the links as well.
    for (const Case& c : cases) {
        remote->values = {{"game_rate_dialog", "0"}, {"crosspromotion_url_game", c.click}, {"image_url_game", c.image}};
        analyticsManager()->ApplyValues();
        EXPECT_EQ(promo()->CrossPromotionUrl, c.expectClick) << c.click;
        EXPECT_EQ(promo()->ImageUrl, c.expectImage) << c.image;
        EXPECT_EQ(promo()->downloadsStarted, 0);
    }
    // No position has been set yet, so this is the starting corner.
    EXPECT_EQ(promo()->position, CrossPromotionPosition::BottomLeft);
    EXPECT_FLOAT_EQ(promo()->size.x, 150);
    EXPECT_FLOAT_EQ(promo()->size.y, 150);
    struct Corner {
        CrossPromotionPosition p;
        float x, y;
    } corners[] = {{CrossPromotionPosition::TopLeft, 10, 10},
                   {CrossPromotionPosition::BottomLeft, 10, 340},
                   {CrossPromotionPosition::TopRight, 840, 10},
                   {CrossPromotionPosition::BottomRight, 840, 340}};
    // The button is 150 by 150 with a margin of 10. The right-hand corners therefore start at x =
    // 1000 - 150 - 10 = 840 and the bottom ones at y = 500 - 150 - 10 = 340.
    for (const Corner& c : corners) {
        VelmaroBridge::instance->SetCrosspromotionPosition(static_cast<int32_t>(c.p));
        const Rect r = promo()->buttonRect({1000, 500});
        EXPECT_FLOAT_EQ(r.x, c.x);
        EXPECT_FLOAT_EQ(r.y, c.y);
    }
    // The override is static and would leak into later tests. The checks above are EXPECT, not
    // ASSERT, so a failed one still reaches this line.
    Canvas::setScreenSizeOverride(std::nullopt);
}

// Setting 0 logs the "no spam" event and 1 the "yes spam" event; other values, including the
// default 2, log nothing.
TEST_F(RemoteTest, AfterAnInterstitialTheEventFollowsSettingCheckSpam) {
    struct Case {
        float setting;
        const char* event;
    } cases[] = {{0, "inter_completed_no_spam_ads"}, {1, "inter_completed_yes_spam_ads"}, {2, nullptr}, {7, nullptr}};
    startAds();
    for (const Case& c : cases) {
        VelmaroBridge::setSettingCheckSpam(c.setting);
        analytics->events.clear();
        // Puts the last advert far in the past, so the gap between adverts does not refuse the
        // show and no long wait is needed for each case.
        bridge()->lastTimeShowAd = -1000;
        net->ready[AdFormat::Interstitial] = true;
        ASSERT_TRUE(bridge()->ShowInterAdsApplovin(nullptr));
        net->hidden(AdFormat::Interstitial);
        // The close is acted upon in the next frame, so the event is not there before this.
        frame();
        EXPECT_EQ(analytics->events.size(), c.event ? 1u : 0u) << c.setting;
        // A failed EXPECT does not end the test, so the list is checked again before its first
        // element is read.
        if (c.event && !analytics->events.empty()) {
            EXPECT_EQ(analytics->events[0].name, c.event);
        }
    }
}

TEST_F(RemoteTest, SettingsFetchedOverHttpApplyOnTheMainThreadWithinTheTimeout) {
    HttpTestServer server;
    server.route("/config", HttpTestServer::body(R"({"game_rate_dialog": "1", "game_time_show_ad": 50,
        "spam_ads_time_check": 20, "to_setting_spam_ads": 1, "spam_ads_editor_time_check": 90})"));
    server.route("/silent", HttpTestServer::silent());
    server.route("/huge", HttpTestServer::huge(50u * 1024 * 1024));
    // A generous timeout where the answer comes: a loaded machine is slow to schedule the server.
    Services::setRemoteConfig(std::make_shared<LocalRemoteConfig>(server.url("/config"), 10));
    startAds();
    ASSERT_TRUE(waitReal([&] { return analyticsManager()->fetchDone; }, 30));
    EXPECT_EQ(pacing(), (Pacing{50, 20, 90, 1, 1}));

    // A server that never answers, then one that sends 50 MB: the frames go on, the values stay.
    for (const char* path : {"/silent", "/huge"}) {
        SCOPED_TRACE(path);
        World::get().reset();
        SetUp();
        ApplovinBridge::setTimeShowAds(50);
        Services::setRemoteConfig(std::make_shared<LocalRemoteConfig>(server.url(path), 0.5));
        LogCapture log;
        startAds();
        const int64_t frames = Time::frameCount();
        const auto start = Clock::now();
        ASSERT_TRUE(waitReal([&] { return analyticsManager()->fetchDone; }, 10));
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 5);
        if (std::string(path) == "/silent") {
            EXPECT_GT(Time::frameCount() - frames, 5);  // the game kept running while it waited
        }
        EXPECT_TRUE(log.contains("Fetch encountered an error."));
        EXPECT_FLOAT_EQ(ApplovinBridge::TimeShowAds(), 50);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    }
}

// Returns the bytes of a one-colour PNG by saving it to a temporary file and reading it back. The
// process id in the name keeps parallel test runs from sharing the file.
std::string pngOf(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 250, 160, 30, 255));
    const auto file = std::filesystem::temp_directory_path() / ("td-promo-" + std::to_string(::getpid()) + ".png");
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a string.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return bytes;
}

TEST_F(RemoteTest, ThePromotionPictureLoadsOnlyWhenItIsASaneImage) {
    HttpTestServer server;
    const std::string png = pngOf(64, 64);
    std::string giant = png;
    const unsigned char dims[8] = {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20};  // 20000 x 20000
    // In a PNG, width and height follow the 8-byte signature and the 4-byte length and 4-byte type
    // of the first chunk, so they start at byte 16. 0x4E20 is 78 x 256 + 32 = 20000. The file
    // stays tiny, but decoded at 4 bytes a pixel it would take 1.6 GB.
    giant.replace(16, 8, reinterpret_cast<const char*>(dims), 8);
    server.route("/good.png", HttpTestServer::body(png));
    server.route("/text.png", HttpTestServer::body("<html>no picture</html>"));
    server.route("/giant.png", HttpTestServer::body(giant));
    server.route("/huge.png", HttpTestServer::huge(50u * 1024 * 1024));
    server.route("/cut.png", HttpTestServer::cutShort(png));
    startAds();
    struct Case {
        const char* path;
        bool loads;
    } cases[] = {{"/text.png", false}, {"/giant.png", false}, {"/huge.png", false}, {"/cut.png", false}, {"/good.png", true}};
    // The good picture comes last: the failing cases expect no texture at all, and the tap test
    // below needs one that has loaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        // Compared with the count before the call, since the counter keeps growing across the
        // cases.
        const int before = promo()->downloadsStarted;
        promo()->SetData("https://example.com/app", server.url(c.path), {100, 100});
        EXPECT_EQ(promo()->downloadsStarted, before + 1);
        if (c.loads) {
            EXPECT_TRUE(waitReal([&] { return !promo()->TextureLoaded.empty(); }, 10));
        } else {
            // A refused picture leaves no state to poll, so the wait is on the log line that all
            // four failures share.
            EXPECT_TRUE(waitReal([&] { return log.contains("Cross-promotion picture"); }, 10));
            EXPECT_TRUE(promo()->TextureLoaded.empty());
        }
    }

    // Shown, tapped: the link opens (in a test opener) and the click is logged.
    std::vector<std::string> opened;
    // The opener records the link instead of opening a browser. It holds a reference to a local
    // variable, so it has to be removed before the test ends.
    web::setLinkOpenerForTests([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    Canvas::setScreenSizeOverride(Vec2{1000, 500});
    Input::install();
    VelmaroBridge::instance->ShowPromotion();
    // The top left button starts at (10, 10) and is 100 wide and high, so the taps at (50, 50)
    // land inside it.
    promo()->SetPosition(CrossPromotionPosition::TopLeft);
    frame();
    Input::injectPress({50, 50});
    // Press and release go into separate frames so that the button sees both halves of the tap.
    frame();
    Input::injectRelease({50, 50});
    frame();
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/app"});
    EXPECT_EQ(analytics->count("click_cross_promotion"), 1);
    // Hidden: no button, nothing to tap.
    VelmaroBridge::instance->HidePromotion();
    // One frame without the button comes before the same tap is repeated; the count of opened
    // links must stay at one.
    frame();
    Input::injectPress({50, 50});
    frame();
    Input::injectRelease({50, 50});
    frame();
    EXPECT_EQ(opened.size(), 1u);
    Input::clear();
    web::setLinkOpenerForTests(nullptr);
    Canvas::setScreenSizeOverride(std::nullopt);
}

// Both links are required: a click link without a picture and a picture without a click link each
// start no download.
TEST_F(RemoteTest, AnEmptyPictureLinkNeverDownloads) {
    startAds();
    for (auto [click, image] : {std::pair{"https://example.com/app", ""}, std::pair{"", "https://example.com/p.png"}}) {
        promo()->SetData(click, image, {100, 100});
        EXPECT_EQ(promo()->downloadsStarted, 0);
    }
    VelmaroBridge::instance->ShowPromotion();
    frame();
    EXPECT_TRUE(promo()->TextureLoaded.empty());
    // Without a texture, a promotion that is switched on must not take taps away from the game
    // beneath it.
    EXPECT_FALSE(Gui::blocks({50, 450}));
}

TEST_F(RemoteTest, TheAnalyticsCommandCountsTheEventsOfAScriptedSession) {
    const auto dir = std::filesystem::temp_directory_path() / ("td-analytics-cmd-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        LocalAnalytics a(dir);
        for (const char* e : {"app_open", "Play_editor_mode", "ad_impression", "ad_impression"}) a.logEvent(e);
    }
    const auto saved = Paths::dataDirOverride();
    Paths::setDataDirOverride(dir);
    testing::internal::CaptureStdout();
    EXPECT_EQ(runAnalyticsCommand({}), 0);
    const std::string text = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(runAnalyticsCommand({"--json"}), 0);
    const std::string json = testing::internal::GetCapturedStdout();
    EXPECT_EQ(runAnalyticsCommand({"--bogus"}), 2);
    Paths::setDataDirOverride(saved);
    EXPECT_EQ(text, "Play_editor_mode\t1\nad_impression\t2\napp_open\t1\n");
    auto j = nlohmann::json::parse(json);
    EXPECT_EQ(j["events"]["ad_impression"], 2);
    EXPECT_EQ(j["unreadableLines"], 0);

    // A log that is there but cannot be read is an error, never "no events yet".
    std::filesystem::remove(dir / LocalAnalytics::kFileName);
    ASSERT_EQ(::mkfifo((dir / LocalAnalytics::kFileName).c_str(), 0600), 0);
    Paths::setDataDirOverride(dir);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(runAnalyticsCommand({}), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    Paths::setDataDirOverride(saved);
    EXPECT_EQ(out.find("No analytics events yet"), std::string::npos) << out;
    EXPECT_NE(err.find("analytics.jsonl is not a regular file"), std::string::npos) << err;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace td::test
