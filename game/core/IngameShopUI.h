#pragma once
// The in-game selection list and the coin display as the launch uses them. The
// lists themselves (rows, prices, buying) belong to the shops; until they land,
// showList only remembers which list was asked for and for which prop slot.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/core/ProgressLink.h"

namespace td {

class PropPlacer;

class IngameShopUI : public Component {
    TD_COMPONENT(IngameShopUI, Component)
public:
    SHOP_TYPE shownList = SHOP_TYPE::DOLL;
    Ref<PropPlacer> placerProccessing;
    bool listShown = false;

    void showList(SHOP_TYPE t, PropPlacer* placer);
};

class ShopCoinUI : public Component {
    TD_COMPONENT(ShopCoinUI, Component)
public:
    static inline ShopCoinUI* instance = nullptr;
    void awake() override { claimInstance(this, instance, true); }
    void onDestroy() override { releaseInstance(this, instance); }
};

}  // namespace td
