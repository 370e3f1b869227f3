// The local advert network, analytics files and service settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/ServiceSettings.h"
#include "engine/platform/Worker.h"

namespace fs = std::filesystem;

namespace td {
namespace {

// The process id keeps test programs that run at the same time apart, and leftovers under the same
// name are removed first. Within one process each test needs its own name, or it would wipe
// another's folder; the caller removes the folder at the end.
fs::path scratch(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("td-ads-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Time under the test's control: work runs when the clock passes its due time.
class ManualScheduler : public AdScheduler {
public:
    // Only queues the work, even for a delay of 0, so nothing runs inside the caller's call; the
    // tests use advance(0) to let such work through.
    void after(double seconds, std::function<void()> fn) override { queue.push_back({now + seconds, std::move(fn)}); }
    // Moves the clock once, then runs due work until a full scan finds none. Work that a callback
    // queues with no delay therefore runs in the same advance. Due items run in the order they
    // were queued, not by due time.
    void advance(double dt) {
        now += dt;
        for (bool ran = true; ran;) {
            ran = false;
            // The small margin lets work run when sums of fractions such as 0.4 + 0.1 land a hair
            // below the due time.
            for (size_t i = 0; i < queue.size(); ++i)
                if (queue[i].first <= now + 1e-9) {
                    // The function is moved out and its entry erased before the call, because it
                    // may queue more work and make the vector reallocate. For the same reason the
                    // scan starts again from the front afterwards instead of going on with the old
                    // index.
                    auto fn = std::move(queue[i].second);
                    queue.erase(queue.begin() + static_cast<long>(i));
                    fn();
                    ran = true;
                    break;
                }
        }
    }
    double now = 0;
    std::vector<std::pair<double, std::function<void()>>> queue;
};

// Plays the screen and the player: it draws nothing, records what it was asked to show, and leaves
// the test to call the stored callbacks as a click, an earned reward or a close.
class FakePresenter : public AdPresenter {
public:
    // The request and callbacks are recorded even when accept is false, so a refused display still
    // appears in shown. A later advert replaces the callbacks of the one before.
    bool present(const HouseAdRequest& r, HouseAdCallbacks cb) override {
        shown.push_back(r);
        callbacks = std::move(cb);
        return accept;
    }
    void setBannerVisible(bool v) override { banner = v; }
    bool accept = true;
    bool banner = false;
    std::vector<HouseAdRequest> shown;
    HouseAdCallbacks callbacks;
};

// Turns the network's callbacks into one list of short lines, so a test can compare what happened
// and in which order across formats.
struct Recorder {
    std::vector<std::string> events;
    std::vector<double> revenue;
    // The handlers keep a pointer to this recorder and their own copy of the tag, so the recorder
    // must neither move nor be destroyed while the handlers can still be called.
    AdEvents make(const std::string& tag) {
        AdEvents e;
        e.loaded = [this, tag](const std::string&, const AdInfo&) { events.push_back(tag + " loaded"); };
        e.loadFailed = [this, tag](const std::string&, const AdErrorInfo& err) {
            events.push_back(tag + " failed " + err.message);
        };
        e.displayed = [this, tag](const std::string&, const AdInfo&) { events.push_back(tag + " displayed"); };
        e.displayFailed = [this, tag](const std::string&, const AdErrorInfo&, const AdInfo&) {
            events.push_back(tag + " display failed");
        };
        e.hidden = [this, tag](const std::string&, const AdInfo&) { events.push_back(tag + " hidden"); };
        e.clicked = [this, tag](const std::string&, const AdInfo&) { events.push_back(tag + " clicked"); };
        e.receivedReward = [this, tag](const std::string&, const AdInfo&) { events.push_back(tag + " reward"); };
        // The amount goes into a second list, in the same order as the paid lines, so that it can
        // be compared as a number.
        e.revenuePaid = [this, tag](const std::string&, const AdInfo& i) {
            events.push_back(tag + " paid " + i.adFormat);
            revenue.push_back(i.revenue);
        };
        return e;
    }
};

// The network is declared last and so destroyed first, while the presenter and recorder that it
// was given pointers to still exist. The clock is shared with the network, and the test drives it
// by hand.
struct NetworkFixture {
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    FakePresenter presenter;
    Recorder rec;
    std::unique_ptr<LocalAdNetwork> net;
    // The tests pass a fill rate of 0 or 1, which makes the outcome of a load certain. The latency
    // of 0.5 s is what their clock steps are measured against.
    explicit NetworkFixture(double fill) {
        AdNetworkSettings s;
        s.fillRate = fill;
        s.latencySeconds = 0.5;
        s.failureText = "Nothing to show";
        s.revenuePerImpression = 0.25;
        net = std::make_unique<LocalAdNetwork>(s, clock, 7);
        net->setPresenter(&presenter);
        net->setEvents(AdFormat::Interstitial, rec.make("inter"));
        net->setEvents(AdFormat::Rewarded, rec.make("reward"));
        net->setEvents(AdFormat::Banner, rec.make("banner"));
    }
};

TEST(LocalAdNetworkTest, LoadsAnswerAfterTheLatencyByTheFillRate) {
    for (double fill : {0.0, 1.0}) {
        NetworkFixture f(fill);
        f.net->load(AdFormat::Interstitial, "u1");
        // At 0.4 s the answer is still pending; the next advance brings the clock to 0.6 s, past
        // the 0.5 s latency.
        f.clock->advance(0.4);
        EXPECT_TRUE(f.rec.events.empty());
        EXPECT_FALSE(f.net->isReady(AdFormat::Interstitial, "u1"));
        f.clock->advance(0.2);
        ASSERT_EQ(f.rec.events.size(), 1u);
        EXPECT_EQ(f.rec.events[0], fill > 0 ? "inter loaded" : "inter failed Nothing to show");
        EXPECT_EQ(f.net->isReady(AdFormat::Interstitial, "u1"), fill > 0);
    }
}

TEST(LocalAdNetworkTest, ShowingDrawsAHouseAdvertAndReportsItsLife) {
    NetworkFixture f(1);
    f.net->show(AdFormat::Interstitial, "u1");  // nothing loaded
    // An advance of 0 delivers answers already due without moving time. Showing with nothing
    // loaded fails through the same delayed path as a success and never reaches the presenter.
    f.clock->advance(0);
    EXPECT_EQ(f.rec.events, std::vector<std::string>{"inter display failed"});
    EXPECT_TRUE(f.presenter.shown.empty());

    f.rec.events.clear();
    f.net->load(AdFormat::Interstitial, "u1");
    f.clock->advance(1);
    f.net->show(AdFormat::Interstitial, "u1");
    // The one event so far is the load's answer; displayed and paid follow once the clock runs the
    // queue.
    EXPECT_TRUE(f.rec.events.size() == 1);  // answers come later, never inside the call
    f.clock->advance(0);
    EXPECT_EQ(f.rec.events, (std::vector<std::string>{"inter loaded", "inter displayed", "inter paid INTER"}));
    EXPECT_EQ(f.rec.revenue, std::vector<double>{0.25});
    EXPECT_FALSE(f.net->isReady(AdFormat::Interstitial, "u1"));  // used up
    // The player's click and close also come back through the scheduler, so the clock must run
    // again before the events appear, in the order they were made.
    f.presenter.callbacks.clicked();
    f.presenter.callbacks.closed();
    f.clock->advance(0);
    EXPECT_EQ(f.rec.events.back(), "inter hidden");
    EXPECT_EQ(f.rec.events[f.rec.events.size() - 2], "inter clicked");
}

TEST(LocalAdNetworkTest, ARewardIsReportedOnlyWhenWatchedToTheEnd) {
    for (bool watched : {true, false}) {
        NetworkFixture f(1);
        f.net->load(AdFormat::Rewarded, "r");
        f.clock->advance(1);
        f.net->show(AdFormat::Rewarded, "r");
        f.clock->advance(0);
        ASSERT_EQ(f.presenter.shown.size(), 1u);
        EXPECT_EQ(f.presenter.shown[0].format, AdFormat::Rewarded);
        // Drops the loaded, displayed and paid lines so that the comparison covers just what the
        // player's actions caused.
        f.rec.events.clear();
        // The reward has to be signalled before the close, and a close without it yields hidden
        // alone.
        if (watched) f.presenter.callbacks.rewardEarned();
        f.presenter.callbacks.closed();
        f.clock->advance(0);
        EXPECT_EQ(f.rec.events, watched ? (std::vector<std::string>{"reward reward", "reward hidden"})
                                        : std::vector<std::string>{"reward hidden"});
    }
}

TEST(LocalAdNetworkTest, APresenterThatCannotDrawFailsTheDisplay) {
    NetworkFixture f(1);
    // The advert is loaded this time, so the failure comes from the presenter's refusal and not
    // from an empty slot.
    f.presenter.accept = false;
    f.net->load(AdFormat::Interstitial, "u1");
    f.clock->advance(1);
    f.net->show(AdFormat::Interstitial, "u1");
    f.clock->advance(0);
    EXPECT_EQ(f.rec.events.back(), "inter display failed");
}

TEST(LocalAdNetworkTest, TheBannerShowsOnceLoadedAndPaysOncePerLoad) {
    NetworkFixture f(1);
    f.net->createBanner("b", {});
    // No load is asked for here: creating and showing the banner is enough to start one, and the
    // wish to show is remembered until the load answers at 0.5 s.
    f.net->showBanner("b");
    EXPECT_FALSE(f.presenter.banner);
    f.clock->advance(1);
    EXPECT_TRUE(f.presenter.banner);
    f.net->hideBanner("b");
    EXPECT_FALSE(f.presenter.banner);
    // The banner is already loaded, so this second showing must not be paid again; the count below
    // stays at 1.
    f.net->showBanner("b");
    f.clock->advance(0);
    EXPECT_EQ(std::count(f.rec.events.begin(), f.rec.events.end(), "banner paid BANNER"), 1);
}

TEST(LocalAdNetworkTest, AnswersArriveOnTheMainThreadAfterTheLatencyFromEitherScheduler) {
    for (bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "worker threads" : "engine time");
        // A reset world starts each pass afresh, which the check on the elapsed engine time at the
        // end relies on.
        World::get().reset();
        AdNetworkSettings s;
        s.latencySeconds = 0.05;
        std::shared_ptr<AdScheduler> sched;
        if (worker) sched = std::make_shared<WorkerScheduler>();
        LocalAdNetwork net(s, sched);  // null: the engine-time default
        const auto mainThread = std::this_thread::get_id();
        bool loaded = false, onMain = false;
        AdEvents ev;
        ev.loaded = [&](const std::string&, const AdInfo&) {
            loaded = true;
            onMain = std::this_thread::get_id() == mainThread;
        };
        net.setEvents(AdFormat::Interstitial, ev);
        net.load(AdFormat::Interstitial, "u");
        // One frame is about 0.017 s, well short of the 0.05 s latency, so an answer here would be
        // too early.
        World::get().frame(1.0 / 60);
        EXPECT_FALSE(loaded);  // never inside the call, nor in the first frame
        // The loop is capped so that a lost answer fails the test instead of hanging it. With
        // engine time a few frames are enough; worker threads wait in real time, so each pass
        // sleeps 5 ms, which allows at least 2.5 s in all.
        for (int i = 0; i < 500 && !loaded; ++i) {
            World::get().frame(1.0 / 60);
            if (worker) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(onMain);
        if (!worker) {
            // The range is about 0.058 to 0.108 s, which is 4 to 6 frames of 1/60 s. Only engine
            // time can be checked this closely, since real threads add waits of their own.
            EXPECT_NEAR(Time::realtimeSinceStartup(), 0.05 + 2.0 / 60, 1.5 / 60);
        }
    }
}

TEST(AnalyticsTest, EventsAreJsonLinesInOrderAndCountedPerName) {
    const fs::path dir = scratch("analytics");
    LocalAnalytics a(dir);
    a.logEvent("Play_editor_mode");
    // The three parameters cover the text, floating point and whole number kinds.
    a.logEvent("ad_impression", {{"ad_platform", std::string("AppLovin")}, {"value", 0.5}, {"n", int64_t(3)}});
    a.logEvent("Play_editor_mode");
    a.flush();  // written by the file's own thread
    // Appended after the flush, so it lands behind the three real events and leaves the second
    // line to be parsed below.
    std::ofstream(dir / LocalAnalytics::kFileName, std::ios::app) << "garbage line\n";
    std::ifstream in(dir / LocalAnalytics::kFileName);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    // The ordered parser keeps keys as they stand in the file, so begin() is the first parameter
    // written.
    auto j = nlohmann::ordered_json::parse(second);
    EXPECT_EQ(j["name"], "ad_impression");
    EXPECT_EQ(j["parameters"].begin().key(), "ad_platform");
    EXPECT_EQ(j["parameters"]["value"], 0.5);
    EXPECT_EQ(j["parameters"]["n"], 3);
    EXPECT_TRUE(j["time"].is_string());
    // The broken line is counted apart and does not stop the count of the lines around it.
    EventCounts c = countEvents(dir / LocalAnalytics::kFileName);
    EXPECT_TRUE(c.fileFound);
    EXPECT_EQ(c.byName["Play_editor_mode"], 2);
    EXPECT_EQ(c.byName["ad_impression"], 1);
    EXPECT_EQ(c.unreadableLines, 1);
    EXPECT_FALSE(countEvents(dir / "none.jsonl").fileFound);

    // Shares the folder with the analytics but writes its own file, and needs its own flush before
    // that file is read.
    LocalAttribution t(dir);
    t.trackAdRevenue({"applovin_max_sdk", 0.1, "USD", "House", "unit", "placement"});
    t.flush();
    std::ifstream tin(dir / LocalAttribution::kFileName);
    std::string rec;
    std::getline(tin, rec);
    auto r = nlohmann::json::parse(rec);
    EXPECT_EQ(r["source"], "applovin_max_sdk");
    EXPECT_EQ(r["currency"], "USD");
    fs::remove_all(dir);
}

TEST(AnalyticsTest, TheLogIsWrittenOffTheCallersThreadAndRotatedAtItsCap) {
    const fs::path dir = scratch("rotate");
    const fs::path file = dir / "events.jsonl";
    {
        JsonLinesFile log(file, 4096);
        // Each line is 101 characters plus a newline, so 40 of them, 4080 bytes, fit under the cap
        // of 4096. Two full files hold 80 lines, which is why the count below must lie between 60
        // and 100 although 200 were logged.
        const std::string line = R"({"name":"e","pad":")" + std::string(80, 'x') + "\"}";
        for (int i = 0; i < 200; ++i) log.append(line);  // about 18 KB through a 4 KB cap
        log.flush();
        EXPECT_LE(fs::file_size(file), 4096u);
        EXPECT_LE(fs::file_size(log.rotatedPath()), 4096u);
        EXPECT_GT(fs::file_size(log.rotatedPath()), 3000u);
        // Both files hold whole lines only, and the counts see the newest two files' worth.
        EventCounts c = countEvents(file);
        EXPECT_EQ(c.unreadableLines, 0);
        EXPECT_GT(c.byName["e"], 60);
        EXPECT_LT(c.byName["e"], 100);
        // Deliberately not flushed: closing the log at the end of the block has to write it.
        log.append(line);
    }  // the last line is written before the file closes
    EXPECT_EQ(countEvents(file).unreadableLines, 0);

    // A log left by an older build far over the cap is moved aside by the first new line.
    std::ofstream(dir / "old.jsonl") << std::string(10000, '\n');
    {
        JsonLinesFile log(dir / "old.jsonl", 4096);
        log.append(R"({"name":"fresh"})");
    }
    // The 10000 old newlines are gone from this file; it holds the new line and its newline, so
    // append adds nothing else to the text.
    EXPECT_EQ(fs::file_size(dir / "old.jsonl"), std::string(R"({"name":"fresh"})").size() + 1);
    fs::remove_all(dir);
}

TEST(AnalyticsTest, ALogThatCannotBeReadIsSaidSoNotCountedAsEmpty) {
    const fs::path dir = scratch("unreadable");
    fs::create_directories(dir / "analytics.jsonl");  // a folder where the file belongs
    EventCounts c = countEvents(dir / "analytics.jsonl");
    // Something does exist at the path, so fileFound is true; a caller has to look at error as
    // well before it takes zero counts to mean that nothing was logged.
    EXPECT_TRUE(c.fileFound);
    EXPECT_NE(c.error.find("is not a regular file"), std::string::npos) << c.error;
    fs::remove_all(dir);
}

TEST(AnalyticsTest, TheReadinessAnswerComesFromAnotherThread) {
    const fs::path dir = scratch("ready");
    LocalAnalytics a(dir);
    // The thread id is stored before this flag is set and read after the flag is seen, so the
    // atomic also orders access to the plain id.
    std::atomic<bool> answered{false};
    std::thread::id answeredOn;
    a.checkAndFixDependencies([&](DependencyStatus s) {
        EXPECT_EQ(s, DependencyStatus::Available);
        answeredOn = std::this_thread::get_id();
        answered = true;
    });
    // Generous: on a loaded machine a new thread may wait a while for a core.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!answered && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(answered);
    EXPECT_NE(answeredOn, std::this_thread::get_id());
    fs::remove_all(dir);
}

TEST(ServiceSettingsTest, AMissingFileIsWrittenWithTheDefaults) {
    const fs::path dir = scratch("settings");
    ServiceSettings s = ServiceSettings::load(dir);
    EXPECT_TRUE(fs::exists(dir / ServiceSettings::kFileName));
    EXPECT_TRUE(s.ads.sdkKey.empty());
    EXPECT_TRUE(s.ads.interstitialUnit.empty());
    // The second load reads the file that the first one wrote, so equal JSON shows that the
    // defaults survive being written and read back.
    ServiceSettings again = ServiceSettings::load(dir);
    EXPECT_EQ(again.toJson(), s.toJson());
    fs::remove_all(dir);
}

// The SDK key is a secret: it comes from the file or, winning over it, from the
// environment; the game writes it nowhere and logs it nowhere; a file that holds one and
// that other users can read gets one warning.
TEST(ServiceSettingsTest, TheSdkKeyIsTakenFromTheFileOrTheEnvironmentAndNeverWrittenOrLogged) {
    const fs::path dir = scratch("secret");
    const fs::path file = dir / ServiceSettings::kFileName;
    const std::string key = "k3y-0f-the-adverts-7b21";
    ::unsetenv(ServiceSettings::kSdkKeyVariable);
    {
        // The defaults the game writes hold no key and only the owner may read them.
        ServiceSettings::load(dir);
        // The comparison is exact: an extra bit for the group or others fails it, and so does a
        // missing one for the owner.
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    auto write = [&](const std::string& text, fs::perms mode) {
        // The temporary stream closes at the end of this statement, so the text is complete before
        // the mode changes. Rewriting an existing file keeps its old mode, hence the explicit
        // replacement.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        fs::permissions(file, mode, fs::perm_options::replace);
    };
    const std::string withKey = R"({"ads": {"sdkKey": ")" + key + R"("}})";
    const fs::perms owner = fs::perms::owner_read | fs::perms::owner_write;
    struct Case {
        const char* label;
        std::string text;
        fs::perms mode;
        const char* environment;  // TUMBLEDOLL_ADS_SDK_KEY, or nullptr: unset
        std::string expected;
        bool warned;
    };
    // The case with the key in the environment has a file that others can read but that holds no
    // key, so no warning is due. The cut-off file is not valid JSON: its key is not used, and the
    // error about it must not quote the key.
    const Case cases[] = {
        {"in a file only its owner reads", withKey, owner, nullptr, key, false},
        {"in a file others read", withKey, owner | fs::perms::others_read, nullptr, key, true},
        {"in a file the group reads", withKey, owner | fs::perms::group_read, nullptr, key, true},
        {"in the environment", R"({"ads": {}})", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
         key.c_str(), key, false},
        {"in both", R"({"ads": {"sdkKey": "old"}})", owner, key.c_str(), key, false},
        {"an empty environment value", withKey, owner, "", key, false},
        {"in a file cut off inside the key", R"({"ads": {"sdkKey": ")" + key, owner, nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write(c.text, c.mode);
        // Each pass sets or clears the variable itself, since a value from the case before would
        // win over the file.
        if (c.environment) ::setenv(ServiceSettings::kSdkKeyVariable, c.environment, 1);
        else ::unsetenv(ServiceSettings::kSdkKeyVariable);
        LogCapture log;
        const ServiceSettings s = ServiceSettings::load(dir);
        EXPECT_EQ(s.ads.sdkKey, c.expected);
        EXPECT_EQ(log.contains("other users can read the file"), c.warned);
        // Searching for the first eight characters also catches a message that quotes just the
        // beginning of the key.
        for (const auto& line : log.lines()) EXPECT_EQ(line.text.find(key.substr(0, 8)), std::string::npos) << line.text;
        EXPECT_EQ(s.toJson().find(key), std::string::npos);
        // Reading never rewrites the file.
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
    }
    ::unsetenv(ServiceSettings::kSdkKeyVariable);
    fs::remove_all(dir);
}

TEST(ServiceSettingsTest, GarbageAndBadFieldsKeepTheirDefaultsWithALogLine) {
    // Expected values are taken from a default-constructed object, so changing a default does not
    // break the table.
    const ServiceSettings defaults;
    // A bad field costs one error and its own default, while its neighbours are kept: fillRate -1
    // is refused but latency 3 stands. Text that does not parse, a top level that is not an
    // object, or nesting 20 deep costs one error for the whole document, so even the valid
    // fillRate 0.5 beside the deep list is dropped.
    struct Case {
        const char* text;
        double fill, latency;
        int errors;
    } cases[] = {
        {"\x01\x02 not json at all", defaults.ads.fillRate, defaults.ads.latencySeconds, 1},
        {"[1, 2]", defaults.ads.fillRate, defaults.ads.latencySeconds, 1},
        {R"({"ads": {"fillRate": 0.5, "latencySeconds": 0.2}})", 0.5, 0.2, 0},
        {R"({"ads": {"fillRate": "all", "latencySeconds": 1e308}})", defaults.ads.fillRate, defaults.ads.latencySeconds, 2},
        {R"({"ads": {"fillRate": -1, "latencySeconds": 3}})", defaults.ads.fillRate, 3, 1},
        {R"({"ads": 7, "remoteSettings": "x", "storeUrl": 5})", defaults.ads.fillRate, defaults.ads.latencySeconds, 3},
        {R"({"ads": {"fillRate": 0.5, "networkName": [[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]}})", defaults.ads.fillRate,
         defaults.ads.latencySeconds, 1},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the error counts from adding up across the table.
        LogCapture log;
        ServiceSettings s = ServiceSettings::parse(c.text, "test");
        EXPECT_DOUBLE_EQ(s.ads.fillRate, c.fill) << c.text;
        EXPECT_DOUBLE_EQ(s.ads.latencySeconds, c.latency) << c.text;
        EXPECT_EQ(log.errorCount(), c.errors) << c.text;
    }
}

}  // namespace
}  // namespace td
