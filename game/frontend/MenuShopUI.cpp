/*
 * Fills the shop dialog with one row per item on sale in the chosen category. A category button
 * clears the grid, has showList build rows from the template and the flow's pool, and then marks
 * its tab. Layout and scroll position follow a frame later through resetLater. Closing, by button
 * or by the dialog itself, brings the menu back and empties the grid.
 */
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
#include "game/progress/ShopItemUI.h"
#include "game/progress/UiSounds.h"
#include "game/shared/ItemPicture.h"

namespace td {

TD_REGISTER_COMPONENT(MenuShopUI)
TD_REGISTER_COMPONENT(ShopTab)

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
                // Mirrors hide(), because a dialog that closes itself does not go through that
                // method.
                ui::setShown(menuPanel.get(), true);
                ClearGrid();
            });
}

// showList only adds rows, so the grid has to be emptied first or the last category's items would
// stay in the list.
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
    GameObject* rowTemplate = Resources::load("UI/ShopItem");
    // The dialog is already open at this point, so a missing part shows an empty shop.
    if (!flow || !parent || !rowTemplate) return;
    const std::vector<CatalogueItem>* pool = flow->pool(type);
    if (!pool) return;
    for (const CatalogueItem& item : *pool) {
        if (item.price == 0) continue;  // free items are not sold here
        GameObject* row = instantiate(rowTemplate, parent->transform());
        row->name = item.itemString();
        auto* r = row->getComponent<ShopItemUI>();
        if (!r) continue;
        ensureItemPicture(item);
        r->usable = false;  // bought here, used before a launch
        r->setItem(item.id, flow->itemName(item), item.price, type);
        row->transform()->setLocalScale({1, 1, 1});
        if (auto* b = row->getComponent<Button>()) b->onClick.subscribe(r, [r] { r->clickItem(); });
    }
    // Rows lay out on the next frame, after they have started.
    startRoutine(resetLater());
}

Routine MenuShopUI::resetLater() {
    co_await nextFrame();
    resetPos();
}

// The grid goes first, so that the scroll view is reset against the rows' final places.
void MenuShopUI::resetPos() {
    if (GameObject* g = grid.get())
        if (auto* layout = g->getComponent<Grid>()) layout->relayout();
    if (GameObject* s = scroll.get())
        if (auto* view = s->getComponent<ScrollView>()) view->resetPosition();
}

// Exactly one of a tab's two looks is shown. With index 1 the second tab is selected and the
// others idle; an index outside the list leaves them all idle.
void MenuShopUI::SetButton(int index) {
    for (size_t i = 0; i < buttonsCategory.size(); ++i) {
        GameObject* b = buttonsCategory[i].get();
        if (!b) continue;
        auto* tab = b->getComponent<ShopTab>();
        if (!tab) continue;
        if (GameObject* sel = tab->selected.get()) sel->setActive(static_cast<int>(i) == index);
        if (GameObject* idle = tab->idle.get()) idle->setActive(static_cast<int>(i) != index);
    }
}

void MenuShopUI::hide() {
    ui::setShown(menuPanel.get(), true);
    ui::setShown(shopdialog.get(), false);
    ClearGrid();
}

void MenuShopUI::ClearGrid() {
    GameObject* g = grid.get();
    if (!g) return;
    // Works on a local copy of the child list, so the loop does not depend on what destroying does
    // to the original.
    auto kids = g->transform()->children();
    // Destruction is not immediate, as the destroyPending test in rows() shows. Each row is
    // therefore switched off first, so that old rows are not seen beside the new ones until they
    // are gone.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        (*it)->gameObject()->setActive(false);
        destroy((*it)->gameObject());
    }
}

// Rows marked for destruction can still hang under the grid just after a change of category; they
// are left out, so the result holds only the current rows.
std::vector<ShopItemUI*> MenuShopUI::rows() const {
    std::vector<ShopItemUI*> out;
    if (GameObject* g = grid.get())
        for (Transform* c : g->transform()->children())
            if (auto* r = c->gameObject()->getComponent<ShopItemUI>(); r && !c->gameObject()->destroyPending()) out.push_back(r);
    return out;
}

}  // namespace td
