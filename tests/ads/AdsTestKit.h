/*
 * Supplies the fakes and the fixture that advert tests run on. AdsTest puts the fakes into
 * Services during SetUp, and startAds builds the advert objects afterwards. From then on a test
 * alternates between answering for a service, with calls such as loaded or hidden, and stepping
 * the world with frame or run so that the game can react. The fakes record what was asked of them
 * for later checks, and stored preferences live in a scratch directory that is emptied for each
 * test.
 */
#pragma once
// A scripted advert network, recording analytics and attribution, and a scene with the
// run's advert objects, for the advert tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "game/ads/AdsApplovinManager.h"
#include "game/ads/AdsController.h"
#include "game/ads/ApplovinBridge.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/ads/VelmaroBridge.h"

namespace td::test {

// The SDK as a test drives it: loads wait until the test answers them; adverts are
// ready only when the test says; events are delivered like the SDK's, between frames.
class ScriptedAdNetwork : public AdNetwork {
public:
    struct Call {
        std::string what;  // "load", "show", "createBanner", "showBanner", "hideBanner"
        AdFormat format;
        double gameTime;
    };
    std::vector<Call> calls;
    std::map<AdFormat, bool> ready;
    std::map<AdFormat, AdEvents> events;
    std::function<void()> onInit;
    std::string sdkKey;
    bool initialised = false;

    void setSdkKey(const std::string& key) override { sdkKey = key; }
    // Only stores the callback. Nothing starts until the test calls finishInit, so the time before
    // the SDK is up can be tested too.
    void initialize(std::function<void()> cb) override { onInit = std::move(cb); }
    void setEvents(AdFormat f, AdEvents e) override { events[f] = std::move(e); }
    void load(AdFormat f, const std::string&) override { calls.push_back({"load", f, Time::time()}); }
    bool isReady(AdFormat f, const std::string&) const override {
        // Looked up with find because the method is const; a format the test never mentioned
        // counts as not ready.
        auto it = ready.find(f);
        return it != ready.end() && it->second;
    }
    void show(AdFormat f, const std::string&) override {
        calls.push_back({"show", f, Time::time()});
        // Showing uses the advert up. The format stays unready until the test calls loaded or sets
        // the flag again.
        ready[f] = false;
    }
    void createBanner(const std::string&, const BannerOptions& o) override {
        calls.push_back({"createBanner", AdFormat::Banner, Time::time()});
        bannerOptions = o;
    }
    void showBanner(const std::string&) override { calls.push_back({"showBanner", AdFormat::Banner, Time::time()}); }
    void hideBanner(const std::string&) override { calls.push_back({"hideBanner", AdFormat::Banner, Time::time()}); }
    BannerOptions bannerOptions;

    // ---- the SDK's answers ----
    void finishInit() {
        // Set before the callback runs, so code called from it already sees the network as
        // initialised.
        initialised = true;
        if (onInit) onInit();
    }
    // The unit name is made from the format and not from the id given to load, so events carry the
    // same id whatever the game asked for.
    AdInfo info(AdFormat f, double revenue = 0) const { return {"unit-" + std::string(adFormatName(f)), adFormatName(f), "TestNet", "", revenue}; }
    void loaded(AdFormat f) {
        // The flag comes before the event, so a handler that asks isReady at once gets true.
        ready[f] = true;
        // Indexing adds an empty entry for a format without handlers; its empty function then
        // tests false and the event is dropped.
        if (auto& e = events[f]; e.loaded) e.loaded(info(f).adUnitIdentifier, info(f));
    }
    void loadFailed(AdFormat f, const std::string& why = "no fill") {
        if (auto& e = events[f]; e.loadFailed) e.loadFailed(info(f).adUnitIdentifier, {204, why});
    }
    void displayFailed(AdFormat f) {
        if (auto& e = events[f]; e.displayFailed) e.displayFailed(info(f).adUnitIdentifier, {-1, "broken"}, info(f));
    }
    void hidden(AdFormat f) {
        if (auto& e = events[f]; e.hidden) e.hidden(info(f).adUnitIdentifier, info(f));
    }
    // Does not close the advert. A test of a watched advert that ends must send hidden as well.
    void reward(AdFormat f = AdFormat::Rewarded) {
        if (auto& e = events[f]; e.receivedReward) e.receivedReward(info(f).adUnitIdentifier, info(f));
    }
    void paid(AdFormat f, double revenue) {
        if (auto& e = events[f]; e.revenuePaid) e.revenuePaid(info(f).adUnitIdentifier, info(f, revenue));
    }
    int count(const std::string& what, AdFormat f) const {
        int n = 0;
        for (const Call& c : calls)
            if (c.what == what && c.format == f) ++n;
        return n;
    }
    // Game times of the matching calls in the order they were made, for checking the gaps between
    // retries or shows.
    std::vector<double> times(const std::string& what, AdFormat f) const {
        std::vector<double> out;
        for (const Call& c : calls)
            if (c.what == what && c.format == f) out.push_back(c.gameTime);
        return out;
    }
};

class RecordingAnalytics : public AnalyticsService {
public:
    struct Event {
        std::string name;
        std::vector<AnalyticsParameter> parameters;
    };
    std::vector<Event> events;
    DependencyStatus answer = DependencyStatus::Available;
    // When false, the callback is parked in pending and the test calls it itself, which leaves
    // room to act while the check is still open.
    bool answerNow = true;
    std::function<void(DependencyStatus)> pending;
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        if (answerNow)
            done(answer);
        else
            pending = std::move(done);
    }
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& p) override {
        events.push_back({name, p});
    }
    int count(const std::string& name) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const Event& e : events) n += e.name == name;
        return n;
    }
};

