#pragma once
// Draws the house adverts of the local network over everything, in the immediate-mode
// GUI pass: an interstitial whose close button appears after a few seconds, a rewarded
// advert with a visible countdown (closing it early forfeits the reward), an app-open
// card and a banner at the bottom. They promote the game's own items and levels. Time
// is real time: the game is often frozen while an advert shows.
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/platform/Ads.h"
#include "engine/render/Renderer.h"

namespace td {

class HouseAdPresenter : public Component, public AdPresenter {
    TD_COMPONENT(HouseAdPresenter, Component)
public:
    static inline HouseAdPresenter* instance = nullptr;

    // What shows, for scenarios and tests: "" or "INTER", "REWARDED", "APPOPEN".
    std::string showing;
    float secondsShown = 0;
    bool rewardEarned = false;
    bool bannerVisible = false;
    // What the advert on screen promotes.
    std::string promoTitle, promoDetail, promoSprite;

    static void reflect(TypeBuilder<HouseAdPresenter>& t);

    bool present(const HouseAdRequest& request, HouseAdCallbacks callbacks) override;
    void setBannerVisible(bool visible) override { bannerVisible = visible; }

    bool showingFullScreen() const { return !showing.empty(); }
    bool canClose() const;
    // The close button: ends the advert (a rewarded one pays only if watched to its end).
    void close();
    // Seconds left before the close button (interstitial) or the reward (rewarded); 0 after.
    float secondsLeft() const;

    // A full-screen advert is up, or closed a moment ago (its closing taps and back key
    // are still its own): the game below takes no back key then.
    static bool holdsScreen();
    // Real seconds since a full-screen advert was last on screen: 0 while one is, a very
    // large number when none has been this run.
    static double secondsSinceFullScreen();
    static constexpr double kGuardSeconds = 0.4;

    // Layout on a screen of `screen` pixels.
    static Rect cardRect(Vec2 screen);
    static Rect closeRect(Vec2 screen);
    static Rect bannerRect(Vec2 screen);

    void awake() override;
    void onDestroy() override;
    void update() override;
    void onGUI() override;

private:
    void choosePromotion();
    void drawCard(Renderer* r, Vec2 screen);
    HouseAdRequest request_;
    HouseAdCallbacks callbacks_;
    uint64_t promoIndex_ = 0;
    double guardUntil_ = -1;  // real seconds: the closing taps' cover lasts until then
};

// Makes the run's advert objects once (kept across scene loads): the facade with the
// network wiring, the maker's bridge with analytics and the cross-promotion, and the
// presenter of the house adverts.
void ensureAdObjects();

}  // namespace td
