#pragma once
// Item pictures ("doll3", "vehicle0", ...) drawn from the items' own templates the first
// time a list needs them; both shops show them.
#include "game/progress/Catalogue.h"

namespace td {

// Registers the item's picture unless it exists; nothing while the item has no template.
void ensureItemPicture(const CatalogueItem& item);

}  // namespace td
