#pragma once
// The in-game shop: the picker of the gameplay scene (the screen prefab UI/SelectionList,
// one UI/ShopItem row per item). It lists the dolls, vehicles, kits or props of one kind
// in a scrolling grid of priced rows (ShopItemUI), opened at the item in use; an owned
// item is used at once (the controller swaps the doll, vehicle or kit, or fills the prop
// slot being chosen), a locked one is bought by its row (a further tap uses it). The list
// closes on its close button, a tap outside it, Escape, and whenever the game's state
// changes.
#include <cstdint>
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"
#include "game/progress/ShopType.h"

namespace td {

class PropPlacer;
class ShopItemUI;
class GameFlowData;
class PlayerPersistentData;

// What the list asks of the launch it serves (the game controller, installed as the scene's
// link): the doll, vehicle or kit in use, and putting a chosen item to use.
class SelectionHost {
public:
    virtual ~SelectionHost() = default;
    // The id in use now for DOLL, VEHICLE or KIT; -1 for none.
    virtual int32_t itemInUse(SHOP_TYPE type) const = 0;
    // DOLL, VEHICLE, KIT: swaps the current one (id -1: none).
    virtual void useItem(SHOP_TYPE type, int32_t id) = 0;
    // PROP: puts prop `id` (-1: none) into the slot.
    virtual void useProp(PropPlacer* placer, int32_t id) = 0;
};

class IngameShopUI : public Component, public UiScreenController {
    TD_COMPONENT(IngameShopUI, Component)
public:
    Ref<PlayerPersistentData> playerPersistentData;
    SHOP_TYPE t = SHOP_TYPE::DOLL;
    Ref<GameObject> grid;      // the rows' grid, the content of a scroll view
    Ref<GameObject> lbBanner;  // the title label
    Ref<PropPlacer> placerProccessing;
    Ref<GameObject> shopItemUIPrefab;  // the row template
    Ref<GameObject> dialog;

    static void reflect(TypeBuilder<IngameShopUI>& t);

    void awake() override;
    void uiActions(UiActionTable& table) override;

    void showList(SHOP_TYPE type, PropPlacer* placer);
    void useItem(int32_t id, SHOP_TYPE type);
    void hide();
    bool isShown() const;
    // The id in use now for the open kind (the current doll, vehicle or kit; a slot's
    // prop), so its row can be marked; -1 for none.
    int32_t currentId(SHOP_TYPE type) const;
};

}  // namespace td
