#include "game/core/IngameShopUI.h"

#include "engine/ui/UiBuilder.h"
#include "game/core/GameController.h"
#include "game/objects/Level.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"

namespace td {

TD_REGISTER_COMPONENT(IngameShopUI)
TD_REGISTER_COMPONENT(ShopCoinUI)

void IngameShopUI::reflect(TypeBuilder<IngameShopUI>& t) {
    t.field("panel", &IngameShopUI::panel).field("content", &IngameShopUI::content);
}

void IngameShopUI::showList(SHOP_TYPE t, PropPlacer* placer) {
    shownList = t;
    placerProccessing.reset(placer);
    listShown = true;
    if (!panel || !content) return;
    for (Transform* child : content->transform()->children()) destroy(child->gameObject());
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
    int i = 0;
    for (const Row& r : rows) {
        const float x = static_cast<float>(i % 4) * 330.0f - 495.0f;
        const float y = 150.0f - static_cast<float>(i / 4) * 130.0f;
        Button* b = ui::makeButton(content.get(), "Item" + std::to_string(r.id), r.available ? "btn_xanh" : "btn_xam",
                                   r.name, {x, y}, {310, 110}, 34);
        if (r.available) {
            const int32_t id = r.id;
            b->onClick.subscribe(b, [this, id] { choose(id); });
        } else {
            b->setTouchable(false);
        }
        ++i;
    }
    panel->setActive(true);
}

void IngameShopUI::hideList() {
    listShown = false;
    if (panel) panel->setActive(false);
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
