#pragma once
// The in-game selection list (the screen prefab UI/SelectionList, rows UI/SelectionRow)
// and the coin display as the launch uses them. The list shows every item of the asked
// pool (and "none" for vehicles, kits and props) in a scrolling grid; choosing one makes
// it at once. It closes on its close button, a tap outside it, Escape, and whenever the
// game's state changes. Prices, locks and buying come with the shops.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"
#include "game/progress/ShopType.h"

namespace td {

class PropPlacer;

class IngameShopUI : public Component, public UiScreenController {
    TD_COMPONENT(IngameShopUI, Component)
public:
    SHOP_TYPE shownList = SHOP_TYPE::DOLL;
    Ref<PropPlacer> placerProccessing;
    bool listShown = false;
    // The panel the rows go in (a widget under the HUD canvas); none: nothing is drawn.
    Ref<GameObject> panel;
    Ref<GameObject> content;
    // The list's caption ("Select a doll", ...).
    Ref<GameObject> title;

    void showList(SHOP_TYPE t, PropPlacer* placer);
    void hideList();
    // Picks a row: makes the item (or removes it for id -1) and closes the list.
    void choose(int32_t id);

    void uiActions(UiActionTable& table) override;

    static void reflect(TypeBuilder<IngameShopUI>& t);
};

class ShopCoinUI : public Component {
    TD_COMPONENT(ShopCoinUI, Component)
public:
    static inline ShopCoinUI* instance = nullptr;
    void awake() override { claimInstance(this, instance, true); }
    void onDestroy() override { releaseInstance(this, instance); }
};

}  // namespace td
