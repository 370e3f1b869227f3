#pragma once
// One row of the in-game shop: the item's picture, name and price, a lock while it is not
// owned, a mark on the one in use, and a price button tinted green while the balance is
// above the price (grey otherwise) that follows every change of the balance.
#include <cstdint>
#include <string>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/ShopType.h"

namespace td {

class Label;
class UiSprite;
class PlayerPersistentData;

class ShopItemUI : public Component {
    TD_COMPONENT(ShopItemUI, Component)
public:
    Ref<PlayerPersistentData> playerPersistentData;
    int32_t id = 0;
    int32_t price = 0;
    Ref<Label> labelName;
    Ref<Label> labelPrice;
    Ref<UiSprite> sprItem;
    Ref<UiSprite> sprPrice;
    Ref<GameObject> locker;
    Ref<GameObject> current;  // the mark on the item in use
    SHOP_TYPE t = SHOP_TYPE::DOLL;
    std::string itemString;
    // A tap asks the list that made the row: to use the item (owned, or free and now
    // recorded), or to buy it.
    Event<> OnUse;
    Event<> OnBuy;

    static void reflect(TypeBuilder<ShopItemUI>& t);

    void setItem(int32_t id, const std::string& name, int32_t price, SHOP_TYPE type);
    void OnCoinAmountChange(int32_t coin);
    void unlock();
    void clickItem();
    void markCurrent(bool on);
};


}  // namespace td
