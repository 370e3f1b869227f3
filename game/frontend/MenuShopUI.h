#pragma once
// The menu's shop: the doll, vehicle, kit and prop pools by category, for buying only.
// Its rows are the priced rows of the in-game list (UI/ShopItem, ShopItemUI): picture,
// name, and a price while locked or "Owned" once owned. A locked row buys on a tap when the
// coins suffice; an owned row does nothing. Items priced 0 are not offered here. Each
// category opens at the top of its list.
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

class ShopItemUI;

// A tab button of the shop: its marks for the open tab and the others.
class ShopTab : public Component {
    TD_COMPONENT(ShopTab, Component)
public:
    Ref<GameObject> selected, idle;
    static void reflect(TypeBuilder<ShopTab>& t) {
        t.field("selected", &ShopTab::selected).required().field("idle", &ShopTab::idle).required();
    }
};

class MenuShopUI : public Component, public UiScreenController {
    TD_COMPONENT(MenuShopUI, Component)
public:
    SHOP_TYPE t = SHOP_TYPE::DOLL;
    Ref<GameObject> grid;
    Ref<GameObject> scroll;
    Ref<GameObject> shopdialog;
    Ref<GameObject> menuPanel;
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
    void hide();
    void ClearGrid();
    std::vector<ShopItemUI*> rows() const;

    void start() override;

private:
    void category(SHOP_TYPE t, int index);
    Routine resetLater();
};


}  // namespace td
