#include "game/frontend/MenuShopUI.h"

#include <algorithm>
#include <cctype>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiSprite.h"
#include "game/frontend/FrontendRules.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/UiSounds.h"
#include "game/shared/ItemPicture.h"

namespace td {

TD_REGISTER_COMPONENT(ShopItemMenu)
TD_REGISTER_COMPONENT(MenuShopUI)

void ShopItemMenu::reflect(TypeBuilder<ShopItemMenu>& t) {
    t.field("id", &ShopItemMenu::id)
        .field("price", &ShopItemMenu::price)
        .field("labelName", &ShopItemMenu::labelName)
        .field("labelPrice", &ShopItemMenu::labelPrice)
        .field("sprItem", &ShopItemMenu::sprItem)
        .field("sprPrice", &ShopItemMenu::sprPrice)
        .field("locker", &ShopItemMenu::locker)
        .field("itemString", &ShopItemMenu::itemString);
}

void ShopItemMenu::setItem(int32_t newId, const std::string& name, int32_t newPrice, SHOP_TYPE type, MenuShopUI* shop) {
    id = newId;
    price = newPrice;
    t = type;
    shopUI.reset(shop);
    if (Label* l = labelName.get()) l->setText(name);
    if (Label* l = labelPrice.get()) l->setText(std::to_string(price));
    if (UiSprite* s = sprItem.get()) {
        s->setSprite(itemPictureName(type, id));
        const Vec2 n = s->naturalSize();
        // A picture larger than its frame is shown smaller, never stretched.
        if (n.x > 0 && n.y > 0) {
            s->setNativeSize();
            const float k = std::min({1.0f, 150.0f / n.x, 100.0f / n.y});
            s->transform()->setLocalScale({k, k, 1});
        }
    }
    itemString = td::itemString(type, id);
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (GameObject* l = locker.get()) l->setActive(!(data && data->hasShopItem(itemString, id)));
    if (data) {
        OnCoinAmountChange(data->Coin());
        coinChange_ = data->OnCoinChange.subscribe([this](int32_t coin) { OnCoinAmountChange(coin); });
    }
}

void ShopItemMenu::OnCoinAmountChange(int32_t coin) {
    if (UiSprite* s = sprPrice.get()) s->setSprite(price < coin ? "btn_xanh" : "btn_xam");
}

void ShopItemMenu::unlock() {
    if (GameObject* l = locker.get()) l->setActive(false);
}

void ShopItemMenu::clickItem() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (!data || data->hasShopItem(itemString, id)) return;
    if (MenuShopUI* shop = shopUI.get()) shop->showUnlockDiaglog(itemString, price, this);
}

// ---------------- MenuShopUI ----------------

void MenuShopUI::reflect(TypeBuilder<MenuShopUI>& t) {
    t.field("grid", &MenuShopUI::grid)
        .field("scroll", &MenuShopUI::scroll)
        .field("shopdialog", &MenuShopUI::shopdialog)
        .field("menuPanel", &MenuShopUI::menuPanel)
        .field("buttonsCategory", &MenuShopUI::buttonsCategory);
}

void MenuShopUI::uiActions(UiActionTable& table) {
    table.add("ShowShop", [this] { ShowShopChar(); })
        .add("ShopDolls", [this] { ShowShopChar(); })
        .add("ShopVehicles", [this] { ShowShopVehicle(); })
        .add("ShopKits", [this] { ShowShopItem(); })
        .add("ShopProps", [this] { ShowShopProp(); })
        .add("CloseShop", [this] { hide(); });
}

void MenuShopUI::start() {
    // Escape closes the shop like its close button.
    if (GameObject* p = shopdialog.get())
        if (auto* d = p->getComponent<Dialog>())
            d->onHidden.subscribe(gameObject(), [this] {
                ui::setShown(menuPanel.get(), true);
                ClearGrid();
            });
}

void MenuShopUI::category(SHOP_TYPE type, int index) {
    ClearGrid();
    showList(type);
    SetButton(index);
}

void MenuShopUI::showList(SHOP_TYPE type) {
    ui::setShown(menuPanel.get(), false);
    ui::setShown(shopdialog.get(), true);
    t = type;
    GameFlowData* flow = GameFlowData::instance();
    GameObject* parent = grid.get();
    GameObject* rowTemplate = Resources::load("UI/ShopItemMenu");
    if (!flow || !parent || !rowTemplate) return;
    const std::vector<CatalogueItem>* pool = flow->pool(type);
    if (!pool) return;
    for (const CatalogueItem& item : *pool) {
        if (item.price == 0) continue;  // free items are not sold here
        GameObject* row = instantiate(rowTemplate, parent->transform());
        row->name = item.itemString();
        auto* menuRow = row->getComponent<ShopItemMenu>();
        if (!menuRow) continue;
        ensureItemPicture(item);
        menuRow->setItem(item.id, flow->itemName(item), item.price, type, this);
        row->transform()->setLocalScale({1, 1, 1});
        if (auto* b = row->getComponent<Button>()) {
            Ref<ShopItemMenu> ref(menuRow);
            b->onClick.subscribe(row, [ref] {
                if (ShopItemMenu* r = ref.get()) r->clickItem();
            });
        }
    }
    // Rows lay out on the next frame, after they have started.
    startRoutine(resetLater());
}

Routine MenuShopUI::resetLater() {
    co_await nextFrame();
    resetPos();
}

void MenuShopUI::resetPos() {
    if (GameObject* g = grid.get())
        if (auto* layout = g->getComponent<Grid>()) layout->relayout();
    if (GameObject* s = scroll.get())
        if (auto* view = s->getComponent<ScrollView>()) view->resetPosition();
}

void MenuShopUI::SetButton(int index) {
    for (size_t i = 0; i < buttonsCategory.size(); ++i) {
        GameObject* b = buttonsCategory[i].get();
        if (!b) continue;
        if (GameObject* sel = b->find("Selected")) sel->setActive(static_cast<int>(i) == index);
        if (GameObject* idle = b->find("Idle")) idle->setActive(static_cast<int>(i) != index);
    }
}

void MenuShopUI::showUnlockDiaglog(const std::string& itemString, int32_t price, ShopItemMenu* row) {
    if (!front::enoughCoins(price)) return;
    iString = itemString;
    iPrice = price;
    iProccessing.reset(row);
    unlockItem(itemString, price, row);
}

void MenuShopUI::unlockItem(const std::string& itemString, int32_t price, ShopItemMenu* row) {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (!data || data->buyItem(itemString, row ? row->id : 0, price) != PlayerPersistentData::Purchase::Bought) return;
    UiSounds::play("coin");
    if (row) row->unlock();
}

void MenuShopUI::hide() {
    ui::setShown(menuPanel.get(), true);
    ui::setShown(shopdialog.get(), false);
    ClearGrid();
}

void MenuShopUI::ClearGrid() {
    GameObject* g = grid.get();
    if (!g) return;
    auto kids = g->transform()->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        (*it)->gameObject()->setActive(false);
        destroy((*it)->gameObject());
    }
}

std::vector<ShopItemMenu*> MenuShopUI::rows() const {
    std::vector<ShopItemMenu*> out;
    if (GameObject* g = grid.get())
        for (Transform* c : g->transform()->children())
            if (auto* r = c->gameObject()->getComponent<ShopItemMenu>(); r && !c->gameObject()->destroyPending()) out.push_back(r);
    return out;
}

}  // namespace td
