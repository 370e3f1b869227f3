// The house adverts of the local network, end to end: the facade, the wiring, the local
// network (on a clock the test turns) and the presenter, closed by taps on its buttons.
#include "ads/AdsTestKit.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Gui.h"

namespace td::test {
namespace {

// Holds the network's delayed work until the test moves the time on, so latencies and waits take
// exactly as long as the test says.
class ManualClock : public AdScheduler {
public:
    void after(double seconds, std::function<void()> fn) override { queue.push_back({now + seconds, std::move(fn)}); }
    void advance(double dt) {
        now += dt;
        for (size_t i = 0; i < queue.size();) {
            // The small tolerance absorbs rounding: many steps of 1/30 may add up to slightly less
            // than the due time they should reach.
            if (queue[i].first <= now + 1e-9) {
                // Moved out and erased before the call, because the callback may schedule more
                // work and so reallocate the queue under a reference to its entry.
                auto fn = std::move(queue[i].second);
                queue.erase(queue.begin() + static_cast<long>(i));
                fn();
                // The callback may have changed the queue, so the scan starts over. Due entries
                // therefore run in queue order, not by due time, and work scheduled with no delay
                // runs within the same advance.
                i = 0;
            } else {
                ++i;
            }
        }
    }
    double now = 0;
    std::vector<std::pair<double, std::function<void()>>> queue;
};

class HouseAdTest : public AdsTest {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    const Vec2 screen{1280, 720};
    void SetUp() override {
        AdsTest::SetUp();
        AdNetworkSettings s;
        s.latencySeconds = 0.5;
        s.interstitialCloseAfterSeconds = 3;
        s.rewardedSeconds = 5;
        // Replaces the scripted network that the base SetUp installed, so net receives nothing in
        // these tests. It has to be in place before ensureAdObjects.
        Services::setAds(std::make_shared<LocalAdNetwork>(s, clock, 3));
        Canvas::setScreenSizeOverride(screen);
        Input::install();
        ensureAdObjects();
        step(1);  // the SDK starts and every format loads
    }
    void TearDown() override {
        // The input and the screen size are global and would otherwise carry over into the next
        // test.
        Input::clear();
        Canvas::setScreenSizeOverride(std::nullopt);
        AdsTest::TearDown();
    }
    // Frames of real time, the network's clock keeping pace.
    void step(double seconds, double dt = 1.0 / 30) {
        for (double t = 0; t < seconds; t += dt) {
            // The clock moves first, so what the network does at this moment is seen by the frame
            // that follows.
            clock->advance(dt);
            frame(dt);
        }
    }
    // Each 0.05 s step is two frames at 1/30, so both the press and the release are there for
    // whole frames before the test goes on.
    void tap(Vec2 p) {
        Input::injectPress(p);
        step(0.05);
        Input::injectRelease(p);
        step(0.05);
    }
    void tapClose() {
        const Rect r = HouseAdPresenter::closeRect(screen);
        tap({r.x + r.w / 2, r.y + r.h / 2});
    }
    HouseAdPresenter* presenter() const { return HouseAdPresenter::instance; }
};

TEST_F(HouseAdTest, TheInterstitialClosesOnlyAfterItsWaitAndThenRunsItsAction) {
    // Opens the time gate, which lets no interstitial through in the first 45 seconds; SetUp has
    // already used one of them.
    step(45);
    int closed = 0;
    ASSERT_TRUE(bridge()->ShowInterAdsApplovin([&] { ++closed; }));
    step(0.1);
    EXPECT_EQ(presenter()->showing, "INTER");
    EXPECT_TRUE(Gui::blocks({640, 600}));  // the whole screen is the advert's
    tapClose();  // too early
    EXPECT_EQ(presenter()->showing, "INTER");
    // Together with the frames already run since the show, this passes the 3 second wait set in
    // SetUp.
    step(3);
    EXPECT_TRUE(presenter()->canClose());
    tapClose();
    step(0.1);
    EXPECT_EQ(presenter()->showing, "");
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(analytics->count("ad_impression"), 1);
    step(1);  // the next one loads
    EXPECT_TRUE(manager()->isAvailableInter());
}

TEST_F(HouseAdTest, ARewardedAdvertPaysWhenWatchedAndNotWhenClosedEarly) {
    struct Case {
        double watch;
        int paid, failed;
    } cases[] = {{5.2, 1, 0}, {2, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watch);
        ASSERT_TRUE(manager()->isAvailableVideo());
        int paid = 0, failed = 0;
        ASSERT_TRUE(bridge()->ShowRewarAdsApplovin([&] { ++paid; }, [&] { ++failed; }));
        step(0.1);
        EXPECT_EQ(presenter()->showing, "REWARDED");
        EXPECT_TRUE(presenter()->canClose());  // closable at any time
        step(c.watch);
        EXPECT_EQ(presenter()->rewardEarned, c.paid == 1);
        tapClose();
        step(0.1);
        EXPECT_EQ(presenter()->showing, "");
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(failed, c.failed);
        // Longer than the 0.5 s latency, so the next case finds a new advert loaded.
        step(1);
    }
}

TEST_F(HouseAdTest, TheAppOpenCardShowsOnReturnAndItsButtonContinues) {
    World::get().notifyApplicationPause(true, 0);
    // The return carries 11, above the 10 that TimeShowAOA reads by default.
    World::get().notifyApplicationPause(false, 11);
    step(0.1);
    ASSERT_EQ(presenter()->showing, "APPOPEN");
    // "Continue", the card's button.
    const float u = screen.y / 1080;
    // Repeats the card's layout in units of a 1080 high screen, so it must follow any change to
    // that layout. At 1280 x 720 u is 2/3 and the point is about (803, 517).
    const Vec2 cta{screen.x * 0.5f - 620 * u + (60 + 420 + 50) * u + (1240 - 60 - 420 - 50 - 40) * u * 0.5f,
                   screen.y * 0.5f + 330 * u - 95 * u};
    tap(cta);
    EXPECT_EQ(presenter()->showing, "");
}

TEST_F(HouseAdTest, TheBannerStripIsDrawnOnlyWhileShownAndLoaded) {
    step(1);  // created half a second after the start, then loaded
    bridge()->ShowBannerAdsApplovin();
    EXPECT_TRUE(presenter()->bannerVisible);
    // The strip takes up the screen area only once frames have run, so the check on Gui waits for
    // them, here and after hiding.
    step(0.1);
    const Rect b = HouseAdPresenter::bannerRect(screen);
    EXPECT_FLOAT_EQ(b.y + b.h, screen.y);
    EXPECT_TRUE(Gui::blocks({b.x + b.w / 2, b.y + b.h / 2}));
    bridge()->HidenBannerAdsApplovin();
    step(0.1);
    EXPECT_FALSE(presenter()->bannerVisible);
    EXPECT_FALSE(Gui::blocks({b.x + b.w / 2, b.y + b.h / 2}));
}

}  // namespace
}  // namespace td::test
