#pragma once
// A hazard the player places into a prop slot. Its behaviours (saws, fans,
// explosives) belong to the props issue; the launch needs only its catalogue id.
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Prop : public Component {
    TD_COMPONENT(Prop, Component)
public:
    int32_t id = -1;
    int32_t price = 0;
    std::string itemName;

    static void reflect(TypeBuilder<Prop>& t) {
        t.field("id", &Prop::id).field("price", &Prop::price).field("itemName", &Prop::itemName);
    }
};

}  // namespace td
