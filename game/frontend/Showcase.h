#pragma once
// The showcase scene ("showcase"): sprites from the library, world text in Latin,
// Cyrillic and Chinese, particle effects, a trail and a mesh, with the UI toolkit's
// widgets on top. Each part is built by its own function so more can be added.
#include "engine/base/World.h"

namespace td {

class Camera;

// Registers the scene with the engine (done once at start-up; safe to repeat).
void registerShowcaseScene();
void buildShowcase(Scene& scene);

Camera* addShowcaseCamera(Scene& scene);
void addShowcaseBackdrop(Scene& scene);   // the editor's grid mesh and the ground
void addShowcaseSprites(Scene& scene);    // a shelf of library sprites
void addShowcaseTexts(Scene& scene);      // three scripts in the world
void addShowcaseEffects(Scene& scene);    // a fountain and the effect prefabs in turn
void addShowcaseTrail(Scene& scene);      // a rocket with an exhaust trail

}  // namespace td
