#pragma once
// The advertising network as the game sees it: an SDK with interstitial, rewarded,
// banner and app-open formats, whose answers (loaded, failed, shown, hidden, reward,
// paid impression) arrive later and off the caller's frame: they are delivered on the
// main thread at the start of a frame, never inside the call that caused them.
//
// LocalAdNetwork is the network of this build: loads succeed or fail after a latency
// (ServiceSettings: fill rate, latency, failure text) and the adverts are the game's own
// house adverts, drawn by an AdPresenter the game installs.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "engine/platform/ServiceSettings.h"

namespace td {

enum class AdFormat { Interstitial, Rewarded, Banner, AppOpen, MRec };
// "INTER", "REWARDED", "BANNER", "APPOPEN", "MREC"
const char* adFormatName(AdFormat f);

struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;      // adFormatName
    std::string networkName;
    std::string placement;
    double revenue = 0;        // USD, for paid impressions
};

struct AdErrorInfo {
    int code = 0;
    std::string message;
};

// The SDK's events for one format. Any may be left empty.
struct AdEvents {
    std::function<void(const std::string& unit, const AdInfo&)> loaded;
    std::function<void(const std::string& unit, const AdErrorInfo&)> loadFailed;
    std::function<void(const std::string& unit, const AdInfo&)> displayed;
    std::function<void(const std::string& unit, const AdErrorInfo&, const AdInfo&)> displayFailed;
    std::function<void(const std::string& unit, const AdInfo&)> clicked;
    std::function<void(const std::string& unit, const AdInfo&)> hidden;
    std::function<void(const std::string& unit, const AdInfo&)> receivedReward;  // rewarded only
    std::function<void(const std::string& unit, const AdInfo&)> revenuePaid;
};

struct BannerOptions {
    bool bottomCentre = true;
    std::map<std::string, std::string> extraParameters;
    float width = 720;
    float background[4] = {0, 0, 0, 0};
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual void setSdkKey(const std::string& key) = 0;
    // `onInitialized` arrives later, on the main thread.
    virtual void initialize(std::function<void()> onInitialized) = 0;
    virtual void setEvents(AdFormat format, AdEvents events) = 0;
    // Interstitial, rewarded and app-open adverts.
    virtual void load(AdFormat format, const std::string& unit) = 0;
    virtual bool isReady(AdFormat format, const std::string& unit) const = 0;
    virtual void show(AdFormat format, const std::string& unit) = 0;
    // The banner loads once created; show and hide may come before it has loaded.
    virtual void createBanner(const std::string& unit, const BannerOptions& options) = 0;
    virtual void showBanner(const std::string& unit) = 0;
    virtual void hideBanner(const std::string& unit) = 0;
};

// What the house network asks the game to draw.
struct HouseAdRequest {
    AdFormat format = AdFormat::Interstitial;
    uint64_t serial = 0;
    double closeAfterSeconds = 3;  // interstitial: the close button waits this long
    double rewardSeconds = 10;     // rewarded: watched this long earns the reward
};

// The presenter tells the network what happened, on the main thread.
struct HouseAdCallbacks {
    std::function<void()> clicked;
    std::function<void()> rewardEarned;  // rewarded, watched to its end
    std::function<void()> closed;
};

class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    // Shows the advert full-screen; false when it cannot (the network reports a display failure).
    virtual bool present(const HouseAdRequest& request, HouseAdCallbacks callbacks) = 0;
    // The banner strip at the bottom of the screen.
    virtual void setBannerVisible(bool visible) = 0;
};

// Runs work later on the main thread (real seconds).
class AdScheduler {
public:
    virtual ~AdScheduler() = default;
    virtual void after(double seconds, std::function<void()> fn) = 0;
};

// Timers on worker threads (wall-clock time) whose work is posted to the main-thread queue.
class WorkerScheduler : public AdScheduler {
public:
    void after(double seconds, std::function<void()> fn) override;
};

// Timers on the engine's real time, checked as each frame begins; due work is posted to the
// main-thread queue and so runs at the start of the next frame. Headless runs, whose frames
// go faster than the wall clock, see the same latencies as a window. The default.
class EngineTimeScheduler : public AdScheduler {
public:
    void after(double seconds, std::function<void()> fn) override;
};

class LocalAdNetwork : public AdNetwork {
public:
    LocalAdNetwork(AdNetworkSettings settings, std::shared_ptr<AdScheduler> scheduler = nullptr,
                   uint32_t seed = std::random_device{}());
    ~LocalAdNetwork() override;

    void setPresenter(AdPresenter* presenter) { presenter_ = presenter; }
    const AdNetworkSettings& settings() const { return settings_; }

    void setSdkKey(const std::string& key) override { sdkKey_ = key; }
    void initialize(std::function<void()> onInitialized) override;
    void setEvents(AdFormat format, AdEvents events) override;
    void load(AdFormat format, const std::string& unit) override;
    bool isReady(AdFormat format, const std::string& unit) const override;
    void show(AdFormat format, const std::string& unit) override;
    void createBanner(const std::string& unit, const BannerOptions& options) override;
    void showBanner(const std::string& unit) override;
    void hideBanner(const std::string& unit) override;

    bool bannerShown() const { return bannerVisible_ && bannerLoaded_; }

private:
    struct Slot {
        bool loading = false;
        bool ready = false;
    };
    AdInfo info(AdFormat format, const std::string& unit, double revenue = 0) const;
    // Delivers an event later, on the main thread, unless this network is gone.
    void later(double seconds, std::function<void(LocalAdNetwork&)> fn);
    const AdEvents* events(AdFormat f) const;
    void updateBanner();

    AdNetworkSettings settings_;
    std::shared_ptr<AdScheduler> scheduler_;
    std::mt19937 rng_;
    std::string sdkKey_;
    AdPresenter* presenter_ = nullptr;
    std::map<AdFormat, AdEvents> events_;
    std::map<std::pair<AdFormat, std::string>, Slot> slots_;
    std::string bannerUnit_;
    bool bannerCreated_ = false, bannerLoaded_ = false, bannerVisible_ = false, bannerPaid_ = false;
    uint64_t bannerGeneration_ = 0;
    uint64_t serial_ = 0;
    bool showing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace td
