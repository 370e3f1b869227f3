#pragma once
// Text through SDL2_ttf: UTF-8, cached glyphs, WenQuanYi Micro Hei with DejaVu Sans
// as fallback for anything the first font lacks.
#include <string>
#include <string_view>

#include "engine/render/Renderer.h"

namespace td {

// Laid-out size of `utf8` in pixels; wrapWidth > 0 breaks lines to fit it.
Vec2 measureText(std::string_view utf8, const TextStyle& s, float wrapWidth = 0);

}  // namespace td
