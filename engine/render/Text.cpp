#include "engine/render/Text.h"

namespace td {

Vec2 measureText(std::string_view, const TextStyle&, float) { return {0, 0}; }

}  // namespace td
