#pragma once
// The kinds of catalogue item and their item strings ("DOLL3", "LEVEL0"). The values
// are fixed: prefabs, catalogue files and stored data hold them as integers or names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace td {

enum class SHOP_TYPE : int32_t { DOLL = 0, VEHICLE = 1, KIT = 2, PROP = 3, COIN = 4, LEVEL = 5 };

// "DOLL", "VEHICLE", ... ("" for a value outside the enumeration).
const char* shopTypeName(SHOP_TYPE t);
// The inverse of shopTypeName (exact, upper case).
std::optional<SHOP_TYPE> parseShopType(std::string_view name);
// The name followed by the id in decimal: "VEHICLE6".
std::string itemString(SHOP_TYPE t, int32_t id);
// The sprite name of an item's picture: the lower-case kind and the id, "doll3", "vehicle0".
std::string itemPictureName(SHOP_TYPE type, int32_t id);

}  // namespace td
