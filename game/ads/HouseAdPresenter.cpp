#include "game/ads/HouseAdPresenter.h"

#include <algorithm>
#include <cmath>

#include <SDL_keycode.h>

#include "engine/base/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Services.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Gui.h"
#include "game/ads/AdsApplovinManager.h"
#include "game/ads/AdsTexts.h"
#include "game/ads/AnalyticsManager.h"
#include "game/ads/ApplovinBridge.h"
#include "game/ads/PromotionManager.h"
#include "game/ads/VelmaroBridge.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"

namespace td {

TD_REGISTER_COMPONENT(HouseAdPresenter)

namespace {
const Color kInk{0.11f, 0.15f, 0.19f, 1};
const Color kPaper{0.98f, 0.96f, 0.90f, 1};
const Color kAccent{0.98f, 0.62f, 0.13f, 1};

// Rounds up, so the countdown does not read 0 before the time is over: 4.2 gives "5", 0.1 gives
// "1", and a negative value gives "0".
std::string secondsText(float s) { return std::to_string(static_cast<int>(std::ceil(std::max(0.0f, s)))); }

TextStyle style(float size, Color c, TextStyle::Align a = TextStyle::Center, float outline = 0) {
    TextStyle st;
    st.size = size;
    st.color = c;
    st.align = a;
    st.outline = outline;
    st.wrap = true;
    return st;
}

// A picture of an item or level for the advert, drawn once from its template.
std::string pictureOf(const GameObject* templ, const std::string& name) {
    // The sprite name is also the cache key. Two entries with the same name share whichever
    // picture was registered first.
    const std::string sprite = "housead_" + name;
    if (SpriteLibrary::get().has(sprite)) return sprite;
    Renderer* r = Renderer::current();
    // Without a template or a renderer the result is an empty name, which drawCard() takes as "no
    // picture". Nothing is registered, so a later advert tries again.
    if (!templ || !r) return {};
    Image img = r->renderObject(*templ, 320, 320, Color::clear(), 0.08f);
    if (img.empty()) return {};
    SpriteLibrary::get().registerImage(sprite, std::move(img));
    return sprite;
}
}  // namespace

void HouseAdPresenter::reflect(TypeBuilder<HouseAdPresenter>& t) {
    t.field("showing", &HouseAdPresenter::showing)
        .field("secondsShown", &HouseAdPresenter::secondsShown)
        .field("rewardEarned", &HouseAdPresenter::rewardEarned)
        .field("bannerVisible", &HouseAdPresenter::bannerVisible)
        .field("promoTitle", &HouseAdPresenter::promoTitle)
        .field("promoDetail", &HouseAdPresenter::promoDetail);
}

void HouseAdPresenter::awake() {
    // Only the component that holds the instance registers with the network, so a duplicate cannot
    // take over as presenter.
    if (!claimInstance(this, instance, true)) return;
    if (LocalAdNetwork* n = Services::localAds()) n->setPresenter(this);
}

void HouseAdPresenter::onDestroy() {
    // A duplicate must not unhook the real presenter from the network, so it leaves before
    // anything is undone.
    if (instance != this) return;
    if (LocalAdNetwork* n = Services::localAds()) n->setPresenter(nullptr);
    // An advert cut short by teardown still reports its end, so nothing waits for it.
    if (!showing.empty() && callbacks_.closed) callbacks_.closed();
    releaseInstance(this, instance);
}

bool HouseAdPresenter::present(const HouseAdRequest& request, HouseAdCallbacks callbacks) {
    // Banners are switched by setBannerVisible() instead. A second full-screen request is refused
    // while one is up, because accepting it would overwrite callbacks that are still owed their
    // closing call.
    if (request.format == AdFormat::Banner || request.format == AdFormat::MRec || !showing.empty()) return false;
    request_ = request;
    callbacks_ = std::move(callbacks);
    // From here on the advert counts as up: update() starts to time it and onGUI() to draw it.
    showing = adFormatName(request.format);
    secondsShown = 0;
    rewardEarned = false;
    choosePromotion();
    return true;
}

void HouseAdPresenter::choosePromotion() {
    promoTitle = "Tumbledoll";
    promoDetail.clear();
    promoSprite.clear();
    GameFlowData* flow = GameFlowData::instance();
    if (!flow) return;
    // Items and levels in turn, one after the other across adverts; never what the player
    // owns already, and named in the player's language.
    const PlayerPersistentData* data = PlayerPersistentData::ensure();
    auto owned = [data](const std::string& itemString, int32_t id) { return data && data->hasShopItem(itemString, id); };
    std::vector<std::pair<const CatalogueItem*, const CatalogueLevel*>> all;
    for (const auto* pool : {&flow->dollPoolPrefab, &flow->vehiclePoolPrefab, &flow->kitPoolPrefab, &flow->propPoolPrefab})
        for (const CatalogueItem& it : *pool)
            if (it.price > 0 && !owned(it.itemString(), it.id)) all.push_back({&it, nullptr});
    for (const CatalogueLevel& l : flow->levelList)
        if (l.price > 0 && !owned(l.itemString(), l.levelID)) all.push_back({nullptr, &l});
    if (all.empty()) return;
    const auto& pick = all[promoIndex_++ % all.size()];
    if (pick.first) {
        promoTitle = adtext::get(adtext::adtry, flow->itemName(*pick.first));
        promoDetail = std::to_string(pick.first->price);
        promoSprite = pictureOf(pick.first->getTemplate(), pick.first->itemString());
    } else {
        promoTitle = adtext::get(adtext::adtry, flow->levelName(*pick.second));
        promoDetail = std::to_string(pick.second->price);
        promoSprite = pictureOf(pick.second->getTemplate(), pick.second->itemString());
    }
}

bool HouseAdPresenter::canClose() const {
    if (showing.empty()) return false;
    // An interstitial can be closed from the exact moment the wait is reached: with 5 seconds, 4.9
    // is too early and 5.0 is enough.
    if (request_.format == AdFormat::Interstitial) return secondsShown >= request_.closeAfterSeconds;
    return true;  // rewarded (early, without reward) and app-open close at any time
}

// The result is held at 0 once the mark is passed. With a wait of 5 seconds and 3.2 shown, 1.8 is
// left, which secondsText() turns into "2".
float HouseAdPresenter::secondsLeft() const {
    if (request_.format == AdFormat::Interstitial)
        return std::max(0.0f, static_cast<float>(request_.closeAfterSeconds) - secondsShown);
    if (request_.format == AdFormat::Rewarded)
        return std::max(0.0f, static_cast<float>(request_.rewardSeconds) - secondsShown);
    return 0;
}

void HouseAdPresenter::close() {
    if (!canClose()) return;
    showing.clear();
    // Taps and the back key of the next moments still belong to the advert: a double tap
    // on its close button, or a tap meant for it that comes late, reaches nothing below.
    guardUntil_ = Time::unscaledTime() + kGuardSeconds;
    HouseAdCallbacks cb = std::move(callbacks_);
    callbacks_ = {};
    if (cb.closed) cb.closed();
}

void HouseAdPresenter::update() {
    if (instance != this || showing.empty()) return;
    // The back key closes the advert once it may close, as on a phone, and never reaches
    // the game below it.
    if (Input::getKeyDown(SDLK_ESCAPE) && canClose()) {
        close();
        return;
    }
    secondsShown += Time::unscaledDeltaTime();
    if (request_.format == AdFormat::Rewarded && !rewardEarned && secondsShown >= request_.rewardSeconds) {
        rewardEarned = true;
        if (callbacks_.rewardEarned) callbacks_.rewardEarned();
    }
}

Rect HouseAdPresenter::cardRect(Vec2 screen) {
    const float u = screen.y / 1080.0f;
    return {screen.x * 0.5f - 620 * u, screen.y * 0.5f - 330 * u, 1240 * u, 660 * u};
}

Rect HouseAdPresenter::closeRect(Vec2 screen) {
    // On the card's own title bar, well inside the screen: never where the game keeps a
    // button of its own (the pause button sits in the screen's top right corner), so a
    // second tap after closing hits nothing of the game's.
    const float u = screen.y / 1080.0f;
    const Rect card = cardRect(screen);
    const float s = 80 * u;
    return {card.x + card.w - s - 5 * u, card.y + 5 * u, s, s};
}

double HouseAdPresenter::secondsSinceFullScreen() {
    const HouseAdPresenter* p = instance;
    if (!p) return 1e9;
    if (!p->showing.empty()) return 0;
    return p->guardUntil_ < 0 ? 1e9 : Time::unscaledTime() - (p->guardUntil_ - kGuardSeconds);
}

bool HouseAdPresenter::holdsScreen() {
    const HouseAdPresenter* p = instance;
    if (!p) return false;
    return !p->showing.empty() || Time::unscaledTime() < p->guardUntil_;
}

Rect HouseAdPresenter::bannerRect(Vec2 screen) {
    // The width is the shorter side of the screen, centred at the bottom. At 1920 by 1080 this
    // gives 1080 by 108 pixels at x 420, y 972; on a portrait screen the banner spans the full
    // width.
    const float h = 0.1f * screen.y, w = std::min(screen.x, screen.y);
    return {(screen.x - w) / 2, screen.y - h, w, h};
}

void HouseAdPresenter::drawCard(Renderer* rp, Vec2 screen) {
    const float u = screen.y / 1080.0f;  // reference pixels to screen pixels
    const Rect card = cardRect(screen);
    const Rect pic{card.x + 60 * u, card.y + 170 * u, 420 * u, 420 * u};
    const Rect text{pic.x + pic.w + 50 * u, card.y + 150 * u, card.x + card.w - (pic.x + pic.w + 50 * u) - 40 * u, 220 * u};
    const Rect cta{text.x + text.w * 0.5f - 220 * u, card.y + card.h - 150 * u, 440 * u, 110 * u};
    const bool appOpen = request_.format == AdFormat::AppOpen;
    if (rp) {
        Renderer& r = *rp;
        r.drawRect({card.x + 10 * u, card.y + 14 * u, card.w, card.h}, Color{0, 0, 0, 0.35f});
        r.drawRect(card, kPaper);
        r.drawRect({card.x, card.y, card.w, 90 * u}, kInk);
        r.drawText("TUMBLEDOLL", {card.x, card.y, card.w, 90 * u}, style(54 * u, kAccent, TextStyle::Center, 2 * u));
        // The "Ad" badge as wide as its word in the player's language, on one line.
        const std::string ad = adtext::get(adtext::adlabel);
        TextStyle badge = style(28 * u, kInk);
        badge.wrap = false;
        const float bw = std::max(70 * u, measureText(ad, badge).x + 24 * u);
        r.drawRect({card.x + 20 * u, card.y + 110 * u, bw, 40 * u}, kAccent);
        r.drawText(ad, {card.x + 20 * u, card.y + 110 * u, bw, 40 * u}, badge);
        r.drawRect(pic, Color{0.62f, 0.84f, 0.98f, 1});
        if (!promoSprite.empty()) r.drawSprite(promoSprite, pic, Color::white());
        if (appOpen) {
            r.drawText(adtext::get(adtext::adwelcome), text, style(64 * u, kInk));
        } else {
            r.drawText(promoTitle, text, style(60 * u, kInk));
            if (!promoDetail.empty()) {
                const Rect price{text.x, text.y + text.h + 10 * u, text.w, 70 * u};
                r.drawSprite("coin", {price.x + price.w * 0.5f - 120 * u, price.y + 8 * u, 54 * u, 54 * u},
                             Color::white());
                r.drawText(promoDetail, {price.x + price.w * 0.5f - 50 * u, price.y, 220 * u, 70 * u},
                           style(52 * u, kInk, TextStyle::Left));
            }
        }
    }
    // The button works whether or not anything is drawn (tests run without a renderer).
    if (Gui::button("btn_xanh", cta)) {
        if (appOpen)
            close();
        else if (callbacks_.clicked)
            callbacks_.clicked();
    }
    if (rp)
        rp->drawText(adtext::get(appOpen ? adtext::adcontinue : adtext::adplaynow), cta,
                     style(48 * u, Color::white(), TextStyle::Center, 3 * u));
}

void HouseAdPresenter::onGUI() {
    if (instance != this) return;
    Renderer* r = Renderer::current();
    const Vec2 screen = Canvas::screenSize();
    const float u = screen.y / 1080.0f;
    if (bannerVisible && showing.empty()) {
        const Rect b = bannerRect(screen);
        if (Gui::textButton("", b)) {
            // A tap on the banner counts as a click on it; the house network has no page to open.
        }
        if (r) {
            r->drawRect(b, kInk);
            const std::string ad = adtext::get(adtext::adlabel);
            TextStyle badge = style(26 * u, kInk);
            badge.wrap = false;
            const float bw = std::max(60 * u, measureText(ad, badge).x + 20 * u);
            r->drawRect({b.x + 8 * u, b.y + 8 * u, bw, b.h - 16 * u}, kAccent);
            r->drawText(ad, {b.x + 8 * u, b.y + 8 * u, bw, b.h - 16 * u}, badge);
            r->drawText("TUMBLEDOLL  " + adtext::get(adtext::adplaynow),
                        {b.x + bw + 20 * u, b.y, b.w - bw - 30 * u, b.h}, style(34 * u, Color::white()));
        }
    }
    if (showing.empty()) {
        // Just closed: an invisible cover keeps the game's buttons from the closing taps.
        if (Time::unscaledTime() < guardUntil_) Gui::button(static_cast<SDL_Texture*>(nullptr), {0, 0, screen.x, screen.y});
        return;
    }

    // The whole screen takes the touches while the advert is up (a tap outside its
    // buttons does nothing), so nothing underneath reacts.
    Gui::textButton("", {0, 0, screen.x, screen.y});
    if (r) r->drawRect({0, 0, screen.x, screen.y}, Color{0.05f, 0.07f, 0.10f, 0.94f});
    drawCard(r, screen);
    if (showing.empty()) return;  // its button closed it (the cover takes over next frame)
    const Rect cr = closeRect(screen);
    const float left = secondsLeft();
    if (request_.format == AdFormat::Rewarded && r) {
        const std::string line = rewardEarned ? adtext::get(adtext::adrewardearned)
                                              : adtext::get(adtext::adrewardin, secondsText(left));
        r->drawRect({screen.x * 0.5f - 300 * u, 20 * u, 600 * u, 80 * u}, rewardEarned ? Color{0.2f, 0.65f, 0.3f, 1} : kInk);
        r->drawText(line, {screen.x * 0.5f - 300 * u, 20 * u, 600 * u, 80 * u}, style(44 * u, Color::white()));
        // The share still to watch, as a bar under the countdown.
        const float done = static_cast<float>(std::min(1.0, secondsShown / std::max(0.1, request_.rewardSeconds)));
        r->drawRect({screen.x * 0.5f - 300 * u, 100 * u, 600 * u * done, 10 * u}, kAccent);
    }
    if (canClose()) {
        if (Gui::button("close", cr)) close();
    } else if (r) {
        // The seconds are shown once, in the caption; the box only marks where the close button will be.
        r->drawRect(cr, Color{1, 1, 1, 0.15f});
        r->drawText(adtext::get(adtext::adclosein, secondsText(left)), {cr.x - 320 * u, cr.y, 300 * u, cr.h},
                    style(34 * u, Color::white(), TextStyle::Right));
    }
}

// Each group is tested by its own instance pointer, so a missing one can be made without doubling
// the others.
void ensureAdObjects() {
    if (!ApplovinBridge::instance) {
        GameObject* g = createObject("ApplovinBridge");
        // The manager is added before the bridge and the reference is then set by hand, so the
        // wiring does not depend on when awake() does its own lookup.
        auto* manager = g->addComponent<AdsApplovinManager>();
        auto* bridge = g->addComponent<ApplovinBridge>();
        bridge->adsApplovin.reset(manager);
    }
    if (!VelmaroBridge::instance) {
        GameObject* g = createObject("VelmaroBridge");
        auto* analytics = g->addComponent<AnalyticsManager>();
        auto* promo = g->addComponent<PromotionManager>();
        auto* bridge = g->addComponent<VelmaroBridge>();
        bridge->analyticsManager.reset(analytics);
        bridge->crosspromotion.reset(promo);
    }
    if (!HouseAdPresenter::instance) createObject("HouseAds")->addComponent<HouseAdPresenter>();
}

}  // namespace td
