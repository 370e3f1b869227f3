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
#include "game/core/ShopItemUI.h"
#include "game/core/UiLink.h"
#include "game/objects/Kit.h"
#include "game/objects/Level.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/progress/PlayerPersistentData.h"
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
    gameFlowData.reset(GameFlowData::instance());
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

int32_t IngameShopUI::currentId(SHOP_TYPE type) const {
    if (type == SHOP_TYPE::PROP)
        return placerProccessing && placerProccessing->currentProp ? placerProccessing->currentProp->id : -1;
    const SelectionHost* host = sceneLink<SelectionHost>(*this);
    return host ? host->itemInUse(type) : -1;
}

void IngameShopUI::showList(SHOP_TYPE type, PropPlacer* placer) {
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
    GameFlowData* data = gameFlowData.get() ? gameFlowData.get() : GameFlowData::instance();
    if (!grid || !rowTemplate || !data) return;
    const int32_t inUse = currentId(type);
    auto addRow = [&](int32_t id, const std::string& name, int32_t price) {
        GameObject* row = instantiate(rowTemplate, grid->transform());
        row->name = "Item" + std::to_string(id);
        row->transform()->setLocalScale({1, 1, 1});
        auto* item = row->getComponent<ShopItemUI>();
        if (!item) return;
        item->setItem(id, name, price, type);
        item->markCurrent(id == inUse);
        item->OnUse.subscribe(item, [this, id, type] { useItem(id, type); });
        item->OnBuy.subscribe(item, [this, item] { showUnlockDiaglog(item->itemString, item->price, item); });
        if (auto* b = row->getComponent<Button>()) b->onClick.subscribe(item, [item] { item->clickItem(); });
    };
    if (type != SHOP_TYPE::DOLL) addRow(-1, langText(langkey::none), 0);
    if (const auto* pool = data->pool(type))
        for (const CatalogueItem& item : *pool) {
            ensureItemPicture(item);
            addRow(item.id, data->itemName(item), item.price);
        }
    if (auto* g = grid->getComponent<Grid>()) g->relayout();
    if (auto* scroll = grid->getComponentInParent<ScrollView>()) scroll->resetPosition();
}

void IngameShopUI::showUnlockDiaglog(const std::string& itemString, int32_t price, ShopItemUI* row) {
    ShopCoinUI* coins = ShopCoinUI::instance;
    const bool enough = coins ? coins->CheckEnoughCoin(price) : PlayerPersistentData::ensure()->Coin() >= price;
    if (!enough) return;
    iString = itemString;
    iPrice = price;
    iProccessing.reset(row);
    unlockItem(itemString, price, row);
}

void IngameShopUI::unlockItem(const std::string& itemString, int32_t price, ShopItemUI* row) {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    // The store refuses a second payment for what is already recorded (a double tap pays once).
    if (data->buyItem(itemString, row ? row->id : 0, price) != PlayerPersistentData::Purchase::Bought) return;
    if (row) row->unlock();
    UiSounds::play("coin");
}

void IngameShopUI::useItem(int32_t id, SHOP_TYPE type) {
    PropPlacer* slot = placerProccessing.get();
    hide();
    if (type == SHOP_TYPE::PROP && !slot) return;
    if (SelectionHost* host = sceneLink<SelectionHost>(*this)) host->useItem(type, id, slot);
}

void IngameShopUI::hide() {
    clearRows(grid.get());
    if (!dialog || !dialog->activeSelf()) return;
    if (auto* d = dialog->getComponent<Dialog>()) d->hide();
    else dialog->setActive(false);
}

bool IngameShopUI::isShown() const { return dialog && dialog->activeInHierarchy(); }

}  // namespace td
