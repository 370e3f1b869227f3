/*
 * Converts item kinds to names and back, and builds item strings and picture names from a kind and
 * an id.
 */
#include "game/progress/ShopType.h"

#include <cctype>

namespace td {

const char* shopTypeName(SHOP_TYPE t) {
    switch (t) {
        case SHOP_TYPE::DOLL: return "DOLL";
        case SHOP_TYPE::VEHICLE: return "VEHICLE";
        case SHOP_TYPE::KIT: return "KIT";
        case SHOP_TYPE::PROP: return "PROP";
        case SHOP_TYPE::COIN: return "COIN";
        case SHOP_TYPE::LEVEL: return "LEVEL";
    }
    return "";
}

std::optional<SHOP_TYPE> parseShopType(std::string_view name) {
    // The bound is the value of LEVEL, the last kind; a kind added after it needs a higher bound
    // to be parsed.
    for (int32_t i = 0; i <= 5; ++i) {
        auto t = static_cast<SHOP_TYPE>(i);
        if (name == shopTypeName(t)) return t;
    }
    return std::nullopt;
}

std::string itemString(SHOP_TYPE t, int32_t id) { return shopTypeName(t) + std::to_string(id); }

std::string itemPictureName(SHOP_TYPE type, int32_t id) {
    std::string word = shopTypeName(type);
    // The unsigned cast matters because tolower is undefined for negative char values.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word + std::to_string(id);
}

}  // namespace td
