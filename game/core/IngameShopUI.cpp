/*
 * Fills a dialog with one row per catalogue item and passes the player's choice on. showList
 * rebuilds the rows from scratch and wires each to useItem, which closes the list and then hands
 * the id to the scene's SelectionHost. The slot given to showList is remembered in
 * placerProccessing, which is how a chosen prop finds its place later.
 */
#include "game/core/IngameShopUI.h"

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "engine/render/Capture.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Grid.h"
#include "engine/ui/ScrollView.h"
#include "game/core/UiLink.h"
#include "game/objects/Kit.h"
#include "game/objects/Level.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/ShopItemUI.h"
#include "game/progress/ShopCoinUI.h"
#include "game/progress/UiSounds.h"
#include "game/objects/Prop.h"
#include "game/shared/Doll.h"
#include "game/shared/ItemPicture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/shared/Vehicle.h"

namespace td {

TD_REGISTER_COMPONENT(IngameShopUI)

void IngameShopUI::reflect(TypeBuilder<IngameShopUI>& t) {
    t.field("grid", &IngameShopUI::grid)
        .field("lbBanner", &IngameShopUI::lbBanner)
        .field("shopItemUIPrefab", &IngameShopUI::shopItemUIPrefab)
        .field("dialog", &IngameShopUI::dialog);
}

void IngameShopUI::awake() {
    playerPersistentData.reset(PlayerPersistentData::ensure());
}

void IngameShopUI::uiActions(UiActionTable& table) {
    table.add("Close", [this] { hide(); });
}

namespace {

std::string_view titleKey(SHOP_TYPE t) {
    switch (t) {
        case SHOP_TYPE::VEHICLE: return langkey::selectvehicle;
        case SHOP_TYPE::KIT: return langkey::selectkit;
        case SHOP_TYPE::PROP: return langkey::selectprop;
        default: return langkey::selectdoll;
    }
}

void clearRows(GameObject* grid) {
    if (!grid) return;
    auto children = grid->transform()->children();
    // Last first; each leaves the layout at once and goes at the end of the frame.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->gameObject()->setActive(false);
        destroy((*it)->gameObject());
    }
}

}  // namespace

// For props the answer comes from the remembered slot, so showList must set placerProccessing
// before it asks. The other kinds ask the host, and no host means -1.
int32_t IngameShopUI::currentId(SHOP_TYPE type) const {
    if (type == SHOP_TYPE::PROP)
        return placerProccessing && placerProccessing->currentProp ? placerProccessing->currentProp->id : -1;
    const SelectionHost* host = sceneLink<SelectionHost>(*this);
    return host ? host->itemInUse(type) : -1;
}

void IngameShopUI::showList(SHOP_TYPE type, PropPlacer* placer) {
    // Other kinds are turned away before anything changes, so a list already open stays as it is.
    if (type != SHOP_TYPE::DOLL && type != SHOP_TYPE::VEHICLE && type != SHOP_TYPE::KIT && type != SHOP_TYPE::PROP)
        return;
    if (dialog) {
        if (auto* d = dialog->getComponent<Dialog>()) d->show();
        else dialog->setActive(true);
    }
    placerProccessing.reset(placer);
    t = type;
    if (lbBanner) ui_link::setText(lbBanner.get(), langText(titleKey(type)));
    clearRows(grid.get());
    GameObject* rowTemplate = shopItemUIPrefab.get();
    GameFlowData* data = GameFlowData::instance();
    // The old rows are gone by now, so a missing grid, template or catalogue leaves an empty list
    // rather than rows of another kind.
    if (!grid || !rowTemplate || !data) return;
    const int32_t inUse = currentId(type);
    GameObject* inUseRow = nullptr;
    auto addRow = [&](int32_t id, const std::string& name, int32_t price) {
        GameObject* row = instantiate(rowTemplate, grid->transform());
        row->name = "Item" + std::to_string(id);
        row->transform()->setLocalScale({1, 1, 1});
        auto* item = row->getComponent<ShopItemUI>();
        // A row without ShopItemUI stays in the grid but gets no content and no handlers.
        if (!item) return;
        item->usable = true;
        item->setItem(id, name, price, type);
        item->markCurrent(id == inUse);
        // With nothing in use the id is -1, which matches the "none" row, so that row is marked
        // and scrolled to.
        if (id == inUse) inUseRow = row;
        item->OnUse.subscribe(item, [this, id, type] { useItem(id, type); });
        if (auto* b = row->getComponent<Button>()) b->onClick.subscribe(item, [item] { item->clickItem(); });
    };
    // A doll cannot be deselected, so its list has no "none" row.
    if (type != SHOP_TYPE::DOLL) addRow(-1, langText(langkey::none), 0);
    if (const auto* pool = data->pool(type))
        for (const CatalogueItem& item : *pool) {
            ensureItemPicture(item);
            addRow(item.id, data->itemName(item), item.price);
        }
    // The layout runs before the scroll below, which needs the rows in their final places.
    if (auto* g = grid->getComponent<Grid>()) g->relayout();
    // The list opens at the item in use (at the top when none is).
    if (auto* scroll = grid->getComponentInParent<ScrollView>()) scroll->scrollToShow(inUseRow);
}

// Runs from inside a row's own OnUse. hide() destroys that row, but only at the end of the frame,
// so the handler can finish.
void IngameShopUI::useItem(int32_t id, SHOP_TYPE type) {
    PropPlacer* slot = placerProccessing.get();
    hide();
    // A prop goes into the slot being chosen for, which makes it itself.
    if (type == SHOP_TYPE::PROP) {
        // Without a host the slot takes the prop directly; the other kinds have no such fallback
        // and the choice is dropped.
        if (SelectionHost* host = sceneLink<SelectionHost>(*this)) host->useProp(slot, id);
        else if (slot) slot->placeProp(id);
        return;
    }
    if (SelectionHost* host = sceneLink<SelectionHost>(*this)) host->useItem(type, id);
}

void IngameShopUI::hide() {
    // The rows go even when the dialog is already closed, so calling this twice does no harm.
    clearRows(grid.get());
    if (!dialog || !dialog->activeSelf()) return;
    if (auto* d = dialog->getComponent<Dialog>()) d->hide();
    else dialog->setActive(false);
}

// A dialog under an inactive parent counts as not shown, though hide() would still close it
// because it checks the dialog's own flag.
bool IngameShopUI::isShown() const { return dialog && dialog->activeInHierarchy(); }

}  // namespace td
