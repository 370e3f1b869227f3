#pragma once
// The UI half of the showcase scene: every widget of the toolkit on one canvas, for
// looking at and for the end-to-end scenario tests/scenarios/showcase.txt.
#include "engine/base/World.h"

namespace td {

// Adds the showcase canvas ("ShowcaseUi") to `scene`.
void addShowcaseUi(Scene& scene);

}  // namespace td
