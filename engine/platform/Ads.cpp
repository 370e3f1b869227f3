/*
 * Stands in for an advertising SDK: loads succeed or fail by a random draw, and adverts are drawn
 * by an installed presenter. Each outcome goes through later(), which hands a callback to the
 * scheduler and drops it once the network is gone, so game handlers do not run inside the call
 * that caused them. Full-screen adverts go from load to ready to show, one slot per format and
 * unit, with showing_ admitting one at a time. The banner has its own flags, which updateBanner
 * combines. By default the timers sit in one engine-wide list polled as frames begin.
 */
#include "engine/platform/Ads.h"

#include <algorithm>
#include <chrono>
#include <list>
#include <thread>

#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/platform/Worker.h"

namespace td {

// The return after the switch covers a value outside the enumerators; without a default label,
// compilers can still warn when a new format is left out.
const char* adFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::Banner: return "BANNER";
        case AdFormat::AppOpen: return "APPOPEN";
        case AdFormat::MRec: return "MREC";
    }
    return "INTER";
}

// Each timer occupies a worker task for its whole delay. A wait of 0.05 s is slept as about 20, 20
// and 10 ms, with the token checked before each sleep.
void WorkerScheduler::after(double seconds, std::function<void()> fn) {
    Worker::run([seconds, fn = std::move(fn)](const Worker::TokenPtr& token) {
        using namespace std::chrono;
        // The steady clock is used so that a change of the system time cannot stretch or cut the
        // wait; a negative delay counts as zero.
        const auto due = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(std::max(0.0, seconds)));
        // Short sleeps, so a world reset (or exit) ends the timer promptly.
        for (auto now = steady_clock::now(); !token->cancel && now < due; now = steady_clock::now())
            std::this_thread::sleep_for(std::min<steady_clock::duration>(milliseconds(20), due - now));
        Worker::post(token, fn);
    });
}

