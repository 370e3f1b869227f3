#pragma once
// The in-game selection list and the coin display as the launch uses them. The list
// shows every item of the asked pool (and "none" for vehicles, kits and props);
// choosing one makes it at once. Prices, locks and buying come with the shops.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/ShopType.h"

namespace td {

class PropPlacer;

class IngameShopUI : public Component {
    TD_COMPONENT(IngameShopUI, Component)
public:
    SHOP_TYPE shownList = SHOP_TYPE::DOLL;
    Ref<PropPlacer> placerProccessing;
    bool listShown = false;
    // The panel the rows go in (a widget under the HUD canvas); none: nothing is drawn.
    Ref<GameObject> panel;
    Ref<GameObject> content;

    void showList(SHOP_TYPE t, PropPlacer* placer);
    void hideList();
    // Picks a row: makes the item (or removes it for id -1) and closes the list.
    void choose(int32_t id);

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