class RecordingAttribution : public AttributionTracker {
public:
    std::vector<AdRevenueRecord> records;
    void trackAdRevenue(const AdRevenueRecord& r) override { records.push_back(r); }
};

// Remote settings whose fetch the test answers.
class ScriptedRemoteConfig : public RemoteConfig {
public:
    std::map<std::string, std::string> values;
    // What info reports and the state passed to the fetch callback are set separately; a test of a
    // failed fetch has to set both to agree.
    FetchInfo fetchInfo{LastFetchStatus::Success, FetchFailureReason::None, {}};
    FetchTaskState state = FetchTaskState::Completed;
    int fetches = 0, activations = 0;
    void fetchAsync(double, std::function<void(FetchTaskState)> done) override {
        ++fetches;
        // Posted instead of called, so the answer does not arrive inside fetchAsync. The state is
        // read when the posted function runs, so a test may still change it after the request. The
        // function holds a bare this, so the object must outlive it.
        World::get().postToMainThread([this, done] { done(state); });
    }
    FetchInfo info() const override { return fetchInfo; }
    void activateAsync(std::function<void(bool)> done) override {
        ++activations;
        // Unlike the fetch, activation answers before the call returns.
        if (done) done(true);
    }
    std::string getString(const std::string& key) const override {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    std::optional<int64_t> getInt(const std::string& key) const override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        int64_t v = 0;
        const std::string& s = it->second;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole text must be a number: "12" gives 12, while "12s" stops before the end, an
        // empty text has no digits and a value too large for 64 bits sets an error, so all three
        // give nothing.
        if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
        return v;
    }
};

inline void useScratchPrefs() {
    // Made once per process. The process id in the name keeps test programs running side by side
    // out of each other's store.
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("td-ads-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    // Reopens only if the store is closed or points elsewhere, as after a test that opened its
    // own. The values are deleted in either case.
    if (Prefs::filePath().empty() || Prefs::filePath().parent_path() != dir) Prefs::open(dir);
    Prefs::deleteAll();
}

// The run's advert objects over the scripted services.
class AdsTest : public ::testing::Test {
protected:
    // The fixture keeps its own pointers to the fakes, so a test can go on scripting them after
    // Services has taken them.
    std::shared_ptr<ScriptedAdNetwork> net = std::make_shared<ScriptedAdNetwork>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<RecordingAttribution> attribution = std::make_shared<RecordingAttribution>();
    std::shared_ptr<ScriptedRemoteConfig> remote = std::make_shared<ScriptedRemoteConfig>();

    void SetUp() override {
        World::get().newScene("AdsTest");
        useScratchPrefs();
        Services::clear();
        Services::setAds(net);
        Services::setAnalytics(analytics);
        Services::setAttribution(attribution);
        Services::setRemoteConfig(remote);
    }
    void TearDown() override { Services::clear(); }

    // Makes the advert objects and lets the SDK finish starting.
    void startAds(bool initialise = true) {
        ensureAdObjects();
        // One frame lets the new objects run before the SDK answers, and a second one after
        // finishInit lets them act on the answer. With initialise false the test calls finishInit
        // itself.
        frame();
        if (initialise) {
            net->finishInit();
            frame();
        }
    }
    static void frame(double dt = 1.0 / 60.0) { World::get().frame(dt); }
    static void run(double seconds, double dt = 1.0 / 60.0) {
        // Adding 0.5 rounds to the nearest frame count, so a quotient that lands just under 180
        // still gives 180 frames. A negative time runs none.
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) frame(dt);
    }
    // Frames until `pred` holds, at most `seconds` (of real frame time).
    static bool runUntil(const std::function<bool()>& pred, double seconds, double dt = 1.0 / 60.0) {
        for (double t = 0; t < seconds; t += dt) {
            // Tested before each frame, so a condition that already holds costs no frame, and once
            // more after the last one.
            if (pred()) return true;
            frame(dt);
        }
        return pred();
    }
    ApplovinBridge* bridge() const { return ApplovinBridge::instance; }
    AdsApplovinManager* manager() const { return AdsApplovinManager::instance; }
};

}  // namespace td::test
