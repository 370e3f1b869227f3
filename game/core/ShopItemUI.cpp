#include "game/core/ShopItemUI.h"

#include <cctype>

#include "engine/ui/Label.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/Widget.h"
#include "game/progress/PlayerPersistentData.h"

namespace td {

void ShopItemUI::reflect(TypeBuilder<ShopItemUI>& t) {
    t.field("id", &ShopItemUI::id)
        .field("price", &ShopItemUI::price)
        .field("labelName", &ShopItemUI::labelName)
        .field("labelPrice", &ShopItemUI::labelPrice)
        .field("sprItem", &ShopItemUI::sprItem)
        .field("sprPrice", &ShopItemUI::sprPrice)
        .field("locker", &ShopItemUI::locker)
        .field("current", &ShopItemUI::current)
        .field("itemString", &ShopItemUI::itemString);
}
TD_REGISTER_COMPONENT(ShopItemUI)

void ShopItemUI::setItem(int32_t itemId, const std::string& name, int32_t itemPrice, SHOP_TYPE type) {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    playerPersistentData.reset(data);
    id = itemId;
    price = itemPrice;
    t = type;
    if (Label* l = labelName.get()) l->setText(name);
    if (Label* l = labelPrice.get()) l->setText(std::to_string(price));
    if (UiSprite* s = sprItem.get()) {
        if (id == -1) {
            // "Nothing" shows a plain cross, smaller than an item's picture.
            s->sprite = "close";
            if (auto* w = s->getComponent<Widget>()) w->setSize({72, 72});
        } else {
            s->sprite = itemPictureName(type, id);
            s->setNativeSize();
        }
    }
    itemString = ::td::itemString(type, id);
    if (id == -1) {
        // "Nothing" is always there to take and costs nothing.
        if (locker) locker->setActive(false);
        if (UiSprite* s = sprPrice.get()) s->gameObject()->setActive(false);
        return;
    }
    // A price of 0 is free: nothing to unlock first.
    const bool owned = price <= 0 || data->hasShopItem(itemString, id);
    if (locker) locker->setActive(!owned);
    // An owned item has nothing left to pay.
    if (UiSprite* s = sprPrice.get()) s->gameObject()->setActive(!owned);
    OnCoinAmountChange(data->Coin());
    data->OnCoinChange.subscribe(this, [this](int32_t coin) { OnCoinAmountChange(coin); });
}

void ShopItemUI::OnCoinAmountChange(int32_t coin) {
    // Strictly below: a price equal to the balance reads grey, although buying it works.
    if (UiSprite* s = sprPrice.get()) s->sprite = price < coin ? "btn_xanh" : "btn_xam";
}

void ShopItemUI::unlock() {
    if (locker) locker->setActive(false);
    if (UiSprite* s = sprPrice.get()) s->gameObject()->setActive(false);
}

void ShopItemUI::clickItem() {
    PlayerPersistentData* data = playerPersistentData.get();
    if (!data) return;
    if (data->hasShopItem(itemString, id)) {
        OnUse();
    } else if (price <= 0) {
        // Free items are recorded as owned on their first use.
        data->unlockItem(itemString);
        OnUse();
    } else {
        OnBuy();
    }
}

void ShopItemUI::markCurrent(bool on) {
    if (current) current->setActive(on);
}

}  // namespace td
