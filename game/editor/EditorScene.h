#pragma once
// The map editor's scene, "Editor" (loaded as "editor" too: names ignore case): the scene file
// content/scenes/Editor.json, written by tools/contentgen/editorgen.py, holds the editor's
// world (the root "EditorScene": camera, backdrop, grid, the floor as the editor shows it, the
// controller with its item and doll lists, the thumbnail), its screens on the canvas
// "EditorUI" (palette, bonus items, gallery, finished-map and name dialogs) and the panel
// switcher, all referring to each other by their paths in the scene.
#include "engine/base/World.h"

namespace td {

class GameEditorController;

// Builds the scene file into `scene`; returns its controller (null when the file does not
// load, with the error line naming the place).
GameEditorController* buildEditor(Scene& scene);
// Defines the scene's set-up step and registers the scene file.
void registerEditorScene();

}  // namespace td
