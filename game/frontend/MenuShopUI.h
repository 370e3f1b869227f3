#pragma once
// The menu's shop: the doll, vehicle, kit and prop pools by category, for buying only.
// Rows (the shared row prefab UI/ShopItem, driven by ShopItemMenu) show picture, name and
// price, a lock until owned, and a price button green while the balance is above the price.
// A locked row buys on a tap when the coins suffice; an owned row does nothing. Items
// priced 0 are not offered here.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/Routine.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"
#include "game/progress/ShopType.h"

namespace td {

class Label;
class UiSprite;
class MenuShopUI;

class ShopItemMenu : public Component {
    TD_COMPONENT(ShopItemMenu, Component)
public:
    int32_t id = 0;
    int32_t price = 0;
    Ref<Label> labelName, labelPrice;
    Ref<UiSprite> sprItem, sprPrice;
    Ref<GameObject> locker;
    SHOP_TYPE t = SHOP_TYPE::DOLL;
    Ref<MenuShopUI> shopUI;
    std::string itemString;

    static void reflect(TypeBuilder<ShopItemMenu>& t);

    void setItem(int32_t id, const std::string& name, int32_t price, SHOP_TYPE type, MenuShopUI* shop);
    void OnCoinAmountChange(int32_t coin);
    void unlock();
    void clickItem();

private:
    Subscription coinChange_;
};

class MenuShopUI : public Component, public UiScreenController {
    TD_COMPONENT(MenuShopUI, Component)
public:
    SHOP_TYPE t = SHOP_TYPE::DOLL;
    Ref<GameObject> grid;
    Ref<GameObject> scroll;
    Ref<GameObject> shopdialog;
    Ref<GameObject> menuPanel;
    std::string iString;
    int32_t iPrice = 0;
    Ref<ShopItemMenu> iProccessing;
    // The four category buttons (dolls, vehicles, kits, props); each has a "Selected" and
    // an "Idle" child.
    std::vector<Ref<GameObject>> buttonsCategory;

    static void reflect(TypeBuilder<MenuShopUI>& t);
    void uiActions(UiActionTable& table) override;

    void ShowShopChar() { category(SHOP_TYPE::DOLL, 0); }
    void ShowShopVehicle() { category(SHOP_TYPE::VEHICLE, 1); }
    void ShowShopItem() { category(SHOP_TYPE::KIT, 2); }
    void ShowShopProp() { category(SHOP_TYPE::PROP, 3); }
    void showList(SHOP_TYPE t);
    void SetButton(int index);
    void resetPos();
    void showUnlockDiaglog(const std::string& itemString, int32_t price, ShopItemMenu* row);
    void unlockItem(const std::string& itemString, int32_t price, ShopItemMenu* row);
    void hide();
    void ClearGrid();
    std::vector<ShopItemMenu*> rows() const;

    void start() override;

private:
    void category(SHOP_TYPE t, int index);
    Routine resetLater();
};


}  // namespace td
