/*
 * On awake, has the picture of doll dollId made ready if the catalogue lists that doll, then sets
 * its name as the sprite; without a sprite renderer nothing happens.
 */
#include "game/editor/EditorDollPicture.h"

#include "engine/render/SpriteRenderer.h"
#include "game/progress/GameFlowData.h"
#include "game/shared/ItemPicture.h"

namespace td {

TD_REGISTER_COMPONENT(EditorDollPicture)

void EditorDollPicture::awake() {
    auto* sr = getComponent<SpriteRenderer>();
    if (!sr) return;
    if (GameFlowData* flow = GameFlowData::instance())
        if (const CatalogueItem* item = flow->findItem(SHOP_TYPE::DOLL, dollId)) ensureItemPicture(*item);
    sr->sprite = itemPictureName(SHOP_TYPE::DOLL, dollId);
}

}  // namespace td
