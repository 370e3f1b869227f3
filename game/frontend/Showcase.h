#pragma once
// The showcase scene (content/scenes/Showcase.json): sprites from the library, world text in
// Latin, Cyrillic and Chinese, particle effects, a trail and a mesh, with the UI toolkit's
// widgets on top. The file holds the objects; this holds the components that move them.
namespace td {

// Registers the scene file with the engine (done once at start-up; safe to repeat).
void registerShowcaseScene();

}  // namespace td
