/*
 * Walks the vehicle and kit pools and draws a picture from each item's template, registered under
 * the prefix plus id, as in "kit1". Without game data it returns 0.
 */
#include "game/objects/ItemPictures.h"

#include <set>
#include <string>

#include "engine/render/Capture.h"
#include "game/progress/GameFlowData.h"

namespace td {

int registerVehicleAndKitPictures() {
    // Lives across calls, so a later call draws only what is new.
    static std::set<std::string> done;
    GameFlowData* g = GameFlowData::instance();
    if (!g) return 0;
    int drawn = 0;
    for (auto [type, prefix] : {std::pair{SHOP_TYPE::VEHICLE, "vehicle"}, std::pair{SHOP_TYPE::KIT, "kit"}}) {
        const auto* pool = g->pool(type);
        if (!pool) continue;
        for (const CatalogueItem& item : *pool) {
            const std::string name = prefix + std::to_string(item.id);
            GameObject* t = item.getTemplate();
            if (!t || done.count(name)) continue;
            // 256 x 160: the shop rows' picture shape; kits are drawn square.
            const bool kit = type == SHOP_TYPE::KIT;
            // A failed drawing stays out of the set, so the next call tries it again.
            if (registerPictureOf(name, *t, kit ? 160 : 256, 160)) {
                done.insert(name);
                ++drawn;
            }
        }
    }
    return drawn;
}

}  // namespace td
