/*
 * Registers the component type that the header declares and reflects.
 */
#include "game/progress/InstantiateObject.h"

namespace td {
TD_REGISTER_COMPONENT(InstantiateObject)
}  // namespace td
