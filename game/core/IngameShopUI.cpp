#include "game/core/IngameShopUI.h"

#include "engine/assets/Prefab.h"
#include "engine/ui/UiBuilder.h"
#include "game/core/UiLink.h"
#include "game/core/GameController.h"
#include "game/objects/Level.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"

namespace td {

TD_REGISTER_COMPONENT(IngameShopUI)
TD_REGISTER_COMPONENT(ShopCoinUI)

void IngameShopUI::reflect(TypeBuilder<IngameShopUI>& t) {
    t.field("panel", &IngameShopUI::panel).field("content", &IngameShopUI::content).field("title", &IngameShopUI::title);
}

void IngameShopUI::uiActions(UiActionTable& t) {
    t.add("Close", [this] { hideList(); });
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
}  // namespace

void IngameShopUI::showList(SHOP_TYPE t, PropPlacer* placer) {
    shownList = t;
    placerProccessing.reset(placer);
    listShown = true;
    if (!panel || !content) return;
    for (Transform* child : content->transform()->children()) {
        // Gone from the layout at once; the object itself goes at the end of the frame.
        child->gameObject()->setActive(false);
        destroy(child->gameObject());
    }
    struct Row {
        int32_t id;
        std::string name;
        bool available;
    };
    std::vector<Row> rows;
    if (t != SHOP_TYPE::DOLL) rows.push_back({-1, langText(langkey::none), true});
    if (GameFlowData* g = GameFlowData::instance())
        if (const auto* pool = g->pool(t))
            for (const CatalogueItem& item : *pool) rows.push_back({item.id, item.itemName, item.getTemplate() != nullptr});
    GameObject* rowTemplate = Resources::load("UI/SelectionRow");
    for (const Row& r : rows) {
        if (!rowTemplate) break;
        GameObject* row = instantiate(rowTemplate, content->transform());
        row->name = "Item" + std::to_string(r.id);
        if (auto* sprite = row->getComponent<UiSprite>()) sprite->sprite = r.available ? "btn_xanh" : "btn_xam";
        if (Label* l = findLabel(row)) l->setText(r.name);
        Button* b = row->getComponent<Button>();
        if (!b) continue;
        if (r.available) {
            const int32_t id = r.id;
            b->onClick.subscribe(b, [this, id] { choose(id); });
        } else {
            b->setTouchable(false);
        }
    }
    if (title) ui_link::setText(title.get(), langText(titleKey(t)));
    if (auto* grid = content->getComponent<Grid>()) grid->relayout();
    if (auto* scroll = panel->getComponentInChildren<ScrollView>()) scroll->resetPosition();
    panel->setActive(true);
}

void IngameShopUI::hideList() {
    listShown = false;
    if (panel && panel->activeSelf()) {
        if (auto* d = panel->getComponent<Dialog>()) d->hide();
        else panel->setActive(false);
    }
}

void IngameShopUI::choose(int32_t id) {
    GameController* gc = GameController::instance;
    hideList();
    if (!gc) return;
    switch (shownList) {
        case SHOP_TYPE::DOLL: gc->createDoll(id); break;
        case SHOP_TYPE::VEHICLE: gc->createVehicle(id); break;
        case SHOP_TYPE::KIT: gc->createKit(id); break;
        case SHOP_TYPE::PROP:
            if (placerProccessing) gc->placeProp(id, placerProccessing.get());
            break;
        default: break;
    }
}

}  // namespace td
