#include "PhysicsFixture.h"

namespace td {
TD_REGISTER_COMPONENT(Recorder)
}  // namespace td
