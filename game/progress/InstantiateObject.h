#pragma once
// Base of every catalogue template (dolls, vehicles, kits, props): its identity in its
// pool, its price and the name shown to the player. Id -1 marks an item that is free
// from the start. The catalogue writes these three fields into each template it loads,
// so a template file need not repeat them.
#include <cstdint>
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class InstantiateObject : public Component {
    TD_COMPONENT(InstantiateObject, Component)
public:
    int32_t id = -1;
    int32_t price = 0;
    std::string itemName;

    static void reflect(TypeBuilder<InstantiateObject>& t) {
        t.field("id", &InstantiateObject::id)
            .field("price", &InstantiateObject::price)
            .field("itemName", &InstantiateObject::itemName);
    }
};

}  // namespace td
