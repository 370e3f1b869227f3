#include "game/objects/Prop.h"

namespace td {
TD_REGISTER_COMPONENT(Prop)
}
