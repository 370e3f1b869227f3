#pragma once
// The map editor's scene ("editor"): its world is the scene file Editor/EditorScene (camera,
// backdrop, grid, the floor as the editor shows it, the controller with its item and doll
// lists, the thumbnail camera work), its screens are UI prefabs on a canvas above it.
#include "engine/base/World.h"

namespace td {

class GameEditorController;

// Builds the scene into the active scene; returns its controller (null when the scene file
// does not load).
GameEditorController* buildEditor(Scene& scene);
void registerEditorScene();

}  // namespace td
