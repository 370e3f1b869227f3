/*
 * Draws one row for an item and turns taps into a purchase or a use. setItem() fills the row and
 * subscribes it to the balance; after that, balance changes, markCurrent(), the purchase steps of
 * a tap and the timeout in update() go through showState(), which sets the visible parts from
 * ownership, the given balance, armed_ and inUse_. A costly item's first tap sets armed_, update()
 * counts it down, and a second tap in time goes on to buyItem().
 */
#include "game/progress/ShopItemUI.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/Widget.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/UiSounds.h"

namespace td {

void ShopItemUI::reflect(TypeBuilder<ShopItemUI>& t) {
    t.field("id", &ShopItemUI::id)
        .field("price", &ShopItemUI::price)
        .field("itemString", &ShopItemUI::itemString)
        .field("labelName", &ShopItemUI::labelName)
        .field("labelPrice", &ShopItemUI::labelPrice)
        .field("sprItem", &ShopItemUI::sprItem)
        .field("sprPrice", &ShopItemUI::sprPrice)
        .field("locker", &ShopItemUI::locker)
        .field("current", &ShopItemUI::current)
        .field("ownedTag", &ShopItemUI::ownedTag)
        .field("lbOwned", &ShopItemUI::lbOwned)
        .field("confirmTag", &ShopItemUI::confirmTag)
        .field("videoButton", &ShopItemUI::videoButton)
        .field("affordableSprite", &ShopItemUI::affordableSprite)
        .field("unaffordableSprite", &ShopItemUI::unaffordableSprite)
        .field("useSprite", &ShopItemUI::useSprite)
        .field("ownedSprite", &ShopItemUI::ownedSprite)
        .field("noneSprite", &ShopItemUI::noneSprite)
        .field("missingSprite", &ShopItemUI::missingSprite)
        .field("useKey", &ShopItemUI::useKey)
        .field("ownedKey", &ShopItemUI::ownedKey)
        .field("pictureBox", &ShopItemUI::pictureBox)
        .field("confirmAbove", &ShopItemUI::confirmAbove)
        .field("confirmSeconds", &ShopItemUI::confirmSeconds)
        .field("usable", &ShopItemUI::usable)
        .field("offerVideo", &ShopItemUI::offerVideo);
}
TD_REGISTER_COMPONENT(ShopItemUI)

namespace {
void setActive(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->setActive(on);
}
}  // namespace

void ShopItemUI::setItem(int32_t itemId, const std::string& name, int32_t itemPrice, SHOP_TYPE type) {
    id = itemId;
    price = itemPrice;
    t = type;
    itemString = ::td::itemString(type, id);
    // A row given a new item must not keep the first tap made on the old one.
    armed_ = 0;
    if (Label* l = labelName.get()) l->setText(name);
    if (Label* l = labelPrice.get()) l->setText(std::to_string(price));
    showPicture();
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    // setItem() may run again on the same row; the flag keeps it to one subscription.
    if (!subscribed_) {
        subscribed_ = true;
        data->OnCoinChange.subscribe(this, [this](int32_t coin) { OnCoinAmountChange(coin); });
    }
    showState(data->Coin());
}

void ShopItemUI::showPicture() {
    UiSprite* s = sprItem.get();
    if (!s) return;
    std::string picture = id == -1 ? noneSprite
                          : t == SHOP_TYPE::LEVEL && id == 999 ? std::string("startlevel")
                                                               : itemPictureName(t, id);
    if (!SpriteLibrary::get().has(picture) && !missingSprite.empty()) {
        log::info("No picture for " + itemString + "; a blank card stands in");
        picture = missingSprite;
    }
    s->setSprite(picture);
    // Its own pixel size (from the library when no renderer runs, as in tools and tests),
    // scaled down to fit the box, never stretched.
    Vec2 natural = s->naturalSize();
    if (natural.x <= 0 || natural.y <= 0)
        if (const SpriteDef* def = SpriteLibrary::get().find(picture, true)) natural = def->size;
    if (natural.x <= 0 || natural.y <= 0) return;
    if (Widget* w = s->getComponent<Widget>()) w->size = natural;
    // Starting at 1 means a picture is never enlarged. A 300 x 80 picture in a 150 x 100 box gets
    // k = 0.5 from the width, the height's 1.25 changes nothing, and it shows at 150 x 40. A box
    // side of 0 or less sets no limit.
    float k = 1;
    if (pictureBox.x > 0) k = std::min(k, pictureBox.x / natural.x);
    if (pictureBox.y > 0) k = std::min(k, pictureBox.y / natural.y);
    if (!std::isfinite(k) || k <= 0) k = 1;
    s->transform()->setLocalScale({k, k, 1});
}

bool ShopItemUI::owned() const {
    // "Nothing" and free items have nothing to pay.
    if (id == -1 || price <= 0) return true;
    // Looks without creating a store: with none, a priced item counts as not owned.
    PlayerPersistentData* data = PlayerPersistentData::instance();
    return data && data->hasShopItem(itemString, id);
}

void ShopItemUI::refresh() {
    if (PlayerPersistentData* data = PlayerPersistentData::instance()) showState(data->Coin());
}

void ShopItemUI::OnCoinAmountChange(int32_t coin) { showState(coin); }

void ShopItemUI::showState(int32_t coin) {
    const bool have = owned();
    const bool affordable = coin >= price;
    // The item can become owned by another way than this row's second tap, and the wait must end
    // then too.
    if (have) armed_ = 0;
    setActive(locker, !have);
    if (UiSprite* s = sprPrice.get()) {
        s->gameObject()->setActive(!have && armed_ <= 0);
        s->setSprite(affordable ? affordableSprite : unaffordableSprite);
    }
    setActive(confirmTag, !have && armed_ > 0);
    setActive(videoButton, !have && !affordable && offerVideo);
    setActive(ownedTag, have);
    // The item in use takes the owned caption and sprite even in a list that can use items.
    const bool canUse = usable && !inUse_;
    if (Label* l = lbOwned.get()) l->setText(langText(canUse ? useKey : ownedKey));
    if (GameObject* tag = ownedTag.get())
        if (auto* s = tag->getComponent<UiSprite>()) s->setSprite(canUse ? useSprite : ownedSprite);
    setActive(current, have && inUse_);
}

void ShopItemUI::markCurrent(bool on) {
    inUse_ = on;
    refresh();
}

void ShopItemUI::clickItem() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (owned()) {
        // A free item is recorded as owned on its first use.
        if (id != -1 && !data->hasShopItem(itemString, id)) data->unlockItem(itemString);
        OnUse();
        return;
    }
    // Too few coins: nothing happens (the grey price says so).
    if (data->Coin() < price) return;
    // The limit itself needs no second tap: with confirmAbove at 500, a price of 500 buys at once
    // and 501 waits. The coins are checked first, so a tap on a row out of reach never starts the
    // wait.
    if (price > confirmAbove && armed_ <= 0) {
        // The floor of 0.1 matters: a zero or negative setting would leave armed_ at or below 0,
        // every tap would count as the first, and the item could never be bought.
        armed_ = std::max(0.1f, std::isfinite(confirmSeconds) ? confirmSeconds : 3.0f);
        showState(data->Coin());
        return;
    }
    // Cleared whatever buyItem() answers, so a refused purchase shows the price again and the next
    // tap starts over.
    armed_ = 0;
    if (data->buyItem(itemString, id, price) == PlayerPersistentData::Purchase::Bought) {
        UiSounds::play("coin");
        refresh();
        // Raised after refresh(), so a listener finds the row already drawn as owned.
        OnBought();
    } else {
        refresh();
    }
}

void ShopItemUI::update() {
    if (armed_ <= 0) return;
    // Unscaled time keeps the wait at its real length when game time is slowed or stopped.
    armed_ -= Time::unscaledDeltaTime();
    if (armed_ > 0) return;
    // The second tap did not come: the price shows again.
    armed_ = 0;
    refresh();
}

// A list closed or scrolled away takes the waiting tap with it.
void ShopItemUI::onDisable() { armed_ = 0; }

}  // namespace td
