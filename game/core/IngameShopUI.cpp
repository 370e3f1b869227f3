#include "game/core/IngameShopUI.h"

#include "game/objects/Level.h"

namespace td {

TD_REGISTER_COMPONENT(IngameShopUI)
TD_REGISTER_COMPONENT(ShopCoinUI)

void IngameShopUI::showList(SHOP_TYPE t, PropPlacer* placer) {
    shownList = t;
    placerProccessing.reset(placer);
    listShown = true;
}

}  // namespace td