namespace {

// One timer list for the run, polled by an engine system; a world reset drops it.
class EngineTimers : public EngineSystem {
public:
    static EngineTimers& get() {
        // Built once and never deleted, so the raw pointer held by the reset hook stays valid and
        // the hook is added a single time.
        static EngineTimers* t = [] {
            auto* timers = new EngineTimers;
            World::resetHooks().push_back([timers] {
                timers->pending_.clear();
                timers->registered_ = false;  // the reset forgot every system
            });
            return timers;
        }();
        return *t;
    }
    void add(double seconds, std::function<void()> fn) {
        // Registration waits for the first timer and happens again for the first one after a
        // reset, when the flag has been cleared.
        if (!registered_) {
            World::get().addSystem(this);
            registered_ = true;
        }
        // Stored as an absolute due time: 0.5 s asked for at 12.0 is due at 12.5.
        pending_.push_back({Time::realtimeSinceStartup() + std::max(0.0, seconds), std::move(fn)});
    }
    // Due work is posted, not called here, so a callback that adds a timer cannot change the list
    // during this loop.
    void frameBegin() override {
        const double now = Time::realtimeSinceStartup();
        // In the order they were asked for, so events of one advert keep their order.
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->first <= now) {
                World::get().postToMainThread(std::move(it->second));
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    std::list<std::pair<double, std::function<void()>>> pending_;
    bool registered_ = false;
};

}  // namespace

// The scheduler object holds no timers itself, so destroying it cancels nothing; its callbacks
// must guard their own lifetime, as later() does.
void EngineTimeScheduler::after(double seconds, std::function<void()> fn) {
    EngineTimers::get().add(seconds, std::move(fn));
}

// A null scheduler selects engine time. A fixed seed makes the sequence of fill results repeatable
// for the same order of loads and banner creations.
LocalAdNetwork::LocalAdNetwork(AdNetworkSettings settings, std::shared_ptr<AdScheduler> scheduler, uint32_t seed)
    : settings_(std::move(settings)),
      scheduler_(scheduler ? std::move(scheduler) : std::make_shared<EngineTimeScheduler>()),
      rng_(seed) {}

// Releasing alive_ is what turns callbacks still waiting in the scheduler or presenter into
// no-ops.
LocalAdNetwork::~LocalAdNetwork() = default;

// The weak pointer is tested before this is touched. It does not keep the network alive, so the
// network must be destroyed on the thread that runs the callbacks.
void LocalAdNetwork::later(double seconds, std::function<void(LocalAdNetwork&)> fn) {
    std::weak_ptr<bool> alive = alive_;
    scheduler_->after(seconds, [this, alive, fn = std::move(fn)] {
        if (!alive.expired()) fn(*this);
    });
}

// Null when no handlers were set for the format; callers must also test the single handler, since
// each may be empty.
const AdEvents* LocalAdNetwork::events(AdFormat f) const {
    auto it = events_.find(f);
    return it == events_.end() ? nullptr : &it->second;
}

AdInfo LocalAdNetwork::info(AdFormat format, const std::string& unit, double revenue) const {
    return {unit, adFormatName(format), settings_.networkName, "", revenue};
}

void LocalAdNetwork::initialize(std::function<void()> onInitialized) {
    later(0.1, [cb = std::move(onInitialized)](LocalAdNetwork&) {
        if (cb) cb();
    });
}

// Deliveries look up handlers when they run, so a replacement also receives events already queued.
void LocalAdNetwork::setEvents(AdFormat format, AdEvents ev) { events_[format] = std::move(ev); }

void LocalAdNetwork::load(AdFormat format, const std::string& unit) {
    Slot& slot = slots_[{format, unit}];
    if (slot.loading || slot.ready) return;  // one advert per unit, as the SDK keeps
    slot.loading = true;
    // The draw is made at the request, so timer order does not affect the random sequence. It lies
    // in [0, 1): a rate of 1 fills all requests, 0 none.
    const bool fill = std::uniform_real_distribution<double>(0, 1)(rng_) < settings_.fillRate;
    later(settings_.latencySeconds, [format, unit, fill](LocalAdNetwork& n) {
        Slot& s = n.slots_[{format, unit}];
        // The slot is settled before the handlers run, so loadFailed may call load again at once
        // and loaded may call show.
        s.loading = false;
        s.ready = fill;
        const AdEvents* ev = n.events(format);
        if (fill) {
            if (ev && ev->loaded) ev->loaded(unit, n.info(format, unit));
        } else if (ev && ev->loadFailed) {
            ev->loadFailed(unit, {204, n.settings_.failureText});
        }
    });
}

// Uses find, so asking about an unknown unit creates no slot.
bool LocalAdNetwork::isReady(AdFormat format, const std::string& unit) const {
    auto it = slots_.find({format, unit});
    return it != slots_.end() && it->second.ready;
}

void LocalAdNetwork::show(AdFormat format, const std::string& unit) {
    auto it = slots_.find({format, unit});
    const bool ready = it != slots_.end() && it->second.ready;
    HouseAdRequest rq;
    rq.format = format;
    // Counted before the checks below, so refused shows use up numbers and the presenter may see
    // gaps.
    rq.serial = ++serial_;
    rq.closeAfterSeconds = settings_.interstitialCloseAfterSeconds;
    rq.rewardSeconds = settings_.rewardedSeconds;
    auto failDisplay = [this, format, unit](const std::string& why) {
        later(0, [format, unit, why](LocalAdNetwork& n) {
            const AdEvents* ev = n.events(format);
            if (ev && ev->displayFailed) ev->displayFailed(unit, {-1, why}, n.info(format, unit));
        });
    };
    if (!ready) return failDisplay("No advert is ready");
    // A refusal here leaves the slot ready, so the same advert can be shown later without another
    // load.
    if (showing_ || !presenter_) return failDisplay(showing_ ? "Another advert is showing" : "Nowhere to draw");
    // Spent before drawing is tried: if present() fails, the unit must be loaded again.
    it->second.ready = false;

    // Shared because rewardEarned and closed are separate callbacks that must see the same flag.
    auto earned = std::make_shared<bool>(false);
    HouseAdCallbacks cb;
    std::weak_ptr<bool> alive = alive_;
    cb.clicked = [this, alive, format, unit] {
        if (alive.expired()) return;
        later(0, [format, unit](LocalAdNetwork& n) {
            const AdEvents* ev = n.events(format);
            if (ev && ev->clicked) ev->clicked(unit, n.info(format, unit));
        });
    };
    cb.rewardEarned = [earned] { *earned = true; };
    cb.closed = [this, alive, format, unit, earned] {
        if (alive.expired()) return;
        // Cleared at once, while the hidden event waits, so another advert may start before that
        // event arrives.
        showing_ = false;
        const bool reward = *earned;
        later(0, [format, unit, reward](LocalAdNetwork& n) {
            const AdEvents* ev = n.events(format);
            // The reward is reported before hidden, so a handler that acts on hidden already knows
            // whether it was earned.
            if (reward && format == AdFormat::Rewarded && ev && ev->receivedReward)
                ev->receivedReward(unit, n.info(format, unit));
            if (ev && ev->hidden) ev->hidden(unit, n.info(format, unit));
        });
    };
    // Set before present(), so a presenter that calls closed during that call leaves the flag
    // cleared, not stuck on.
    showing_ = true;
    if (!presenter_->present(rq, std::move(cb))) {
        showing_ = false;
        return failDisplay("The advert could not be drawn");
    }
    later(0, [format, unit](LocalAdNetwork& n) {
        const AdEvents* ev = n.events(format);
        if (ev && ev->displayed) ev->displayed(unit, n.info(format, unit));
        if (ev && ev->revenuePaid) ev->revenuePaid(unit, n.info(format, unit, n.settings_.revenuePerImpression));
    });
}

// bannerVisible_ is kept, so an earlier showBanner takes effect once the new banner loads; until
// then updateBanner hides the strip.
void LocalAdNetwork::createBanner(const std::string& unit, const BannerOptions&) {
    bannerUnit_ = unit;
    bannerCreated_ = true;
    bannerLoaded_ = false;
    bannerPaid_ = false;
    updateBanner();
    // The callback carries this number, so an answer for a banner since replaced cannot mark the
    // new one loaded.
    const uint64_t gen = ++bannerGeneration_;
    const bool fill = std::uniform_real_distribution<double>(0, 1)(rng_) < settings_.fillRate;
    later(settings_.latencySeconds, [unit, fill, gen](LocalAdNetwork& n) {
        if (gen != n.bannerGeneration_) return;  // created again since
        const AdEvents* ev = n.events(AdFormat::Banner);
        n.bannerLoaded_ = fill;
        n.updateBanner();
        if (fill) {
            if (ev && ev->loaded) ev->loaded(unit, n.info(AdFormat::Banner, unit));
        } else if (ev && ev->loadFailed) {
            ev->loadFailed(unit, {204, n.settings_.failureText});
        }
    });
}

void LocalAdNetwork::showBanner(const std::string&) {
    bannerVisible_ = true;
    updateBanner();
}

void LocalAdNetwork::hideBanner(const std::string&) {
    bannerVisible_ = false;
    updateBanner();
}

// Must run after any change to the created, loaded or visible flags. Hiding and showing the same
// banner again sends no second payment, as bannerPaid_ is reset only by createBanner.
void LocalAdNetwork::updateBanner() {
    const bool shown = bannerCreated_ && bannerLoaded_ && bannerVisible_;
    if (presenter_) presenter_->setBannerVisible(shown);
    if (shown && !bannerPaid_) {
        // One paid impression per loaded banner that is seen.
        bannerPaid_ = true;
        // Copied because bannerUnit_ may name another banner by the time the event is delivered.
        const std::string unit = bannerUnit_;
        later(0, [unit](LocalAdNetwork& n) {
            const AdEvents* ev = n.events(AdFormat::Banner);
            if (ev && ev->displayed) ev->displayed(unit, n.info(AdFormat::Banner, unit));
            if (ev && ev->revenuePaid)
                ev->revenuePaid(unit, n.info(AdFormat::Banner, unit, n.settings_.revenuePerImpression));
        });
    }
}

}  // namespace td
